// The serial port as the link (serial_link.h) drives it: line format, the DTR/RTS pair, CTS, a
// byte stream each way and one wait that costs no CPU. Implementations: the operating system's
// serial driver (platform/serial_port_posix.h) and an in-memory device with a peer on its far side
// (testing/in_memory_serial.h) on which tests run the whole link deterministically, on a virtual
// clock. Nothing here is a file descriptor: what else a wait may wake on comes as a WakeSource.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "io/wake_source.h"

namespace talveros {

using SerialClock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// How a wait ended.
enum class PortWait {
  READY,      // received data is there (only when data was waited for)
  WOKEN,      // the wake source is signalled (a key is waiting)
  TIMED_OUT,  // the limit passed
  BROKEN,     // the device is gone or unusable (read 0, EIO, hang-up)
};

// How a write ended.
enum class PortWrite {
  WRITTEN,  // every byte was taken
  BLOCKED,  // the device took no more within the limit (CTS low, a reader that stopped)
  BROKEN,   // the device is gone
};

// Where a port tells what happens besides the bytes (a network port's connect, the settings its
// server confirmed, modem-state notices, the close): the link hands them to the trace.
class PortEvents {
 public:
  virtual ~PortEvents() = default;
  virtual void port_event(const std::string& text) = 0;
};

// Takes received bytes one at a time, so that a receiver may change DTR/RTS between two of them.
class ReceiveSink {
 public:
  virtual ~ReceiveSink() = default;
  virtual void take(uint8_t byte) = 0;
  // How many more bytes the sink can use now; the port hands over no more than this.
  virtual size_t room() const = 0;
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Speed (bit/s) and 7N1; applied at every uart_init. False when the port is unusable.
  virtual bool configure(int baud) = 0;
  // After configure failed: whether the device is gone (a pty whose far end closed, an adapter
  // pulled) rather than one that cannot take these settings.
  virtual bool gone() = 0;
  // DTR and RTS raised or dropped together; a no-op on a device without modem lines.
  virtual void set_dtr_rts(bool on) = 0;
  virtual bool dtr_rts() const = 0;
  // True when CTS is on; always true on a device without modem lines.
  virtual bool cts() = 0;
  // True when the device has no CTS line: bytes may then go out in one piece.
  virtual bool cts_always_on() = 0;
  // True when the port knows how much output is still on its way (a real UART, whose driver
  // sends at the line rate). A pty or a virtual port takes any amount at once; the link then
  // paces its output at the line rate itself.
  virtual bool knows_output_queue() = 0;
  // Hands bytes to the driver; waits at most limit for room. Nothing is retried after BLOCKED;
  // *taken (when given) tells how many bytes went in.
  virtual PortWrite write(const uint8_t* data, size_t n, Millis limit, size_t* taken = nullptr) = 0;
  // Waits until everything written has left (or the device is gone).
  virtual void drain() = 0;
  // Throws away received bytes nobody has taken yet.
  virtual void discard_input() = 0;
  // The one wait: at most limit, until received data is there (when for_data), wake is signalled
  // (when given), or the time has passed.
  virtual PortWait wait(Millis limit, bool for_data, WakeSource* wake) = 0;
  // Hands the bytes that are there now to sink (at most sink.room()), all of them in one go.
  // False when the device is gone.
  virtual bool receive(ReceiveSink& sink) = 0;
  // The device as the user named it (for messages): a path, or a description.
  virtual std::string name() const = 0;
  // The port's notion of time: the steady clock, or a virtual one for the in-memory device.
  virtual SerialClock::time_point now() = 0;

  // False once the port knows it is gone (a network connection the server closed while nobody
  // waited): the link then opens it afresh instead of using it.
  virtual bool alive() { return true; }
  // How late the port may learn of a CTS change (a network server that polls its lines); a
  // CTS wait allows that much more than its limit.
  virtual Millis cts_report_delay() { return Millis(0); }
  // Where the port's events go from now on (nullptr: nowhere).
  virtual void report_events_to(PortEvents*) {}
};

// Opens the port a com_port value names. Start-up hands the system's opener to the link; tests
// hand in their own.
class SerialOpener {
 public:
  virtual ~SerialOpener() = default;
  // nullptr with *reason set, in German and short enough for the message line (for example
  // "COM1 nicht gefunden (/dev/ttyUSB0)"), when it cannot be used.
  virtual std::unique_ptr<SerialPort> open(int com_port, std::string* reason) = 0;
};

}  // namespace talveros
