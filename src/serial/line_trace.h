// The trace of the line: what passes between TALVEROS and the FENK, one event a line, with the
// milliseconds since the start of the run. Events are kept in memory and written only at the
// flush points the link chooses (the end of an exchange or transfer, every way out), so that
// tracing never holds up the line. A trace that cannot be written is reported once and then
// switched off; the run goes on without it.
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
// A chunk is broken after each LF, so that records and replies stand one a line.
#pragma once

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
  // Told once, with a German message, when the trace is switched off after a failed write.
  using FailureReport = std::function<void(const std::string&)>;

  LineTrace(std::string run_header, Clock clock, Writer writer, FailureReport on_failure);

  void port_opened(const std::string& com, const std::string& device, int baud);
  void port_open_failed(const std::string& com, const std::string& reason);
  void port_closed(const std::string& com);
  void sent(const uint8_t* data, size_t n);
  void received(const uint8_t* data, size_t n);
  void dtr_rts(bool on);
  // Recorded when the state differs from the one seen last.
  void cts(bool on);
  void timed_out(std::chrono::milliseconds limit, const std::string& waiting_for);
  void verdict(const std::string& text);

  // Hands what has gathered to the writer.
  void flush();
  bool enabled() const { return enabled_; }
  // What is waiting for the next flush.
  const std::string& pending() const { return pending_; }

  // The text form of bytes as described above.
  static std::string readable(const uint8_t* data, size_t n);

 private:
  enum class Direction { NONE, SEND, RECV };
  void event(const char* tag, const std::string& text);
  void bytes(Direction dir, const uint8_t* data, size_t n);
  void start_line(const char* tag);

  Clock clock_;
  Writer writer_;
  FailureReport on_failure_;
  std::string pending_;
  bool enabled_ = true;
  Direction open_chunk_ = Direction::NONE;  // the direction of a chunk line still being continued
  int cts_ = -1;                            // -1: not seen yet
};

// Appends to the file at path, opening it on the first write.
LineTrace::Writer trace_file_writer(const std::string& path);
// Milliseconds since the moment it is called, on the steady clock.
LineTrace::Clock run_clock();

}  // namespace talveros
