#include "serial/serial_link.h"

#include <algorithm>

#include "io/break_reason.h"
#include "io/line_speed.h"
#include "serial/line_trace.h"

namespace talveros {
namespace {

constexpr uint16_t RING_MASK = RX_RING_SIZE - 1;
// The most that waits for a stuck line: a staged text and the end of the exchange behind it.
constexpr size_t MAX_UNSENT = 2 * RX_RING_SIZE;
// After a key that did not end the wait, keys rest this long: a terminal that keeps claiming
// input (closed, or a half sequence) cannot turn the wait into a busy loop.
constexpr Millis KEY_REST{20};
// While the ring is refilled from the port without ever waiting (a FENK that talks on and on),
// the keys are looked at every this many refills.
constexpr int REFILLS_PER_KEY_LOOK = 16;
// While a stream trickles in (characters arriving one by one at the line rate), the reader does
// not wake for each of them: it naps this long and then takes what has come in one read. At 19200
// bit/s that is about 43 characters, far from the ring's stop threshold and the driver's buffer.
// A stream counts as trickling once STREAM_MIN characters came with no gap over STREAM_GAP, at a
// rate below TRICKLE_RATE; a FENK that sends faster is read as fast as it sends.
constexpr Millis STREAM_NAP{20};
constexpr Millis STREAM_GAP{50};
constexpr int STREAM_MIN = 128;
constexpr long long TRICKLE_RATE = 20000;  // characters a second, ten times the fastest line

// Takes one chunk from the port into the ring; the chunk as it came is kept for the trace.
class RingSink : public ReceiveSink {
 public:
  explicit RingSink(SerialLink& link) : link_(link) {}
  void take(uint8_t byte) override {
    if (n_ < sizeof chunk_) chunk_[n_++] = byte;
    link_.store(byte);
  }
  size_t room() const override {
    const RxRing& r = link_.rx_ring;
    return static_cast<size_t>(RX_RING_SIZE - 1 - ((r.write_pos - r.read_pos) & RING_MASK));
  }
  const uint8_t* chunk() const { return chunk_; }
  size_t size() const { return n_; }

 private:
  SerialLink& link_;
  uint8_t chunk_[RX_RING_SIZE];
  size_t n_ = 0;
};

// Takes what the port holds only to throw it away (as it came, for the trace).
class DiscardSink : public ReceiveSink {
 public:
  void take(uint8_t byte) override {
    if (n_ < sizeof bytes_) bytes_[n_++] = byte;
  }
  size_t room() const override { return sizeof bytes_ - n_; }
  const uint8_t* bytes() const { return bytes_; }
  size_t size() const { return n_; }
  void clear() { n_ = 0; }

 private:
  uint8_t bytes_[RX_RING_SIZE];
  size_t n_ = 0;
};

// What the port holds is read and dropped up to this much per discard; a FENK that keeps talking
// beyond it is cut off by the port's own flush.
constexpr size_t DISCARD_READ_LIMIT = 16 * RX_RING_SIZE;

std::string com_name(int com) { return com == 1 ? "COM1" : "COM2"; }

}  // namespace

SerialLink::SerialLink() = default;
SerialLink::~SerialLink() = default;

SerialLink& serial_link() {
  static SerialLink link;
  return link;
}

void SerialLink::use_opener(SerialOpener* opener) {
  reset();
  opener_ = opener;
}

void SerialLink::reset() {
  close();
  break_reason_.clear();
  speed_ = 0;
  forget_port_state();
}

void SerialLink::forget_port_state() {
  pacer_ = LinePacer();
  output_ = Output::FLOWING;
  refills_ = 0;
  stream_chars_ = 0;
  stream_since_ = {};
  last_data_at_ = {};
  rx_ring = {};  // what is left unread came from a port that is gone
  unsent_.clear();
}

bool SerialLink::set_up(int baud) {
  if (port_ && open_com_ != selected_com_) close();
  // A port that went away while nobody used it (a network server that closed) is opened afresh.
  if (port_ && !port_->alive()) close_port("Verbindung zum FENK getrennt (" + port_->name() + ")");
  const int speed = serial_speed_for(baud);  // what the port runs at, whatever the setting holds
  if (!port_) {
    std::string reason;
    if (opener_) port_ = opener_->open(selected_com_, &reason);
    if (!port_) {
      break_reason_ = opener_ ? reason.substr(0, BREAK_REASON_WIDTH) : "Keine Schnittstelle eingerichtet";
      if (trace_) trace_->port_open_failed(com_name(selected_com_), break_reason_);
      return false;
    }
    open_com_ = selected_com_;
    break_reason_.clear();  // an earlier failure no longer explains anything
    forget_port_state();    // the pacing and marks of the port before mean nothing for this one
    if (trace_) {
      trace_->port_opened(com_name(open_com_), port_->name(), speed);
      trace_->dtr_rts(port_->dtr_rts());
    }
    port_->report_events_to(this);
  } else if (trace_ && speed != speed_) {
    trace_->speed_set(speed);
  }
  speed_ = speed;
  if (!port_->configure(baud)) {
    port_failed(port_->gone() ? "Verbindung zum FENK getrennt" : "Schnittstelle nicht einstellbar");
    return false;
  }
  pacer_.set_rate(speed);
  output_ = Output::FLOWING;
  apply_dtr_rts(false);
  return true;
}

void SerialLink::close() { close_port(""); }

void SerialLink::close_port(const std::string& why) {
  if (port_) {
    port_.reset();  // a network port tells its end as it goes, before the close
    if (trace_) trace_->port_closed(com_name(open_com_), why);
  }
  unsent_.clear();  // it never reaches a device that is gone; a reopened one starts afresh
  open_com_ = 0;
  installed_ = false;
}

void SerialLink::port_event(const std::string& text) {
  if (trace_) trace_->port_event(text);
}

SerialClock::time_point SerialLink::now() { return port_ ? port_->now() : SerialClock::now(); }

void SerialLink::set_dtr_rts(bool on) { apply_dtr_rts(on); }

void SerialLink::apply_dtr_rts(bool on) {
  if (!port_) return;
  if (trace_ && port_->dtr_rts() != on) trace_->dtr_rts(on);
  port_->set_dtr_rts(on);
}

bool SerialLink::key_waiting(KeyWatch* keys) {
  KeyWatch* watch = keys ? keys : standing_keys_;
  return watch && watch->key_pending();
}

// Before an exchange: bytes that came after the last one ended (a late answer, what is left of a
// list's last line) are thrown away, so that they cannot pass for the next reply; the trace shows
// them. The ring's unread bytes go first, then what the port holds.
void SerialLink::discard_input() {
  drop_unread();
  if (!port_) return;
  DiscardSink sink;
  size_t dropped = 0;
  for (;;) {
    sink.clear();
    if (!port_->receive(sink)) {
      port_failed("Verbindung zum FENK getrennt");
      return;
    }
    if (sink.size() == 0) return;
    if (trace_) trace_->discarded(sink.bytes(), sink.size());
    dropped += sink.size();
    if (dropped >= DISCARD_READ_LIMIT) break;
  }
  port_->discard_input();
}

void SerialLink::drop_unread() {
  if (ring_unread() > 0 && trace_) {
    uint8_t unread[RX_RING_SIZE];
    size_t n = 0;
    for (uint8_t byte; take(byte);) unread[n++] = byte;
    trace_->discarded(unread, n);
  }
  rx_ring.read_pos = rx_ring.write_pos;
}

void SerialLink::drain() {
  if (!port_) return;
  if (!port_->knows_output_queue()) sleep_until(pacer_.line_free_at());
  port_->drain();
}

void SerialLink::sleep_until(SerialClock::time_point t) {
  for (auto now = port_->now(); now < t; now = port_->now()) {
    auto left = std::chrono::ceil<Millis>(t - now);
    if (port_->wait(left, false, nullptr) == PortWait::BROKEN) return;
  }
}

void SerialLink::install() {
  drop_unread();
  stream_chars_ = 0;
  rx_ring.write_pos = 0;
  rx_ring.read_pos = 0;
  rx_ring.rx_stopped = 0;
  installed_ = port_ != nullptr;
  set_dtr_rts(true);
}

void SerialLink::remove() {
  set_dtr_rts(false);
  installed_ = false;
}

void SerialLink::store(uint8_t byte) {
  uint16_t next = (rx_ring.write_pos + 1) & RING_MASK;
  if (next == rx_ring.read_pos) return;  // full: the byte is lost
  rx_ring.slots[next] = byte & 0x7F;
  int free_slots = (rx_ring.read_pos - next) & RING_MASK;
  if (free_slots < RX_STOP_FREE) {
    apply_dtr_rts(false);
    rx_ring.rx_stopped = -1;
  }
  rx_ring.write_pos = next;
}

int SerialLink::ring_unread() const { return (rx_ring.write_pos - rx_ring.read_pos) & RING_MASK; }

int SerialLink::unread() {
  pump();
  return ring_unread();
}

bool SerialLink::take(uint8_t& byte) {
  if (rx_ring.read_pos == rx_ring.write_pos) return false;
  rx_ring.read_pos = (rx_ring.read_pos + 1) & RING_MASK;
  byte = rx_ring.slots[rx_ring.read_pos];
  return true;
}

void SerialLink::resume_check() {
  if (rx_ring.rx_stopped != 0 && ((rx_ring.read_pos - rx_ring.write_pos) & RING_MASK) > RX_RESUME_GAP) {
    set_dtr_rts(true);
    rx_ring.rx_stopped = 0;
  }
}

// The device failed under us: close it so that the next set_up opens it afresh.
void SerialLink::port_failed(const char* what) {
  if (break_reason_.empty()) {
    break_reason_ = port_ ? reason_with_path(std::string(what) + " (", port_->name(), ")") : std::string(what);
  }
  close_port(port_ ? std::string(what) + " (" + port_->name() + ")" : std::string(what));
}

// Brings in what the port has now. False when the port is gone.
bool SerialLink::pump() {
  if (!port_) return false;
  if (!installed_) return true;
  RingSink sink(*this);
  int before = ring_unread();
  bool alive = port_->receive(sink);
  // The chunk as it came off the line (bit 7 as it was).
  if (trace_ && sink.size() > 0) trace_->received(sink.chunk(), sink.size());
  if (!alive) {
    port_failed("Verbindung zum FENK getrennt");
    return false;
  }
  if (int brought = ring_unread() - before; brought > 0) {
    auto now = port_->now();
    if (now - last_data_at_ > STREAM_GAP || stream_chars_ == 0) {
      stream_chars_ = 0;
      stream_since_ = now;
    }
    stream_chars_ += brought;
    last_data_at_ = now;
  }
  return true;
}

bool SerialLink::stream_trickles() {
  if (stream_chars_ < STREAM_MIN || port_->now() - last_data_at_ > STREAM_GAP) return false;
  auto took = std::chrono::duration_cast<std::chrono::microseconds>(last_data_at_ - stream_since_).count();
  return took > 0 && stream_chars_ * 1'000'000LL / took < TRICKLE_RATE;
}

KeyWatch* SerialLink::watch_of(const LinkWait& wait) const {
  if (wait.keys == KeyRule::IGNORED) return nullptr;
  return wait.watch ? wait.watch : standing_keys_;
}

bool SerialLink::key_gives_up(KeyWatch* watch, KeyRule rule) {
  if (!watch) return false;
  if (rule == KeyRule::ANY_KEY_GIVES_UP) return watch->key_pending();
  return escape_taken(*watch);
}

SerialClock::time_point SerialLink::deadline_of(const LinkWait& wait) {
  return wait.limit == NO_LIMIT ? SerialClock::time_point::max() : port_->now() + wait.limit;
}

void SerialLink::trace_wait_end(bool timed_out, bool key, const LinkWait& wait) {
  if (!trace_) return;
  if (timed_out && wait.timeout_event) trace_->timed_out(wait.limit, wait.timeout_event);
  if (key) trace_->key_ended_wait();
}

LinkRead SerialLink::read(uint8_t& byte, const LinkWait& wait) {
  LinkRead r = read_ring(byte, wait);
  if (r != LinkRead::BYTE) trace_wait_end(r == LinkRead::TIMED_OUT, r == LinkRead::KEY, wait);
  return r;
}

LinkRead SerialLink::pause_until(const LinkWait& wait) {
  LinkRead r = pause_on_port(wait);
  trace_wait_end(r == LinkRead::TIMED_OUT, r == LinkRead::KEY, wait);
  return r;
}

LinkSend SerialLink::wait_for_cts(const LinkWait& wait) {
  // The trace names the time really waited, the report delay of a late-telling port included.
  LinkWait waited = wait;
  if (port_ && wait.limit != NO_LIMIT) waited.limit += port_->cts_report_delay();
  LinkSend s = wait_on_cts(wait);
  trace_wait_end(s == LinkSend::NO_CTS, s == LinkSend::KEY, waited);
  return s;
}

LinkRead SerialLink::read_ring(uint8_t& byte, const LinkWait& wait) {
  KeyWatch* watch = watch_of(wait);
  bool keys_rest = false;
  bool waited = false;
  bool deadline_set = false;  // the clock is read only once the ring has run empty
  SerialClock::time_point deadline{};
  for (;;) {
    resume_check();
    if (take(byte)) return LinkRead::BYTE;
    // A trickling stream is taken in pieces: a nap first (keys still wake it), then one read of
    // all that came meanwhile.
    bool nap = !waited && stream_trickles();
    if (!nap) {
      if (!pump()) return LinkRead::BROKEN;
      if (take(byte)) {
        if (watch && ++refills_ % REFILLS_PER_KEY_LOOK == 0 && key_gives_up(watch, wait.keys)) return LinkRead::KEY;
        return LinkRead::BYTE;
      }
    }
    waited = false;
    // Before a nap on a wake source the wait itself sees a key.
    bool wait_sees_keys = nap && watch && watch->wake();
    if (!keys_rest && !wait_sees_keys && key_gives_up(watch, wait.keys)) return LinkRead::KEY;
    if (!deadline_set) deadline = deadline_of(wait), deadline_set = true;
    auto now = port_->now();
    if (now >= deadline) return LinkRead::TIMED_OUT;
    auto left = std::chrono::duration_cast<Millis>(deadline - now) + Millis(1);
    PortWait w = wait_on_port(nap ? std::min(left, STREAM_NAP) : left, !nap, watch, keys_rest);
    waited = true;
    if (w == PortWait::BROKEN) {
      port_failed("Verbindung zum FENK getrennt");
      return LinkRead::BROKEN;
    }
    keys_rest = false;
    if (w == PortWait::WOKEN) {
      if (key_gives_up(watch, wait.keys)) return LinkRead::KEY;
      keys_rest = true;
    }
  }
}

PortWait SerialLink::wait_on_port(Millis limit, bool for_data, KeyWatch* watch, bool keys_rest) {
  // What the trace gathered reaches its file before a long wait, at most its delay late: a run
  // killed in a wait for a hung FENK still leaves the trace of what led to it. A wait cut short
  // for it ends as timed out, and its caller waits on.
  if (trace_) {
    Millis due = trace_->flush_due_in();
    if (due <= Millis(0)) {
      trace_->flush();
      due = trace_->flush_due_in();
    }
    if (due < limit) limit = std::max(due, Millis(1));
  }
  if (keys_rest) return port_->wait(std::min(limit, KEY_REST), for_data, nullptr);
  return port_->wait(limit, for_data, watch ? watch->wake() : nullptr);
}

LinkRead SerialLink::pause_on_port(const LinkWait& wait) {
  KeyWatch* watch = watch_of(wait);
  bool keys_rest = false;
  if (!port_) return LinkRead::BROKEN;
  const auto deadline = deadline_of(wait);
  for (;;) {
    if (!port_) return LinkRead::BROKEN;
    if (!keys_rest && key_gives_up(watch, wait.keys)) return LinkRead::KEY;
    auto now = port_->now();
    if (now >= deadline) return LinkRead::TIMED_OUT;
    auto left = std::chrono::duration_cast<Millis>(deadline - now);
    bool woken = wait_on_port(left, false, watch, keys_rest) == PortWait::WOKEN;
    if (woken && key_gives_up(watch, wait.keys)) return LinkRead::KEY;
    keys_rest = woken;
  }
}

LinkSend SerialLink::wait_on_cts(const LinkWait& wait) {
  KeyWatch* watch = watch_of(wait);
  bool keys_rest = false;
  if (!port_) return LinkSend::BROKEN;
  // A port that learns of CTS changes late gets that much more time.
  auto deadline = deadline_of(wait);
  if (wait.limit != NO_LIMIT) deadline += port_->cts_report_delay();
  for (;;) {
    if (!port_) return LinkSend::BROKEN;
    if (!keys_rest && key_gives_up(watch, wait.keys)) return LinkSend::KEY;
    if (port_->now() >= deadline) return LinkSend::NO_CTS;
    bool cts = port_->cts();
    if (trace_) trace_->cts(cts);
    if (cts) return LinkSend::SENT;
    bool woken = wait_on_port(CTS_POLL_INTERVAL, false, watch, keys_rest) == PortWait::WOKEN;
    if (woken && key_gives_up(watch, wait.keys)) return LinkSend::KEY;
    keys_rest = woken;
  }
}

PortWrite SerialLink::hand_over(const uint8_t* data, size_t n, Millis limit, size_t* taken) {
  // A port that takes any amount at once is fed no faster than the line carries it.
  bool paced = !port_->knows_output_queue();
  if (paced) sleep_until(port_->now() + pacer_.wait_before_write(port_->now()));
  *taken = 0;
  PortWrite w = port_->write(data, n, limit, taken);
  if (paced) pacer_.written(*taken, port_->now());
  if (trace_) trace_->sent(data, *taken);
  return w;
}

PortWrite SerialLink::put_out_unsent(Millis limit) {
  size_t taken = 0;
  PortWrite w = hand_over(reinterpret_cast<const uint8_t*>(unsent_.data()), unsent_.size(), limit, &taken);
  unsent_.erase(0, taken);
  return w;
}

void SerialLink::keep_unsent(const uint8_t* data, size_t n) {
  // More than the end of one exchange never waits; a flood behind a stuck line is dropped.
  n = std::min(n, MAX_UNSENT - std::min(MAX_UNSENT, unsent_.size()));
  unsent_.append(reinterpret_cast<const char*>(data), n);
}

LinkSend SerialLink::write(const uint8_t* data, size_t n) {
  if (!port_) return LinkSend::BROKEN;
  // The first write of an exchange waits for the line as long as any; once the FENK has taken
  // nothing for the CTS limit, later ones only hand over what the port takes at once.
  const Millis limit = output_ == Output::FLOWING ? CTS_WAIT_LIMIT : Millis(0);
  auto stuck = [&](Output now) {
    if (trace_ && output_ == Output::FLOWING) trace_->timed_out(CTS_WAIT_LIMIT, "Abnahme der Daten (CTS)");
    output_ = now;
    return LinkSend::NO_CTS;
  };
  PortWrite w = PortWrite::WRITTEN;
  if (!unsent_.empty()) w = put_out_unsent(limit);
  if (w != PortWrite::BROKEN && (!unsent_.empty() || output_ == Output::REFUSED)) {
    // The FENK has not taken the rest of what came before: this goes behind it when it belongs
    // to the same exchange, else not at all.
    if (output_ == Output::STUCK) keep_unsent(data, n);
    return stuck(output_ == Output::FLOWING ? Output::REFUSED : output_);
  }
  size_t taken = 0;
  if (w != PortWrite::BROKEN) w = hand_over(data, n, limit, &taken);
  switch (w) {
    case PortWrite::WRITTEN: return LinkSend::SENT;
    case PortWrite::BLOCKED:
      // The FENK takes no data (CTS low, a pty whose reader stopped): a CTS time-out, not a
      // lost device. The rest goes out once it takes data again, as a UART would send it.
      keep_unsent(data + taken, n - taken);
      return stuck(Output::STUCK);
    case PortWrite::BROKEN: break;
  }
  port_failed("Senden zum FENK nicht moeglich");
  return LinkSend::BROKEN;
}

std::string SerialLink::take_break_reason() {
  std::string r;
  r.swap(break_reason_);
  return r;
}

}  // namespace talveros
