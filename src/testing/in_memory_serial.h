// A serial line in memory: the PC's end is a SerialPort, the far end a SerialPeer (the in-process
// FENK simulator, or a test's script). It carries DTR/RTS (the peer's bytes travel only while both
// are on) and CTS (the peer's say), and has a virtual clock: a wait with nothing to deliver ends at
// once with the clock moved on by the wait's limit, so time-outs are exact and cost no time.
//
// A test wires it like this:
//   InMemorySerialDevice line;              // nothing attached: CTS on, the PC's bytes are logged
//   InstalledSerialOpener use(line);        // the link now opens this device for COM1 and COM2
//   line.send_to_pc("S0*");                 // queued; delivered once the PC raises DTR/RTS
//   ... exchange_short(p) ...
//   EXPECT_EQ(line.sent_by_pc(), "S\r");
// Bytes the peer queued and the PC did not take stay queued (as in a FENK held by DTR/RTS) and
// come at the next receive; uart_quiet drops only bytes already on the wire.
//
// behave_as_pty(capacity) makes it a line like a pty with a paced peer on the far side: no modem
// lines (CTS always on, the peer's bytes travel whatever DTR/RTS say), the PC's bytes wait in a
// buffer of that capacity which the far end empties at the configured line rate as the clock runs
// (only while the peer's cts() says it takes data), and the peer's bytes reach the PC at that rate.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "io/serial_port.h"

namespace talveros {

class SerialPeer {
 public:
  virtual ~SerialPeer() = default;
  // A byte the PC sent.
  virtual void on_byte(uint8_t byte) = 0;
  virtual bool cts() const { return true; }
  // The PC waited until now (virtual time): a peer may produce delayed output here.
  virtual void on_time(SerialClock::time_point) {}
  // When the peer next has delayed output to produce, if it has: a pty-like line's wait steps to
  // that moment, so the output leaves on time.
  virtual std::optional<SerialClock::time_point> next_due() const { return std::nullopt; }
};

class InMemorySerialDevice {
 public:
  InMemorySerialDevice();

  void attach(SerialPeer* peer) { peer_ = peer; }

  // Far-end side.
  void send_to_pc(std::string_view bytes);
  // Bytes already on the wire, delivered whatever DTR/RTS say (a device that ignores them).
  void send_to_pc_ignoring_flow(std::string_view bytes);
  void set_cts(bool on) { cts_forced_ = true, cts_ = on; }
  bool dtr_rts() const { return dtr_rts_; }
  // The device disappears (adapter pulled): every later operation of an open port fails.
  void unplug() { unplugged_ = true; }
  void plug_in() { unplugged_ = false; }
  size_t queued_for_pc() const { return to_pc_.size() + on_wire_.size(); }
  void drop_queued_for_pc() { to_pc_.clear(), to_pc_at_.clear(), on_wire_.clear(); }
  void behave_as_pty(size_t capacity);
  // Bytes the PC wrote that the far end has not taken yet (pty behaviour only).
  size_t queued_for_peer() const { return to_peer_.size(); }
  // The most bytes that ever waited for the far end (pty behaviour only).
  size_t most_queued_for_peer() const { return most_queued_; }

  // What the PC sent, in order.
  const std::string& sent_by_pc() const { return sent_; }
  void clear_sent() { sent_.clear(); }
  int opens() const { return opens_; }
  // How often the PC's port waited (each wait is a wake-up of the program).
  int waits() const { return waits_; }
  SerialClock::time_point now() const { return now_; }
  void advance(Millis d);

  std::unique_ptr<SerialPort> open_port();

 private:
  friend class InMemoryPort;
  friend class InstalledSerialOpener;
  bool deliverable() const {
    if (!on_wire_.empty()) return true;
    if (pty_) return !to_pc_.empty() && to_pc_at_.front() <= now_;
    return dtr_rts_ && !to_pc_.empty();
  }
  bool cts_now() const { return cts_forced_ ? cts_ : (peer_ ? peer_->cts() : true); }
  // Moves the clock on by d, the far end taking the PC's bytes at the line rate meanwhile.
  void run_clock(std::chrono::nanoseconds d);
  std::chrono::nanoseconds char_time() const;

  SerialPeer* peer_ = nullptr;
  std::deque<uint8_t> to_pc_;
  std::deque<uint8_t> on_wire_;
  std::string sent_;
  bool dtr_rts_ = false;
  bool cts_forced_ = false;
  bool cts_ = true;
  bool unplugged_ = false;
  int baud_ = 0;
  int opens_ = 0;
  SerialClock::time_point now_;
  bool pty_ = false;
  size_t capacity_ = 0;
  std::deque<uint8_t> to_peer_;
  size_t most_queued_ = 0;
  std::deque<SerialClock::time_point> to_pc_at_;  // when each byte of to_pc_ arrives (pty)
  SerialClock::time_point to_pc_free_at_{};
  int waits_ = 0;
  std::chrono::nanoseconds line_credit_{0};  // line time not yet used by the far end
};

// Makes the link open the device (for either COM port) while it lives; leaves the link without
// an opener afterwards.
class InstalledSerialOpener : public SerialOpener {
 public:
  explicit InstalledSerialOpener(InMemorySerialDevice& device);
  ~InstalledSerialOpener() override;
  std::unique_ptr<SerialPort> open(int com_port, std::string* reason) override;
  // Opening fails with this reason while it is set (a missing or busy port).
  void fail_with(std::string reason) { failure_ = std::move(reason); }
  int last_com_port() const { return last_com_; }

 private:
  InMemorySerialDevice& device_;
  std::string failure_;
  int last_com_ = 0;
};

}  // namespace talveros
