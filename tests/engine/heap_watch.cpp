/*
 * Replaces the allocation functions of the test executable with wrappers that note the call on the
 * calling thread and then hand it to the allocator beneath. Allocations go through
 * allocation_fails(), which counts them and runs down an armed failure; frees go through
 * note_call() and only count. With glibc the C functions are wrapped as well: ready() looks up the
 * functions beneath on first use, and a small arena serves malloc, calloc and realloc while that
 * lookup runs. operator new and delete use raw_malloc() and raw_free(), which bypass the C
 * wrappers, so one C++ call counts once.
 */
#include "heap_watch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__GLIBC__)
#include <dlfcn.h>
#include <malloc.h>
#endif

namespace sb::engine_test::heap {
namespace {

// Per thread, and plain values: reading them allocates nothing.
thread_local bool t_counting = false;
thread_local std::size_t t_calls = 0;
thread_local std::size_t t_fail_in = 0;  // 0: nothing to fail
thread_local bool t_failed = false;

void note_call() noexcept {
  if (t_counting) ++t_calls;
}

// Notes an allocation; true when it is the one to fail.
bool allocation_fails() noexcept {
  // Counted before the failure test, so a call made to fail still adds to t_calls. After
  // fail_allocation(3) the countdown goes 3, 2, 1, 0 and the third allocation fails; 0 also means
  // disarmed, so the fourth goes through.
  note_call();
  if (t_fail_in == 0 || --t_fail_in != 0) return false;
  t_failed = true;
  return true;
}

}  // namespace

void start_counting() {
  t_calls = 0;
  t_counting = true;
}

std::size_t stop_counting() {
  t_counting = false;
  return t_calls;
}

void fail_allocation(std::size_t n) {
  t_failed = false;
  t_fail_in = n;
}

bool stop_failing() {
  t_fail_in = 0;
  return t_failed;
}

}  // namespace sb::engine_test::heap

using sb::engine_test::heap::allocation_fails;
using sb::engine_test::heap::note_call;

#if defined(__GLIBC__)

namespace {

// The allocator beneath, found on first use. Looking it up may itself
// allocate: those few early calls are served from a fixed arena that is
// never given back.
struct Beneath {
  void* (*malloc)(std::size_t);
  void* (*calloc)(std::size_t, std::size_t);
  void* (*realloc)(void*, std::size_t);
  void (*free)(void*);
  int (*posix_memalign)(void**, std::size_t, std::size_t);
  void* (*aligned_alloc)(std::size_t, std::size_t);
  void* (*memalign)(std::size_t, std::size_t);
};
Beneath beneath{};
bool looking_up = false;

alignas(std::max_align_t) unsigned char arena[1 << 16];
std::size_t arena_used = 0;

bool in_arena(const void* p) {
  const auto* byte = static_cast<const unsigned char*>(p);
  return byte >= arena && byte < arena + sizeof arena;
}

void* arena_alloc(std::size_t n) {
  // Each block remembers its size just before it, for realloc.
  constexpr std::size_t kHeader = alignof(std::max_align_t);
  // The size is rounded up to whole headers so that the next block stays aligned: with a 16-byte
  // header, n = 20 needs 16 + 32 = 48 bytes. A request that does not fit returns null and leaves
  // arena_used as it was.
  const std::size_t need = kHeader + (n + kHeader - 1) / kHeader * kHeader;
  if (need > sizeof arena - arena_used) return nullptr;
  unsigned char* block = arena + arena_used + kHeader;
  std::memcpy(block - sizeof n, &n, sizeof n);
  arena_used += need;
  return block;
}

template <class F>
void find(F& slot, const char* name) {
  slot = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool ready() {
  if (beneath.free != nullptr) return true;
  // dlsym may allocate and so come back here through malloc; false sends that call to the arena
  // instead of into a second lookup.
  if (looking_up) return false;
  looking_up = true;
  find(beneath.malloc, "malloc");
  find(beneath.calloc, "calloc");
  find(beneath.realloc, "realloc");
  find(beneath.posix_memalign, "posix_memalign");
  find(beneath.aligned_alloc, "aligned_alloc");
  find(beneath.memalign, "memalign");
  // Looked up last, since a non-null free is the sign that the whole table is filled.
  find(beneath.free, "free");
  looking_up = false;
  return true;
}

void* raw_malloc(std::size_t n) { return ready() ? beneath.malloc(n) : arena_alloc(n); }

void raw_free(void* p) {
  if (p != nullptr && !in_arena(p) && ready()) beneath.free(p);
}

}  // namespace

extern "C" {

void* malloc(std::size_t n) noexcept {
  if (!ready()) return arena_alloc(n);
  if (allocation_fails()) return nullptr;
  return beneath.malloc(n);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  if (!ready()) {
    if (size != 0 && count > static_cast<std::size_t>(-1) / size) return nullptr;
    return arena_alloc(count * size);  // the arena starts zeroed and is never reused
  }
  if (allocation_fails()) return nullptr;
  return beneath.calloc(count, size);
}

void* realloc(void* p, std::size_t n) noexcept {
  if (p != nullptr && in_arena(p)) {
    // The realloc beneath did not hand out this block and cannot take it. The contents are copied
    // to a new block, up to the smaller of the two sizes; the malloc does the counting, and if it
    // fails the old block stays intact.
    void* moved = malloc(n);
    if (moved != nullptr) {
      std::size_t old = 0;
      std::memcpy(&old, static_cast<unsigned char*>(p) - sizeof old, sizeof old);
      std::memcpy(moved, p, old < n ? old : n);
    }
    return moved;
  }
  if (!ready()) return arena_alloc(n);
  if (allocation_fails()) return nullptr;
  return beneath.realloc(p, n);
}

void free(void* p) noexcept {
  if (p == nullptr || in_arena(p)) return;
  note_call();
  if (ready()) beneath.free(p);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t n) noexcept {
  // Aligned requests during the lookup fail instead of using the arena, which aligns only to
  // max_align_t.
  if (!ready()) return ENOMEM;
  if (allocation_fails()) return ENOMEM;
  return beneath.posix_memalign(out, alignment, n);
}

void* aligned_alloc(std::size_t alignment, std::size_t n) noexcept {
  if (!ready() || allocation_fails()) return nullptr;
  return beneath.aligned_alloc(alignment, n);
}

void* memalign(std::size_t alignment, std::size_t n) noexcept {
  if (!ready() || allocation_fails()) return nullptr;
  return beneath.memalign(alignment, n);
}

}  // extern "C"

bool sb::engine_test::heap::sees_c_heap() { return true; }

#else

namespace {
void* raw_malloc(std::size_t n) { return std::malloc(n); }
void raw_free(void* p) { std::free(p); }
}  // namespace

bool sb::engine_test::heap::sees_c_heap() { return false; }

#endif

// The C++ heap, on the same allocator.
void* operator new(std::size_t n) {
  if (allocation_fails()) throw std::bad_alloc();
  // Calling malloc here would, with glibc, count this allocation twice and run the failure
  // countdown down by two. Zero bytes become one because malloc(0) may return null, which the next
  // line would take for a failure.
  void* p = raw_malloc(n != 0 ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (allocation_fails()) return nullptr;
  return raw_malloc(n != 0 ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
  return operator new(n, tag);
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  note_call();
  raw_free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }
