/*
 * Turns what happens on the line into text in pending_ and hands that to the writer in larger
 * pieces. Single events pass through event(), which writes a whole line; data passes through
 * bytes(), which may leave its line open for the next call to continue. Both then ask flush_if_due
 * whether to write. busy_ is up while pending_ changes, so that exit_text, called from a signal
 * handler, does not hand out half-changed text. A failed write clears enabled_, and from then on
 * events are dropped.
 */
#include "serial/line_trace.h"

#include <cinttypes>
#include <cstdio>

#include "io/scoped_flag.h"

namespace talveros {
namespace {

constexpr char HEX[] = "0123456789ABCDEF";

void append_hex(std::string& out, uint8_t b) {
  out += HEX[b >> 4];
  out += HEX[b & 0x0F];
}

// '<' is left out of the printable range and so comes out as <3C>. The inner call gets a byte
// below 80H and received false, so the nesting goes one level deep.
void append_byte(std::string& out, uint8_t b, bool received) {
  if (b == '\r') out += "<CR>";
  else if (b == '\n') out += "<LF>";
  else if (b >= 0x20 && b < 0x7F && b != '<') out += static_cast<char>(b);
  else if (received && b >= 0x80) {
    // As it came, and as the program takes it (bit 7 cleared).
    out += '<';
    append_hex(out, b);
    out += '=';
    append_byte(out, b & 0x7F, false);
    out += '>';
  } else {
    out += '<';
    append_hex(out, b);
    out += '>';
  }
}

// Writes v right-aligned in width characters (more when it needs them); returns the end.
char* put_number(char* out, char* end, long long v, int width) {
  // 24 characters hold the 20 digits of the largest 64-bit number and a sign. The digits are
  // gathered last one first and copied out backwards.
  char digits[24];
  int n = 0;
  bool negative = v < 0;
  // Negated as unsigned, because the smallest long long has no positive counterpart and negating
  // it would overflow.
  unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u > 0);
  if (negative) digits[n++] = '-';
  for (int pad = width - n; pad > 0 && out < end; --pad) *out++ = ' ';
  while (n > 0 && out < end) *out++ = digits[--n];
  return out;
}

char* put_text(char* out, char* end, const char* text) {
  while (*text && out < end) *out++ = *text++;
  return out;
}

}  // namespace

LineTrace::LineTrace(std::string run_header, Clock clock, Writer writer, FailureReport on_failure)
    : clock_(std::move(clock)), writer_(std::move(writer)), on_failure_(std::move(on_failure)) {
  // pending_since_ is still 0 here, so the header counts as waiting since the start of the run.
  pending_ = "=== " + run_header + " ===\n";
}

void LineTrace::end_chunk() {
  if (open_chunk_ != Direction::NONE) pending_ += '\n';
  open_chunk_ = Direction::NONE;
}

void LineTrace::start_line(const char* tag) {
  end_chunk();
  auto now = clock_();
  // Set only for the first text after a flush, so that the delay runs from the oldest pending
  // event and a steady stream cannot put it off.
  if (pending_.empty()) pending_since_ = now;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%8" PRId64 " %-7s ", static_cast<int64_t>(now.count()), tag);
  pending_ += stamp;
  chunk_stamp_ = now;
}

// The inner block ends before flush_if_due, so busy_ covers just the change to pending_; flush
// raises it again for itself.
void LineTrace::event(const char* tag, const std::string& text) {
  if (!enabled_) return;
  {
    ScopedFlag busy(busy_);
    start_line(tag);
    pending_ += text;
    pending_ += '\n';
  }
  flush_if_due();
}

void LineTrace::bytes(Direction dir, const uint8_t* data, size_t n) {
  if (!enabled_ || n == 0) return;
  {
    ScopedFlag busy(busy_);
    // Bytes handed over one at a time (under CTS control) continue the line of the ones before,
    // unless that line is older than CHUNK_JOIN: then they get a stamp of their own.
    if (open_chunk_ == dir && clock_() - chunk_stamp_ >= CHUNK_JOIN) end_chunk();
    const bool from_fenk = dir != Direction::SEND;
    for (size_t i = 0; i < n; ++i) {
      // The break after a CR waits for the next byte: with "C<CR>" open, an 'A' starts a new line,
      // while an LF still joins, even when it comes in a later call within CHUNK_JOIN.
      if (open_chunk_ == dir && after_cr_ && data[i] != '\n') end_chunk();  // a command's end
      if (open_chunk_ != dir) start_line(dir == Direction::SEND ? "send" : dir == Direction::RECV ? "recv" : "verworfen");
      open_chunk_ = dir;
      append_byte(pending_, data[i], from_fenk);
      after_cr_ = data[i] == '\r';
      if (data[i] == '\n') {
        pending_ += '\n';
        open_chunk_ = Direction::NONE;
      }
    }
  }
  flush_if_due();
}

void LineTrace::flush_if_due() {
  if (!enabled_ || pending_.empty()) return;
  if (pending_.size() > PENDING_LIMIT || clock_() - pending_since_ >= FLUSH_DELAY) flush();
}

std::chrono::milliseconds LineTrace::flush_due_in() const {
  if (!enabled_ || pending_.empty()) return std::chrono::milliseconds::max();
  auto waited = clock_() - pending_since_;
  // After 30 ms of waiting this gives 70 ms.
  return waited >= FLUSH_DELAY ? std::chrono::milliseconds(0) : FLUSH_DELAY - waited;
}

void LineTrace::port_opened(const std::string& com, const std::string& device, int baud) {
  event("open", com + " " + device + " " + std::to_string(baud) + " Bd 7N1");
  // Forgets the last port's state, so that the first CTS report after an open is recorded whatever
  // it is.
  cts_ = -1;
}

void LineTrace::port_open_failed(const std::string& com, const std::string& reason) {
  event("open", com + " nicht moeglich: " + reason);
}

void LineTrace::port_closed(const std::string& com, const std::string& why) {
  event("close", why.empty() ? com : com + ": " + why);
}

void LineTrace::port_event(const std::string& text) { event("net", text); }
void LineTrace::speed_set(int baud) { event("speed", std::to_string(baud) + " Bd 7N1"); }
void LineTrace::sent(const uint8_t* data, size_t n) { bytes(Direction::SEND, data, n); }
void LineTrace::received(const uint8_t* data, size_t n) { bytes(Direction::RECV, data, n); }
void LineTrace::discarded(const uint8_t* data, size_t n) { bytes(Direction::DISCARD, data, n); }
void LineTrace::dtr_rts(bool on) { event("dtr/rts", on ? "on" : "off"); }

void LineTrace::cts(bool on) {
  if (cts_ == (on ? 1 : 0)) return;
  cts_ = on ? 1 : 0;
  event("cts", on ? "on" : "off");
}

void LineTrace::timed_out(std::chrono::milliseconds limit, const std::string& waiting_for) {
  event("timeout", std::to_string(limit.count()) + " ms: " + waiting_for);
}

void LineTrace::key_ended_wait() { event("taste", "Warten durch Taste beendet"); }
void LineTrace::verdict(const std::string& text) { event("verdict", text); }

void LineTrace::flush() {
  if (!enabled_) return;
  std::string failure;
  {
    ScopedFlag busy(busy_);
    end_chunk();  // a chunk continued after the flush starts a new line
    if (pending_.empty()) return;
    failure = writer_(pending_);
    // The text is dropped even when the write failed; it is not tried again.
    pending_.clear();
  }
  if (failure.empty()) return;
  // Switched off before the report, so that an event or flush the callback causes returns at once
  // instead of failing again.
  enabled_ = false;
  if (on_failure_) on_failure_(failure);
}

std::string_view LineTrace::exit_text() const {
  if (!enabled_ || busy_.load()) return {};
  // The view points into pending_ and holds only until the next event or flush changes it.
  return pending_;
}

// Built without snprintf or a string, since neither is fit for a signal handler; clock_ is called
// here and must be fit for one too. A cause too long for cap is cut, and the newline is then lost
// with it.
size_t LineTrace::exit_line(const char* cause, char* out, size_t cap) const {
  char* end = out + cap;
  char* at = put_number(out, end, static_cast<long long>(clock_().count()), 8);
  at = put_text(at, end, " ende    Lauf beendet durch ");
  at = put_text(at, end, cause);
  at = put_text(at, end, "\n");
  return static_cast<size_t>(at - out);
}

LineTrace::Clock run_clock() {
  auto start = std::chrono::steady_clock::now();
  // start is copied into the function, so copies of the clock count from the same moment.
  return [start] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  };
}

}  // namespace talveros
