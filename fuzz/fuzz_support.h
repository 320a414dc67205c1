// What the fuzz targets of the outside inputs share: the check that ends a run when an invariant
// does not hold (abort, so libFuzzer keeps the input), a terminal that checks everything painted,
// the program state set up once per process in a scratch directory, and a FENK on an in-memory
// line that answers every CR with scripted bytes at scripted moments.
//
// Nothing here opens a real port, the console or a printer: the link gets the in-memory line as
// its only opener, and the terminal is this process's own object.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "frame/main_loop.h"
#include "model/app_state.h"
#include "model/param_block.h"
#include "platform/terminal.h"
#include "screen/console.h"
#include "serial/serial_link.h"
#include "testing/in_memory_serial.h"

namespace talveros::fuzz {

[[noreturn]] inline void violated(const char* what, const char* file, int line) {
  std::fprintf(stderr, "\n*** invariant violated at %s:%d: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_REQUIRE(condition) \
  ((condition) ? static_cast<void>(0) : ::talveros::fuzz::violated(#condition, __FILE__, __LINE__))

// The words the serial link leaves in line_state.
inline bool is_state_word(int16_t state) {
  return state == LINE_OK || state == LINE_FAULT || state == LINE_DEVICE_ABORT || state == LINE_BREAK ||
         state == LINE_END;
}

// A character a name, a message or a screen cell may hold: no control character of ASCII (below
// 20H, 7FH); CP437 characters from 80H on are drawn as glyphs.
inline bool printable(uint8_t c) { return c >= 0x20 && c != 0x7F; }

// Everything the program sends to the terminal, checked as it comes: outside the escape sequences
// the program writes (ESC [ parameters final) there is no control character at all, and the
// UTF-8 holds no C1 control (U+0080..U+009F), so nothing a FENK or a file sends can end up as a
// sequence of its own or as a control code in a screen cell.
class CheckedOutput {
 public:
  void feed(std::string_view bytes) {
    for (char ch : bytes) step(static_cast<uint8_t>(ch));
  }
  // The output so far left no sequence half-written.
  bool between_sequences() const { return state_ == State::TEXT; }

 private:
  enum class State { TEXT, ESC, CSI, UTF8_C2 };
  void step(uint8_t b) {
    switch (state_) {
      case State::ESC:
        FUZZ_REQUIRE(b == '[');
        state_ = State::CSI;
        params_ = 0;
        return;
      case State::CSI:
        if ((b >= '0' && b <= '9') || b == ';' || b == '?') {
          FUZZ_REQUIRE(++params_ <= 8);
          return;
        }
        FUZZ_REQUIRE(b == 'H' || b == 'J' || b == 'K' || b == 'm' || b == 'h' || b == 'l');
        state_ = State::TEXT;
        return;
      case State::UTF8_C2:
        FUZZ_REQUIRE(!(b >= 0x80 && b <= 0x9F));
        state_ = State::TEXT;
        return;
      case State::TEXT:
        break;
    }
    if (b == 0x1B) {
      state_ = State::ESC;
    } else if (b == 0xC2) {
      state_ = State::UTF8_C2;
    } else {
      // CR and LF only in the program's own line breaks of the size notice; BEL is the beep.
      FUZZ_REQUIRE(printable(b) || b == '\r' || b == '\n' || b == '\a');
    }
  }
  State state_ = State::TEXT;
  int params_ = 0;
};

// Thrown by the terminal when the program waits for a key and the script has none left; ends a
// run of the menus.
struct KeysEnded {};

// The terminal: 80 x 25, UTF-8, output checked, keys from a script.
class FuzzTerminal final : public ByteTerminal {
 public:
  void write(std::string_view bytes) override { output.feed(bytes); }
  size_t read(char* buf, size_t cap, int) override {
    if (keys.empty()) throw KeysEnded{};
    size_t n = 0;
    while (n < cap && !keys.empty()) {
      buf[n++] = keys.front();
      keys.pop_front();
    }
    return n;
  }
  bool input_pending() override { return !keys.empty(); }
  void discard_input() override { keys.clear(); }

  CheckedOutput output;
  std::deque<char> keys;
};

// The program's state for one fuzz process: the terminal and console, the menus, a 64 KiB PC
// buffer and the in-memory line as the link's only port.
struct Environment {
  Environment() : opener(line) {
    set_console(&console);
    serial_link().use_keys(nullptr);
    register_all_menus();
    if (pc_buffer.size() == 0) pc_buffer.allocate(0x10000);
  }
  ~Environment() {
    if (dir.empty()) return;
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(dir, ignored);
  }

  // Makes a scratch directory the working directory (PARAME.T21, and anything a menu writes, go
  // there; it is removed at exit). libFuzzer opens the corpus files and writes what it keeps by
  // the paths it was given: a target that calls this must be given absolute ones (the Makefile
  // does).
  void use_scratch_dir() {
    if (!dir.empty()) return;
    char dir_template[] = "/tmp/talveros-fuzz-XXXXXX";
    if (!mkdtemp(dir_template)) std::abort();
    dir = dir_template;
    std::filesystem::current_path(dir);
  }

  // Back to a quiet line and a fresh record before each input.
  void reset(ParamBlock& p) {
    line.attach(nullptr);
    line.drop_queued_for_pc();
    line.clear_sent();
    line.plug_in();
    terminal.keys.clear();
    set_defaults(p);
    p.buffer_size = pc_buffer.size();
    line_state = LINE_OK;
    remote_notice = 0;
  }

  std::filesystem::path dir;
  FuzzTerminal terminal;
  Console console{terminal};
  InMemorySerialDevice line;
  InstalledSerialOpener opener;
};

inline Environment& environment() {
  static Environment env;
  return env;
}

// A FENK that answers each CR the PC sends with the next scripted reply. A reply is a series of
// pieces, each due a scripted time after the CR (or after the piece before it): a piece later
// than the reply wait arrives too late, in the middle of the next exchange, as from a slow FENK.
class TimedFenk final : public SerialPeer {
 public:
  struct Piece {
    Millis delay;
    std::string bytes;
  };
  using Reply = std::vector<Piece>;

  explicit TimedFenk(InMemorySerialDevice& line) : line_(line) { line_.attach(this); }
  ~TimedFenk() override { line_.attach(nullptr); }
  TimedFenk(const TimedFenk&) = delete;
  TimedFenk& operator=(const TimedFenk&) = delete;

  void on_byte(uint8_t byte) override {
    if (byte != '\r' || replies.empty()) return;
    SerialClock::time_point at = line_.now();
    for (Piece& piece : replies.front()) {
      at += piece.delay;
      due_.push_back({at, std::move(piece.bytes)});
    }
    replies.pop_front();
    on_time(line_.now());
  }
  void on_time(SerialClock::time_point now) override {
    while (!due_.empty() && due_.front().at <= now) {
      line_.send_to_pc(due_.front().bytes);
      due_.pop_front();
    }
  }

  // Up to max_replies replies, each of up to four pieces of up to max_piece bytes, due 0 to
  // 2.5 s apart (the reply wait is 2 s).
  void script(FuzzedDataProvider& in, int max_replies, size_t max_piece) {
    int n = in.ConsumeIntegralInRange(1, max_replies);
    for (int r = 0; r < n && in.remaining_bytes() > 0; ++r) {
      Reply reply;
      int pieces = in.ConsumeIntegralInRange(1, 4);
      for (int i = 0; i < pieces; ++i) {
        Millis delay{in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange(0, 2500)};
        reply.push_back({delay, in.ConsumeRandomLengthString(max_piece)});
      }
      replies.push_back(std::move(reply));
    }
  }

  std::deque<Reply> replies;

 private:
  struct Due {
    SerialClock::time_point at;
    std::string bytes;
  };
  InMemorySerialDevice& line_;
  std::deque<Due> due_;
};

}  // namespace talveros::fuzz
