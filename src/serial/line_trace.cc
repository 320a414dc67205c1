#include "serial/line_trace.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

namespace talveros {
namespace {

constexpr char HEX[] = "0123456789ABCDEF";

void append_byte(std::string& out, uint8_t b) {
  if (b == '\r') out += "<CR>";
  else if (b == '\n') out += "<LF>";
  else if (b >= 0x20 && b < 0x7F && b != '<') out += static_cast<char>(b);
  else {
    out += '<';
    out += HEX[b >> 4];
    out += HEX[b & 0x0F];
    out += '>';
  }
}

}  // namespace

LineTrace::LineTrace(std::string run_header, Clock clock, Writer writer, FailureReport on_failure)
    : clock_(std::move(clock)), writer_(std::move(writer)), on_failure_(std::move(on_failure)) {
  pending_ = "=== " + run_header + " ===\n";
}

std::string LineTrace::readable(const uint8_t* data, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) append_byte(out, data[i]);
  return out;
}

void LineTrace::start_line(const char* tag) {
  if (open_chunk_ != Direction::NONE) pending_ += '\n';
  open_chunk_ = Direction::NONE;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%8" PRId64 " %-7s ", static_cast<int64_t>(clock_().count()), tag);
  pending_ += stamp;
}

void LineTrace::event(const char* tag, const std::string& text) {
  if (!enabled_) return;
  start_line(tag);
  pending_ += text;
  pending_ += '\n';
}

void LineTrace::bytes(Direction dir, const uint8_t* data, size_t n) {
  if (!enabled_ || n == 0) return;
  // Bytes handed over one at a time (under CTS control) continue the line of the ones before.
  for (size_t i = 0; i < n; ++i) {
    if (open_chunk_ != dir) start_line(dir == Direction::SEND ? "send" : "recv");
    open_chunk_ = dir;
    append_byte(pending_, data[i]);
    if (data[i] == '\n') {
      pending_ += '\n';
      open_chunk_ = Direction::NONE;
    }
  }
}

void LineTrace::port_opened(const std::string& com, const std::string& device, int baud) {
  event("open", com + " " + device + " " + std::to_string(baud) + " Bd 7N1");
  cts_ = -1;
}

void LineTrace::port_open_failed(const std::string& com, const std::string& reason) {
  event("open", com + " nicht moeglich: " + reason);
}

void LineTrace::port_closed(const std::string& com) { event("close", com); }
void LineTrace::sent(const uint8_t* data, size_t n) { bytes(Direction::SEND, data, n); }
void LineTrace::received(const uint8_t* data, size_t n) { bytes(Direction::RECV, data, n); }
void LineTrace::dtr_rts(bool on) { event("dtr/rts", on ? "on" : "off"); }

void LineTrace::cts(bool on) {
  if (cts_ == (on ? 1 : 0)) return;
  cts_ = on ? 1 : 0;
  event("cts", on ? "on" : "off");
}

void LineTrace::timed_out(std::chrono::milliseconds limit, const std::string& waiting_for) {
  event("timeout", std::to_string(limit.count()) + " ms: " + waiting_for);
}

void LineTrace::verdict(const std::string& text) { event("verdict", text); }

void LineTrace::flush() {
  if (!enabled_) return;
  if (open_chunk_ != Direction::NONE) {
    pending_ += '\n';  // a chunk continued after the flush starts a new line
    open_chunk_ = Direction::NONE;
  }
  if (pending_.empty()) return;
  std::string failure = writer_(pending_);
  pending_.clear();
  if (failure.empty()) return;
  enabled_ = false;
  if (on_failure_) on_failure_("Mitschnitt abgeschaltet: " + failure);
}

LineTrace::Writer trace_file_writer(const std::string& path) {
  auto file = std::shared_ptr<std::FILE>();
  return [path, file](std::string_view text) mutable -> std::string {
    if (!file) {
      std::FILE* f = std::fopen(path.c_str(), "ab");
      if (!f) return std::string(std::strerror(errno)) + ": " + path;
      file.reset(f, std::fclose);
    }
    if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() || std::fflush(file.get()) != 0)
      return std::string(std::strerror(errno)) + ": " + path;
    return "";
  };
}

LineTrace::Clock run_clock() {
  auto start = std::chrono::steady_clock::now();
  return [start] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  };
}

}  // namespace talveros
