/*
 * Stands in for a serial line, with queues in memory and a clock that waits and pauses move on, so
 * that time-outs take no real time. The port keeps just a reference to the device, so queues,
 * speed and DTR/RTS state outlast a close and reopen. Bytes in to_pc_ are held until DTR/RTS is
 * on; those in on_wire_ arrive regardless. A peer hears of each byte written and each step of
 * time.
 */
#include "serial/in_memory_serial.h"

#include "serial/uart.h"

namespace talveros {

class InMemoryPort : public SerialPort {
 public:
  explicit InMemoryPort(InMemorySerialDevice& d) : d_(d) {}

  bool configure(int baud) override {
    if (d_.unplugged_) return false;
    d_.baud_ = baud;
    return true;
  }
  void set_dtr_rts(bool on) override { d_.dtr_rts_ = on; }
  bool dtr_rts() const override { return d_.dtr_rts_; }
  bool cts() override { return d_.cts_now(); }
  bool cts_always_on() override { return false; }
  // The peer gets each byte as soon as it is recorded, so it can act before the rest of the write
  // follows.
  bool write(const uint8_t* data, size_t n, Millis) override {
    if (d_.unplugged_) return false;
    for (size_t i = 0; i < n; ++i) {
      d_.sent_.push_back(static_cast<char>(data[i]));
      if (d_.peer_) d_.peer_->on_byte(data[i]);
    }
    return true;
  }
  void drain() override {}
  // Bytes in to_pc_ stay: flow control still holds them at the sender.
  void discard_input() override { d_.on_wire_.clear(); }
  // Input that is ready wins over a waiting key. Otherwise the clock jumps by the whole limit at
  // once, and whatever the peer sent in on_time is found by the second look.
  PortWait wait_readable(Millis limit, bool watch_keys) override {
    if (d_.unplugged_) return PortWait::BROKEN;
    if (d_.deliverable()) return PortWait::READY;
    if (watch_keys && serial_key_pending()) return PortWait::KEY;
    d_.advance(limit);
    return d_.deliverable() ? PortWait::READY : PortWait::TIMED_OUT;
  }
  PortWait pause(Millis limit, bool watch_keys) override {
    if (watch_keys && serial_key_pending()) return PortWait::KEY;
    d_.advance(limit);
    return PortWait::TIMED_OUT;
  }
  bool receive(ReceiveSink& sink) override {
    if (d_.unplugged_) return false;
    while (!d_.on_wire_.empty()) {
      sink.take(d_.on_wire_.front());
      d_.on_wire_.pop_front();
    }
    // DTR/RTS and room are asked again before each byte, so bytes that no longer fit stay queued
    // for the next call.
    while (d_.dtr_rts_ && !d_.to_pc_.empty() && sink.room() > 0) {
      sink.take(d_.to_pc_.front());
      d_.to_pc_.pop_front();
    }
    return true;
  }
  SerialClock::time_point now() override { return d_.now_; }
  std::string name() const override { return "in-memory line"; }

 private:
  InMemorySerialDevice& d_;
};

InMemorySerialDevice::InMemorySerialDevice() : now_(SerialClock::time_point{} + std::chrono::hours(1)) {}

void InMemorySerialDevice::send_to_pc(std::string_view bytes) { to_pc_.insert(to_pc_.end(), bytes.begin(), bytes.end()); }

void InMemorySerialDevice::send_to_pc_ignoring_flow(std::string_view bytes) {
  on_wire_.insert(on_wire_.end(), bytes.begin(), bytes.end());
}

void InMemorySerialDevice::advance(Millis d) {
  now_ += d;
  if (peer_) peer_->on_time(now_);
}

std::unique_ptr<SerialPort> InMemorySerialDevice::open_port() {
  ++opens_;
  return std::make_unique<InMemoryPort>(*this);
}

InstalledSerialOpener::InstalledSerialOpener(InMemorySerialDevice& device) : device_(device) {
  set_serial_opener(this);
}

// Without this the link would keep a pointer to a destroyed opener.
InstalledSerialOpener::~InstalledSerialOpener() { set_serial_opener(nullptr); }

std::unique_ptr<SerialPort> InstalledSerialOpener::open(int com_port, std::string* reason) {
  last_com_ = com_port;
  if (!failure_.empty() || device_.unplugged_) {
    if (reason) *reason = failure_.empty() ? "No such device" : failure_;
    return nullptr;
  }
  return device_.open_port();
}

}  // namespace talveros
