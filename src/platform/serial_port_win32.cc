// Under Wine the tests run this only through tools/wine-safe.sh (unshare -m, every /dev/ttyS*
// covered by a bind mount), as Wine would open /dev/ttyS* for the COM ports.
#include "platform/serial_port_win32.h"

#include <algorithm>
#include <chrono>

#include "io/break_reason.h"
#include "io/queue_limited_write.h"
#include "network/network_port.h"
#include "platform/comm_calls_win32.h"
#include "platform/named_port_win32.h"
#include "platform/net_connector.h"
#include "platform/overlapped_wait_win32.h"
#include "platform/serial_opener.h"
#include "platform/serial_port_limits.h"
#include "platform/text_win32.h"

namespace talveros {
namespace {

// The speed for a baud_rate value as the DCB takes it.
DWORD dcb_speed(int baud) {
  switch (baud) {
    case 300:
    case 600:
    case 1200:
    case 2400:
    case 4800:
    case 9600: return static_cast<DWORD>(baud);
    default: return 19200;
  }
}

// A character wait that the driver ends with nothing to read happens once now and then (the
// characters it announced were taken by the look right after it was armed); once it happened this
// often within one wait, the driver ends every such wait at once (Wine does, as aborted), and the
// wait looks at the driver's queue between short sleeps instead of arming it again and spinning.
constexpr int EMPTY_ENDS_BEFORE_POLLING = 2;
constexpr Millis QUEUE_POLL_INTERVAL{10};

class Win32SerialPort final : public SerialPort, private DriverOutput {
 public:
  Win32SerialPort(std::unique_ptr<CommCalls> calls, std::string name) : comm_(std::move(calls)), name_(std::move(name)) {
    event_ov_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    write_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD status = 0;
    modem_lines_ = comm_->get_modem_status(&status) != 0;
    set_dtr_rts(false);
    // A read returns at once with what is there; the waits are WaitCommEvent's for a character.
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = MAXDWORD;
    comm_->set_timeouts(&t);
    comm_->set_mask(EV_RXCHAR);
  }
  ~Win32SerialPort() override {
    cancel_receive_event();
    comm_.reset();  // closes the device
    if (event_ov_.hEvent) CloseHandle(event_ov_.hEvent);
    if (write_event_) CloseHandle(write_event_);
  }

  bool usable() const { return event_ov_.hEvent && write_event_; }

  bool configure(int baud) override {
    bool done = apply_line_format(baud);
    configure_error_ = done ? 0 : GetLastError();
    return done;
  }
  bool gone() override { return configure_error_ != 0 && serial_device_gone(configure_error_); }

  // Speed and 7N1 onto the port.
  bool apply_line_format(int baud) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!comm_->get_state(&dcb)) return false;
    dcb.BaudRate = dcb_speed(baud);
    dcb.ByteSize = 7;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    // The bytes pass as they are: no parity check, no flow control of either kind, no character
    // replaced or dropped, no stop after a line error.
    dcb.fParity = dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = dcb.fInX = dcb.fErrorChar = dcb.fNull = dcb.fAbortOnError = FALSE;
    // The lines stay where the program put them: no handshake in the driver.
    dcb.fDtrControl = dtr_rts_ ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    dcb.fRtsControl = dtr_rts_ ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    if (comm_->set_state(&dcb)) return true;
    if (modem_lines_) return false;
    // A pty under Wine keeps eight data bits whatever is asked; the rest is what such a device
    // can do, as on Linux.
    dcb.ByteSize = 8;
    return comm_->set_state(&dcb) != 0;
  }

  void set_dtr_rts(bool on) override {
    dtr_rts_ = on;
    if (!modem_lines_) return;
    comm_->escape_function(on ? SETDTR : CLRDTR);
    comm_->escape_function(on ? SETRTS : CLRRTS);
  }
  bool dtr_rts() const override { return dtr_rts_; }

  bool cts() override {
    if (!modem_lines_) return true;
    DWORD status = 0;
    if (!comm_->get_modem_status(&status)) return true;
    return (status & MS_CTS_ON) != 0;
  }
  bool cts_always_on() override { return !modem_lines_; }

  bool knows_output_queue() override {
    if (!modem_lines_) return false;
    COMSTAT stat{};
    DWORD errors = 0;
    return comm_->clear_error(&errors, &stat) != 0;
  }

  PortWrite write(const uint8_t* data, size_t n, Millis limit, size_t* taken) override {
    return write_queue_limited(*this, modem_lines_, data, n, limit, taken);
  }

  void drain() override {
    if (modem_lines_) comm_->flush_buffers();
  }

  void discard_input() override {
    head_ = tail_ = 0;
    comm_->purge(PURGE_RXCLEAR);
  }

  PortWait wait(Millis limit, bool for_data, WakeSource* wake) override {
    auto deadline = SerialClock::now() + limit;
    int empty_ends = 0;
    for (;;) {
      const bool polling = for_data && empty_ends >= EMPTY_ENDS_BEFORE_POLLING;
      if (for_data) {
        if (head_ < tail_) return PortWait::READY;
        if (!polling && !arm_receive_event()) return PortWait::BROKEN;
        // What came before the event was armed is not announced by it: look once more.
        if (!read_waiting()) return PortWait::BROKEN;
        if (head_ < tail_) return PortWait::READY;
      }
      auto left = std::chrono::ceil<Millis>(deadline - SerialClock::now());
      if (left < Millis(0)) left = Millis(0);
      if (polling) left = std::min(left, QUEUE_POLL_INTERVAL);
      OverlappedWait w = wait_overlapped(for_data && !polling ? event_ov_.hEvent : nullptr, wake, left);
      switch (w) {
        case OverlappedWait::WOKEN: return PortWait::WOKEN;
        case OverlappedWait::TIMED_OUT:
          if (SerialClock::now() >= deadline) return PortWait::TIMED_OUT;
          break;  // a look at the queue between sleeps
        case OverlappedWait::FAILED: return PortWait::BROKEN;
        case OverlappedWait::DONE:
          if (!take_receive_event()) return PortWait::BROKEN;
          if (!read_waiting()) return PortWait::BROKEN;
          if (head_ < tail_) return PortWait::READY;
          ++empty_ends;
          break;
      }
    }
  }

  bool receive(ReceiveSink& sink) override {
    if (head_ == tail_ && !read_waiting()) return false;
    size_t n = std::min<size_t>(tail_ - head_, sink.room());
    for (size_t i = 0; i < n; ++i) sink.take(buffer_[head_ + i]);  // as they came: the link clears bit 7
    head_ += n;
    return true;
  }

  SerialClock::time_point now() override { return SerialClock::now(); }
  std::string name() const override { return name_; }

 private:
  QueueLook look_at_queue() override {
    COMSTAT stat{};
    DWORD errors = 0;
    if (!comm_->clear_error(&errors, &stat)) return {std::nullopt, gone_or_blocked(GetLastError())};
    return {static_cast<size_t>(stat.cbOutQue), std::nullopt};
  }

  PortWrite hand_over(const uint8_t* data, size_t n, SerialClock::time_point deadline, size_t* moved) override {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(n, 0x10000000));
    OVERLAPPED ov{};
    ov.hEvent = write_event_;
    ResetEvent(write_event_);
    DWORD wrote = 0;
    if (comm_->write(data, chunk, &wrote, &ov)) {
      comm_->overlapped_result(&ov, &wrote, FALSE);
      *moved = wrote;
      return PortWrite::WRITTEN;
    }
    DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) return gone_or_blocked(error);
    auto left = std::chrono::ceil<Millis>(deadline - SerialClock::now());
    OverlappedWait w = wait_overlapped(write_event_, nullptr, left < Millis(0) ? Millis(0) : left);
    if (w != OverlappedWait::DONE) {
      *moved = cancel(ov);
      return w == OverlappedWait::TIMED_OUT ? PortWrite::BLOCKED : PortWrite::BROKEN;
    }
    if (!comm_->overlapped_result(&ov, &wrote, FALSE)) return gone_or_blocked(GetLastError());
    *moved = wrote;
    return PortWrite::WRITTEN;
  }

  // One read of all that has arrived, unless bytes of the last one are still unread. Only what
  // the driver holds is asked for, so the read ends at once (Wine leaves a read of an empty port
  // pending even when the time-outs say it should return). False when the device is gone.
  bool read_waiting() {
    if (head_ < tail_) return true;
    head_ = tail_ = 0;
    COMSTAT stat{};
    DWORD errors = 0;
    if (!comm_->clear_error(&errors, &stat)) return !serial_device_gone(GetLastError());
    if (stat.cbInQue == 0) return true;
    OVERLAPPED ov{};
    ov.hEvent = write_event_;
    ResetEvent(write_event_);
    DWORD got = 0;
    DWORD want = std::min<DWORD>(stat.cbInQue, static_cast<DWORD>(RECEIVE_CHUNK));
    if (!comm_->read(buffer_, want, &got, &ov)) {
      if (GetLastError() != ERROR_IO_PENDING) return false;  // nothing more will come from it
      if (!comm_->overlapped_result(&ov, &got, TRUE)) return false;
    } else {
      comm_->overlapped_result(&ov, &got, FALSE);
    }
    tail_ = got;
    return true;
  }

  // Starts the wait for the next received character unless it is pending. False when the device
  // is gone.
  bool arm_receive_event() {
    if (event_pending_) return true;
    ResetEvent(event_ov_.hEvent);
    event_mask_ = 0;
    if (comm_->wait_event(&event_mask_, &event_ov_)) {
      SetEvent(event_ov_.hEvent);  // there already: the wait below ends at once
      event_pending_ = true;
      return true;
    }
    if (GetLastError() != ERROR_IO_PENDING) return false;
    event_pending_ = true;
    return true;
  }

  // Takes the end of the character wait. False when it ended because the device is gone. Wine
  // ends a pending wait as aborted once the characters it announced have been read; whether the
  // device is really gone then tells the driver's status.
  bool take_receive_event() {
    if (!event_pending_) return true;
    event_pending_ = false;
    DWORD unused = 0;
    if (comm_->overlapped_result(&event_ov_, &unused, FALSE)) return true;
    DWORD error = GetLastError();
    if (error != ERROR_OPERATION_ABORTED) return !serial_device_gone(error);
    COMSTAT stat{};
    DWORD errors = 0;
    return comm_->clear_error(&errors, &stat) != 0 || !serial_device_gone(GetLastError());
  }

  void cancel_receive_event() {
    if (!event_pending_) return;
    cancel(event_ov_);
    event_pending_ = false;
  }

  // Cancels the operation ov and waits for its end; the bytes it moved before that.
  DWORD cancel(OVERLAPPED& ov) {
    comm_->cancel(&ov);
    DWORD moved = 0;
    comm_->overlapped_result(&ov, &moved, TRUE);
    return moved;
  }

  PortWrite gone_or_blocked(DWORD error) { return serial_device_gone(error) ? PortWrite::BROKEN : PortWrite::BLOCKED; }

  std::unique_ptr<CommCalls> comm_;
  std::string name_;
  OVERLAPPED event_ov_{};  // the pending WaitCommEvent for a received character
  DWORD event_mask_ = 0;
  bool event_pending_ = false;
  HANDLE write_event_ = nullptr;  // also for the reads, which end at once
  uint8_t buffer_[RECEIVE_CHUNK];
  size_t head_ = 0, tail_ = 0;
  bool modem_lines_ = false;
  bool dtr_rts_ = false;
  DWORD configure_error_ = 0;  // why the last configure failed
};

}  // namespace

std::unique_ptr<SerialPort> make_win32_serial_port(std::unique_ptr<CommCalls> calls, std::string name) {
  auto port = std::make_unique<Win32SerialPort>(std::move(calls), std::move(name));
  if (port->usable()) return port;
  DWORD why = GetLastError();
  port.reset();
  SetLastError(why);
  return nullptr;
}

std::string serial_open_failure(DWORD error, int com_port, const std::string& shown) {
  PortOpenFailure why = PortOpenFailure::OTHER;
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_REMOVED:
    case ERROR_NOT_READY: why = PortOpenFailure::NOT_FOUND; break;
    // A serial port is opened for one program alone: another one has it.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY: why = PortOpenFailure::IN_USE; break;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_HANDLE: why = PortOpenFailure::NOT_A_PORT; break;
  }
  return port_open_reason(why, com_port, shown);
}

bool serial_device_gone(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_OPERATION_ABORTED:
    case ERROR_GEN_FAILURE:
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_READY:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_BROKEN_PIPE: return true;
    default: return false;
  }
}

std::unique_ptr<SerialPort> DriverSerialOpener::open(int com_port, std::string* reason) {
  std::string path = serial_device_path(com_port, names_);
  // The user knows the port as COM7 (or the name after \\.\), not as the device path.
  std::string shown = path.substr(4);
  auto fail = [&](std::string why) -> std::unique_ptr<SerialPort> {
    if (reason) *reason = std::move(why);
    return nullptr;
  };
  HANDLE h = CreateFileW(wide_from_cp437(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail(serial_open_failure(GetLastError(), com_port, shown));
  DWORD type = GetFileType(h);
  if (type != FILE_TYPE_CHAR) {
    CloseHandle(h);
    // Unknown: nothing behind the name (Wine opens a port mapped to nowhere); a file or a pipe is
    // no serial port.
    return fail(serial_open_failure(type == FILE_TYPE_UNKNOWN ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_FUNCTION,
                                    com_port, shown));
  }
  auto port = make_win32_serial_port(std::make_unique<DeviceCommCalls>(h), shown);
  if (!port) return fail(serial_open_failure(GetLastError(), com_port, shown));
  return port;
}

std::unique_ptr<SerialOpener> make_serial_opener(PortNames names) {
  // A network port stands where a port name can: --com1 rfc2217://bench:4001.
  auto name_of = [names](int com_port) { return names.of(com_port); };
  return std::make_unique<PortOpener>(std::make_unique<DriverSerialOpener>(names), name_of, system_net_connector());
}

}  // namespace talveros
