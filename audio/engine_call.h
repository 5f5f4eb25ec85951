// call_engine: one call of a bound engine function, with the stack check the
// program makes after each.
//
// On 32-bit Windows the engine's functions use the standard Windows calling
// convention: the callee removes its arguments from the stack. A library
// whose function removes more or fewer bytes than its declared arguments
// (another build of the same name, a stale file) would leave the caller's
// stack pointer wrong. There the arguments are laid out as the stack words
// the declared argument list makes and handed to a small routine
// (engine_call_win32_x86.S) that calls the function and compares the stack
// pointer after the call with where it was before the arguments were pushed,
// then puts it back. Elsewhere (x86-64, Linux) the caller removes the
// arguments itself, so every call is balanced and this is a plain call.
//
// Thread rules: none; it touches nothing but its arguments.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/engine_exports.h"

namespace sb {

template <class R>
struct EngineCall {
  R value;
  bool balanced;  // the callee removed exactly the declared argument bytes
};

#if defined(_WIN32) && defined(__i386__)

// Calls fn with `count` 32-bit words as its stack arguments (the first word
// at the lowest address); returns what it left in EAX and sets *unbalanced
// to 1 when the stack pointer did not come back where it was before the
// words were pushed (0 otherwise). The stack is put back either way.
extern "C" std::uint32_t sb_call_engine_checked(const void* fn, const std::uint32_t* words,
                                                std::uint32_t count, std::int32_t* unbalanced);

// The 32-bit stack words an argument of type T takes.
template <class T>
constexpr std::size_t stack_words() {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0 && sizeof(T) <= 8,
                "engine arguments are 32- or 64-bit values");
  return sizeof(T) / 4;
}

template <class R, class... P, class... A>
EngineCall<R> call_engine(R(SB_ENGINE_CALL* fn)(P...), A... args) {
  static_assert(sizeof...(P) == sizeof...(A), "one value for each declared argument");
  static_assert(std::is_integral_v<R> && sizeof(R) == 4, "engine results are 32-bit integers");
  constexpr std::size_t count = (std::size_t{0} + ... + stack_words<P>());
  std::array<std::uint32_t, count == 0 ? 1 : count> words{};
  std::uint32_t* at = words.data();
  [[maybe_unused]] auto put = [&at](auto value) {
    std::memcpy(at, &value, sizeof value);
    at += sizeof value / 4;
  };
  (put(static_cast<P>(args)), ...);
  std::int32_t unbalanced = 0;
  const std::uint32_t result =
      sb_call_engine_checked(reinterpret_cast<const void*>(fn), words.data(), count, &unbalanced);
  return {static_cast<R>(result), unbalanced == 0};
}

#else

template <class R, class... P, class... A>
EngineCall<R> call_engine(R(SB_ENGINE_CALL* fn)(P...), A... args) {
  return {fn(static_cast<P>(args)...), true};
}

#endif

}  // namespace sb
