/*
 * Sends the data as a series of overlapped writes, one at a time, all sharing one manual-reset
 * event. A write that stays pending is waited for together with the keys, and the loop ends at the
 * first result other than WRITTEN.
 */
#include "platform/device_write_win32.h"

#include "platform/overlapped_wait_win32.h"

namespace talveros {

DeviceWrite write_watching_keys(HANDLE h, const void* data, size_t size, KeyWatch* keys) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event) return DeviceWrite::FAILED;
  const char* p = static_cast<const char*>(data);
  DeviceWrite result = DeviceWrite::WRITTEN;
  while (size > 0 && result == DeviceWrite::WRITTEN) {
    OVERLAPPED ov{};
    ov.hEvent = event;
    ResetEvent(event);
    DWORD done = 0;
    DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    if (!WriteFile(h, p, chunk, &done, &ov)) {
      if (GetLastError() != ERROR_IO_PENDING) {
        result = DeviceWrite::FAILED;
        break;
      }
      for (;;) {
        OverlappedWait w = wait_overlapped(event, keys ? keys->wake() : nullptr, INFINITE_LIMIT);
        if (w == OverlappedWait::DONE) {
          if (!GetOverlappedResult(h, &ov, &done, FALSE)) result = DeviceWrite::FAILED;
          break;
        }
        // Another key resumes the wait for the same write; nothing is sent twice.
        if (w == OverlappedWait::WOKEN && !escape_taken(*keys)) continue;
        // ov lives in this loop pass, so a pending write must not outlast it.
        cancel_overlapped(h, ov);
        result = w == OverlappedWait::WOKEN ? DeviceWrite::GIVEN_UP : DeviceWrite::FAILED;
        break;
      }
    } else if (!GetOverlappedResult(h, &ov, &done, FALSE)) {
      result = DeviceWrite::FAILED;
    }
    // Without this a write that took nothing would repeat forever.
    if (result == DeviceWrite::WRITTEN && done == 0) result = DeviceWrite::FAILED;
    p += done;
    size -= done;
  }
  CloseHandle(event);
  return result;
}

}  // namespace talveros
