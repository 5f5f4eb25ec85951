// Watches the heap calls of the calling thread: counts them, or makes one
// allocation fail. Linked into a test executable, it replaces the global
// operator new and delete and, with glibc, malloc, calloc, realloc, free and
// the aligned allocations, forwarding to the allocator beneath (the C
// library's, or a sanitizer's), so the calls of the C libraries the engine
// uses (libmpg123, libsyn123) are seen too. Elsewhere (Windows) only the C++
// heap calls are seen. Other threads are never counted nor failed.
#pragma once

#include <cstddef>

namespace sb::engine_test::heap {

// Whether malloc and its kin are watched here, not only operator new.
bool sees_c_heap();

// Counts this thread's heap calls (allocations and frees) until
// stop_counting(), which returns how many there were.
void start_counting();
std::size_t stop_counting();

// The n-th allocation this thread makes from now on (1: the next) fails:
// operator new throws std::bad_alloc, the nothrow form and malloc and its kin
// return null. stop_failing() disarms it and says whether that allocation
// was reached.
void fail_allocation(std::size_t n);
bool stop_failing();

}  // namespace sb::engine_test::heap
