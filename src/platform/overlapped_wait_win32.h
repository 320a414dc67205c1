// Waiting for an overlapped operation of a device together with the keyboard: one
// WaitForMultipleObjects on the operation's event and the wake source's handle (the console's
// input, the stop request's event), with a time limit. A wake source without a native handle (a test's keys) is asked between short slices.
#pragma once

#include <windows.h>

#include <chrono>

#include "io/wake_source.h"

namespace talveros {

enum class OverlappedWait {
  DONE,       // the operation's event is set (it has finished)
  WOKEN,      // the wake source says a key is there
  TIMED_OUT,  // the limit passed
  FAILED,     // the wait itself failed
};

// Waits for event (may be null: only the keys and the time), wake (may be null) and at most limit
// (INFINITE_LIMIT: no limit). Console events that are no keys (focus, size) do not end the wait.
inline constexpr std::chrono::milliseconds INFINITE_LIMIT = std::chrono::milliseconds::max();
OverlappedWait wait_overlapped(HANDLE event, WakeSource* wake, std::chrono::milliseconds limit);

// Cancels the operation ov on h and waits for its end; the bytes it moved before that.
DWORD cancel_overlapped(HANDLE h, OVERLAPPED& ov);

}  // namespace talveros
