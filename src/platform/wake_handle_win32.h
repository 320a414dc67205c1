// The handle of a wake source for the Windows waits (WaitForMultipleObjects).
#pragma once

#include <windows.h>

#include "io/wake_source.h"

namespace talveros {

inline NativeWaitHandle native_from_handle(HANDLE h) { return NativeWaitHandle{reinterpret_cast<std::intptr_t>(h)}; }

// The handle a wait blocks on for wake; nullptr when there is none (no wake source, or one the
// wait has to ask between slices).
inline HANDLE wake_handle(const WakeSource* wake) {
  auto native = wake ? wake->native_wait_handle() : std::nullopt;
  return native ? reinterpret_cast<HANDLE>(native->value) : nullptr;
}

}  // namespace talveros
