// The Windows seat over an injected mutex maker, for tests of what each
// outcome of CreateMutexW means (single_instance.h has the contract).
//
// A mutex that exists already is taken; so is one we may not open, which is
// what a holder run as administrator gives a later start that is not: that
// start knocks instead of running as a second board, and the holder lets the
// knock through the elevation boundary. Any other failure runs seatless
// rather than not at all.
//
// Thread rules: as single_instance.h.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/single_instance.h"

namespace sb::win32 {

struct MutexResult {
  HANDLE handle = nullptr;      // owned by the seat; closed when the seat is not taken
  DWORD error = ERROR_SUCCESS;  // GetLastError() right after the call
};
// Creates (or opens) the session's mutex of this full name (Local\...).
using MutexMaker = std::function<MutexResult(const std::wstring& name)>;

// The real maker: CreateMutexW, never owned.
MutexResult create_session_mutex(const std::wstring& name);

std::unique_ptr<SingleInstance> single_instance(std::wstring name,
                                                MutexMaker make = create_session_mutex);

}  // namespace sb::win32
