// The trace of the line: what passes between TALVEROS and the FENK, one event a line, with the
// milliseconds since the start of the run. Events are kept in memory and written at the flush
// points the link chooses (the end of an exchange or transfer, every way out), and besides
// whenever what is pending has waited FLUSH_DELAY: the link flushes before it waits for longer
// (flush_due_in), and an event that finds older ones pending that long flushes them all. So a run
// killed outright loses at most that much of its trace. A trace that cannot be written is reported
// once and then switched off; the run goes on without it.
//
//   === TALVEROS 1.0, Mitschnitt ab 2025-03-01 10:15:00 ===
//        0 open    COM1 /dev/ttyUSB0 19200 Bd 7N1
//        0 dtr/rts on
//        1 send    C<CR>
//       24 recv    AM27C256<CR><LF>
//       24 dtr/rts off
//     1025 timeout 1000 ms: Antwort
//     1025 verdict REMOTE CONTROL unterbrochen !
//
// Bytes are shown as text: printable characters as they are, CR and LF as <CR> and <LF>, every
// other byte (and '<' itself, so that nothing is ambiguous) as two hex digits in angle brackets.
// A received byte with bit 7 set (a port that delivers 8 bits: a pty, an adapter set to 8 data
// bits) shows as it came and, after '=', as the program takes it, with bit 7 cleared: <C1=A>,
// <8D=<CR>>.
// A chunk is broken after each LF, and after a CR that no LF follows, so that commands, records and
// replies stand one a line; bytes continue a line only within CHUNK_JOIN of its time stamp, so a
// reply whose characters came apart shows when each part came.
//
// Bytes the program throws away unread (a late answer after a time-out, what is left of a list's
// last line) are an event of their own:
//     3120 verworfen <CR><LF>
//
// The run's exit paths (signals, crashes) write what is pending through exit_text(), which is
// async-signal-safe: it hands out nothing while an event is being added or a flush is under way.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace talveros {

class LineTrace {
 public:
  // Time since the start of the run.
  using Clock = std::function<std::chrono::milliseconds()>;
  // Appends text to the trace; returns "" or the reason it could not.
  using Writer = std::function<std::string(std::string_view)>;
  // Told once, with the writer's reason, when the trace is switched off after a failed write.
  using FailureReport = std::function<void(const std::string&)>;

  LineTrace(std::string run_header, Clock clock, Writer writer, FailureReport on_failure);

  void port_opened(const std::string& com, const std::string& device, int baud);
  void port_open_failed(const std::string& com, const std::string& reason);
  // why: empty for a close the program chose, else the reason the device failed.
  void port_closed(const std::string& com, const std::string& why = "");
  // Something the port tells besides the bytes (a network port's connection and its server).
  void port_event(const std::string& text);
  // The port's speed set anew while it stays open.
  void speed_set(int baud);
  void sent(const uint8_t* data, size_t n);
  // One chunk as the port delivered it, before bit 7 is cleared.
  void received(const uint8_t* data, size_t n);
  // Bytes thrown away unread (as they came).
  void discarded(const uint8_t* data, size_t n);
  void dtr_rts(bool on);
  // Recorded when the state differs from the one seen last.
  void cts(bool on);
  void timed_out(std::chrono::milliseconds limit, const std::string& waiting_for);
  // A key ended a wait for the FENK.
  void key_ended_wait();
  void verdict(const std::string& text);

  // Hands what has gathered to the writer.
  void flush();
  // How long until what is pending has waited FLUSH_DELAY (zero: flush now); Millis::max() when
  // nothing is pending.
  std::chrono::milliseconds flush_due_in() const;
  bool enabled() const { return enabled_; }
  // What is waiting for the next flush.
  const std::string& pending() const { return pending_; }
  // For an exit path that may have interrupted the trace itself (a signal handler): the pending
  // text when it is whole, else empty. Async-signal-safe; changes nothing.
  std::string_view exit_text() const;
  // The trace's last line for a run that a signal ends, into out (at most cap bytes, no NUL);
  // returns its length. cause names the signal ("Signal 15 (SIGTERM)"). Async-signal-safe.
  size_t exit_line(const char* cause, char* out, size_t cap) const;

  // What is pending is written once it has waited this long.
  static constexpr std::chrono::milliseconds FLUSH_DELAY{100};
  // Bytes continue the line of the ones before only within this time of the line's stamp.
  static constexpr std::chrono::milliseconds CHUNK_JOIN{50};
  // Pending text beyond this is written at once, however young (a fast endless stream).
  static constexpr size_t PENDING_LIMIT = 64 * 1024;

 private:
  enum class Direction { NONE, SEND, RECV, DISCARD };
  void event(const char* tag, const std::string& text);
  void bytes(Direction dir, const uint8_t* data, size_t n);
  void start_line(const char* tag);
  void end_chunk();
  // After an event: pending text that has waited long enough, or grown too big, is written.
  void flush_if_due();

  Clock clock_;
  Writer writer_;
  FailureReport on_failure_;
  std::string pending_;
  bool enabled_ = true;
  Direction open_chunk_ = Direction::NONE;  // the direction of a chunk line still being continued
  bool after_cr_ = false;                   // the open chunk ends with a CR
  std::chrono::milliseconds chunk_stamp_{0};  // the time stamp of the open chunk's line
  std::chrono::milliseconds pending_since_{0};  // when the oldest pending event came
  int cts_ = -1;                            // -1: not seen yet
  std::atomic<bool> busy_{false};           // pending_ is being changed
};
// Milliseconds since the moment it is called, on the steady clock.
LineTrace::Clock run_clock();

}  // namespace talveros
