#include "platform/overlapped_wait_win32.h"

#include "platform/wake_handle_win32.h"

namespace talveros {
namespace {

// A wake source without a handle is asked at least this often.
constexpr DWORD WAKE_SLICE_MS = 20;

}  // namespace

OverlappedWait wait_overlapped(HANDLE event, WakeSource* wake, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const bool endless = limit == INFINITE_LIMIT;
  const Clock::time_point deadline = endless ? Clock::time_point::max() : Clock::now() + limit;
  HANDLE key_handle = wake_handle(wake);
  const bool sliced = wake && !key_handle;
  for (;;) {
    if (sliced && wake->signalled()) return OverlappedWait::WOKEN;
    DWORD ms = INFINITE;
    if (!endless) {
      // Rounded up: a wait of less than a millisecond still sleeps instead of spinning.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      ms = left <= 0 ? 0 : left >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(left);
    }
    if (sliced && ms > WAKE_SLICE_MS) ms = WAKE_SLICE_MS;
    HANDLE handles[2];
    DWORD count = 0;
    if (event) handles[count++] = event;
    DWORD key_slot = count;
    if (key_handle) handles[count++] = key_handle;
    DWORD r = count ? WaitForMultipleObjects(count, handles, FALSE, ms) : (Sleep(ms), WAIT_TIMEOUT);
    if (r == WAIT_FAILED) return OverlappedWait::FAILED;
    if (event && r == WAIT_OBJECT_0) return OverlappedWait::DONE;
    if (key_handle && r == WAIT_OBJECT_0 + key_slot) {
      // A console's handle is signalled by any console event; those that are no keys are taken
      // by signalled().
      if (wake->signalled()) return OverlappedWait::WOKEN;
      continue;
    }
    if (r == WAIT_TIMEOUT) {
      if (!endless && Clock::now() >= deadline) return OverlappedWait::TIMED_OUT;
      continue;
    }
    return OverlappedWait::FAILED;
  }
}

DWORD cancel_overlapped(HANDLE h, OVERLAPPED& ov) {
  CancelIoEx(h, &ov);
  DWORD moved = 0;
  GetOverlappedResult(h, &ov, &moved, TRUE);
  return moved;
}

}  // namespace talveros
