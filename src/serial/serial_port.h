// The serial port as the UART layer (uart.h) drives it: line format, the DTR/RTS pair, CTS, a byte
// stream each way and waits that cost no CPU. Two implementations: the operating system's serial
// driver (platform/serial_port_posix.h) and an in-memory device with a peer on its far side
// (serial/in_memory_serial.h) on which tests run the whole link deterministically, without a clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace talveros {

using SerialClock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// How a wait ended.
enum class PortWait {
  READY,      // what was waited for is there (a received byte, CTS on)
  KEY,        // a key is waiting at the terminal (only when keys were watched)
  TIMED_OUT,  // the limit passed
  BROKEN,     // the device is gone or unusable (read 0, EIO, hang-up)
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
  // DTR and RTS raised or dropped together; a no-op on a device without modem lines.
  virtual void set_dtr_rts(bool on) = 0;
  virtual bool dtr_rts() const = 0;
  // True when CTS is on; always true on a device without modem lines.
  virtual bool cts() = 0;
  // True when the device has no CTS line: bytes may then go out in one piece.
  virtual bool cts_always_on() = 0;
  // Hands bytes to the driver; waits at most limit for room. False when the device is gone or
  // stayed blocked (nothing is retried).
  virtual bool write(const uint8_t* data, size_t n, Millis limit) = 0;
  // Waits until everything written has left (or the device is gone).
  virtual void drain() = 0;
  // Throws away received bytes nobody has taken yet.
  virtual void discard_input() = 0;
  // Waits at most limit for a received byte, watching the terminal's keys when asked.
  virtual PortWait wait_readable(Millis limit, bool watch_keys) = 0;
  // Waits at most limit while nothing happens (the CTS poll interval), waking early for a key
  // when asked. Returns KEY or TIMED_OUT.
  virtual PortWait pause(Millis limit, bool watch_keys) = 0;
  // Hands the bytes that are there now to sink (at most sink.room()). False when the device is gone.
  virtual bool receive(ReceiveSink& sink) = 0;
  // The device as the user named it (for messages): a path, or a description.
  virtual std::string name() const = 0;
  // The port's notion of time: the steady clock, or a virtual one for the in-memory device.
  virtual SerialClock::time_point now() = 0;
};

// Opens the port a com_port value names. The POSIX opener is the default; tests install their own.
class SerialOpener {
 public:
  virtual ~SerialOpener() = default;
  // nullptr with *reason set (for example "Permission denied: /dev/ttyUSB0") when it cannot be used.
  virtual std::unique_ptr<SerialPort> open(int com_port, std::string* reason) = 0;
};

}  // namespace talveros
