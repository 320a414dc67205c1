/*
 * Joins a port for the PC to a peer object through queues and a virtual clock that moves only when
 * a wait, a blocked write or a test advances it. The port keeps no state of its own: it works on
 * the device's, so the device must outlive the ports it opened. In plain mode a written byte
 * reaches the peer inside write; in pty mode it is queued, and run_clock hands it over at the line
 * rate.
 */
#include "testing/in_memory_serial.h"

#include <algorithm>

#include "io/char_time.h"
#include "io/line_speed.h"
#include "serial/serial_link.h"

namespace talveros {

class InMemoryPort : public SerialPort {
 public:
  explicit InMemoryPort(InMemorySerialDevice& d) : d_(d) {}

  bool configure(int baud) override {
    if (d_.unplugged_) return false;
    d_.baud_ = baud;
    return true;
  }
  bool gone() override { return d_.unplugged_; }
  void set_dtr_rts(bool on) override { d_.dtr_rts_ = on; }
  bool dtr_rts() const override { return d_.dtr_rts_; }
  bool cts() override { return d_.pty_ || d_.cts_now(); }
  bool cts_always_on() override { return d_.pty_; }
  bool knows_output_queue() override { return !d_.pty_; }
  PortWrite write(const uint8_t* data, size_t n, Millis limit, size_t* taken) override {
    if (taken) *taken = 0;
    if (d_.unplugged_) return PortWrite::BROKEN;
    auto deadline = d_.now_ + limit;
    for (size_t i = 0; i < n; ++i) {
      if (d_.pty_) {
        // A full buffer is waited out one character time at a time. With the peer's CTS off
        // nothing leaves it, so the deadline ends the loop, and taken holds the count accepted
        // until then.
        while (d_.to_peer_.size() >= d_.capacity_) {
          if (d_.now_ >= deadline) return PortWrite::BLOCKED;
          d_.run_clock(d_.char_time());
        }
        d_.to_peer_.push_back(data[i]);
        d_.most_queued_ = std::max(d_.most_queued_, d_.to_peer_.size());
      } else if (d_.peer_) {
        d_.peer_->on_byte(data[i]);
      }
      d_.sent_.push_back(static_cast<char>(data[i]));
      if (taken) *taken = i + 1;
    }
    return PortWrite::WRITTEN;
  }
  void drain() override {}
  void discard_input() override { d_.on_wire_.clear(); }
  PortWait wait(Millis limit, bool for_data, WakeSource* wake) override {
    ++d_.waits_;
    if (d_.unplugged_) return PortWait::BROKEN;
    if (for_data && d_.deliverable()) return PortWait::READY;
    if (wake && wake->signalled()) return PortWait::WOKEN;
    if (!d_.pty_) {
      // The whole limit passes in one jump; the peer may answer in on_time at its end, which is
      // why deliverable is asked again below.
      d_.advance(limit);
    } else {
      // Step by step while the far end takes bytes, so that its answer ends the wait in time.
      auto end = d_.now_ + limit;
      while (d_.now_ < end) {
        std::chrono::nanoseconds step = end - d_.now_;
        if (!d_.to_peer_.empty()) step = std::min(step, d_.char_time());
        // The front byte is still to come here, or deliverable would have ended the wait, so the
        // step stays above zero.
        if (for_data && !d_.to_pc_.empty()) step = std::min<std::chrono::nanoseconds>(step, d_.to_pc_at_.front() - d_.now_);
        // A due time already reached is passed over: it would make the step zero or negative and
        // the loop would not get on.
        if (auto due = d_.peer_ ? d_.peer_->next_due() : std::nullopt; due && *due > d_.now_)
          step = std::min<std::chrono::nanoseconds>(step, *due - d_.now_);
        d_.run_clock(step);
        if (for_data && d_.deliverable()) return PortWait::READY;
      }
    }
    return for_data && d_.deliverable() ? PortWait::READY : PortWait::TIMED_OUT;
  }
  bool receive(ReceiveSink& sink) override {
    if (d_.unplugged_) return false;
    // Neither DTR/RTS nor the sink's room is asked for these bytes, unlike the queued ones below.
    while (!d_.on_wire_.empty()) {
      sink.take(d_.on_wire_.front());
      d_.on_wire_.pop_front();
    }
    if (d_.pty_) {
      while (!d_.to_pc_.empty() && d_.to_pc_at_.front() <= d_.now_ && sink.room() > 0) {
        sink.take(d_.to_pc_.front());
        d_.to_pc_.pop_front();
        d_.to_pc_at_.pop_front();
      }
      return true;
    }
    // The lines are looked at again for each byte, so if they drop while the sink takes one, the
    // rest stays queued.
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

// Starting an hour past the epoch puts a default time point, such as the first to_pc_free_at_, in
// the past.
InMemorySerialDevice::InMemorySerialDevice() : now_(SerialClock::time_point{} + std::chrono::hours(1)) {}

void InMemorySerialDevice::send_to_pc(std::string_view bytes) {
  to_pc_.insert(to_pc_.end(), bytes.begin(), bytes.end());
  if (!pty_) return;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Each byte starts when the one before it has arrived, or now if the line is idle. With 1 ms a
    // character, three bytes sent at 10 ms arrive at 11, 12 and 13 ms.
    to_pc_free_at_ = std::max(to_pc_free_at_, now_) + char_time();
    to_pc_at_.push_back(to_pc_free_at_);
  }
}

void InMemorySerialDevice::send_to_pc_ignoring_flow(std::string_view bytes) {
  on_wire_.insert(on_wire_.end(), bytes.begin(), bytes.end());
}

void InMemorySerialDevice::behave_as_pty(size_t capacity) {
  // To be called before the peer queues anything: bytes queued earlier have no entry in to_pc_at_,
  // which must match to_pc_ one for one.
  pty_ = true;
  capacity_ = capacity;
}

std::chrono::nanoseconds InMemorySerialDevice::char_time() const {
  return talveros::char_time(serial_speed_for(baud_));  // as a real port runs
}

void InMemorySerialDevice::advance(Millis d) { run_clock(d); }

void InMemorySerialDevice::run_clock(std::chrono::nanoseconds d) {
  auto end = now_ + d;
  while (pty_ && !to_peer_.empty() && cts_now()) {
    // Credit carries part of a character over to the next call. With 1 ms a character, a run of
    // 0.4 ms delivers nothing and saves 0.4; a following run of 0.7 delivers after 0.6 and, if
    // another byte waits, saves 0.1.
    auto next = now_ + (char_time() - line_credit_);
    if (next > end) {
      line_credit_ += end - now_;
      break;
    }
    // Set before on_byte, so that a reply sent from there is timed from this byte's arrival.
    now_ = next;
    line_credit_ = std::chrono::nanoseconds(0);
    uint8_t byte = to_peer_.front();
    to_peer_.pop_front();
    if (peer_) peer_->on_byte(byte);
  }
  if (to_peer_.empty() || !cts_now()) line_credit_ = std::chrono::nanoseconds(0);  // an idle line saves no time
  now_ = end;
  if (peer_) peer_->on_time(now_);
}

std::unique_ptr<SerialPort> InMemorySerialDevice::open_port() {
  ++opens_;
  return std::make_unique<InMemoryPort>(*this);
}

InstalledSerialOpener::InstalledSerialOpener(InMemorySerialDevice& device) : device_(device) {
  serial_link().use_opener(this);
}

InstalledSerialOpener::~InstalledSerialOpener() { serial_link().use_opener(nullptr); }

std::unique_ptr<SerialPort> InstalledSerialOpener::open(int com_port, std::string* reason) {
  last_com_ = com_port;
  if (!failure_.empty() || device_.unplugged_) {
    // A reason set by fail_with goes before the message for an unplugged device.
    if (reason) *reason = failure_.empty() ? "COM" + std::to_string(com_port) + " nicht gefunden" : failure_;
    return nullptr;
  }
  return device_.open_port();
}

}  // namespace talveros
