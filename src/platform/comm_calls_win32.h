// The calls the serial port makes on its device handle, behind one small interface so that tests
// can put a device in its place that behaves as a driver (or Wine) does in the odd cases: a
// character wait that ends at once, a queue that never fills. Each call is the Win32 function of
// the same meaning on the handle, with its arguments and results; errors are left for
// GetLastError, as the functions do.
#pragma once

#include <windows.h>

namespace talveros {

class CommCalls {
 public:
  virtual ~CommCalls() = default;
  virtual BOOL get_modem_status(DWORD* status) = 0;              // GetCommModemStatus
  virtual BOOL escape_function(DWORD function) = 0;              // EscapeCommFunction
  virtual BOOL set_timeouts(COMMTIMEOUTS* timeouts) = 0;         // SetCommTimeouts
  virtual BOOL set_mask(DWORD mask) = 0;                         // SetCommMask
  virtual BOOL get_state(DCB* dcb) = 0;                          // GetCommState
  virtual BOOL set_state(DCB* dcb) = 0;                          // SetCommState
  virtual BOOL clear_error(DWORD* errors, COMSTAT* stat) = 0;    // ClearCommError
  virtual BOOL write(const void* data, DWORD n, DWORD* wrote, OVERLAPPED* ov) = 0;  // WriteFile
  virtual BOOL read(void* data, DWORD n, DWORD* got, OVERLAPPED* ov) = 0;           // ReadFile
  virtual BOOL wait_event(DWORD* mask, OVERLAPPED* ov) = 0;      // WaitCommEvent
  virtual BOOL overlapped_result(OVERLAPPED* ov, DWORD* moved, BOOL wait) = 0;  // GetOverlappedResult
  virtual BOOL cancel(OVERLAPPED* ov) = 0;                       // CancelIoEx
  virtual BOOL flush_buffers() = 0;                              // FlushFileBuffers
  virtual BOOL purge(DWORD flags) = 0;                           // PurgeComm
};

// The calls on an open device handle; the handle is closed with it.
class DeviceCommCalls final : public CommCalls {
 public:
  explicit DeviceCommCalls(HANDLE h) : h_(h) {}
  ~DeviceCommCalls() override { CloseHandle(h_); }
  DeviceCommCalls(const DeviceCommCalls&) = delete;
  DeviceCommCalls& operator=(const DeviceCommCalls&) = delete;

  BOOL get_modem_status(DWORD* status) override { return GetCommModemStatus(h_, status); }
  BOOL escape_function(DWORD function) override { return EscapeCommFunction(h_, function); }
  BOOL set_timeouts(COMMTIMEOUTS* timeouts) override { return SetCommTimeouts(h_, timeouts); }
  BOOL set_mask(DWORD mask) override { return SetCommMask(h_, mask); }
  BOOL get_state(DCB* dcb) override { return GetCommState(h_, dcb); }
  BOOL set_state(DCB* dcb) override { return SetCommState(h_, dcb); }
  BOOL clear_error(DWORD* errors, COMSTAT* stat) override { return ClearCommError(h_, errors, stat); }
  BOOL write(const void* data, DWORD n, DWORD* wrote, OVERLAPPED* ov) override {
    return WriteFile(h_, data, n, wrote, ov);
  }
  BOOL read(void* data, DWORD n, DWORD* got, OVERLAPPED* ov) override { return ReadFile(h_, data, n, got, ov); }
  BOOL wait_event(DWORD* mask, OVERLAPPED* ov) override { return WaitCommEvent(h_, mask, ov); }
  BOOL overlapped_result(OVERLAPPED* ov, DWORD* moved, BOOL wait) override {
    return GetOverlappedResult(h_, ov, moved, wait);
  }
  BOOL cancel(OVERLAPPED* ov) override { return CancelIoEx(h_, ov); }
  BOOL flush_buffers() override { return FlushFileBuffers(h_); }
  BOOL purge(DWORD flags) override { return PurgeComm(h_, flags); }

 private:
  HANDLE h_;
};

}  // namespace talveros
