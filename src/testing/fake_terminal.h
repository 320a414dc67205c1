// A terminal for in-process tests: output is rendered by libvterm, keys come from a script.
// A scripted key is "pressed" when the program waits for one; keys given as type-ahead are
// already waiting (input_pending), as keys typed while the program was busy.
// When the script is used up, the next wait throws ScriptEnded, which ends the dialogue under test.
// Its clock moves on by the console's update interval at every reading, so that every flush of the
// program reaches the screen at once, unless a test sets another pace.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/terminal.h"
#include "testing/vterm_screen.h"

namespace talveros::testing {

struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("key script ended") {}
};

// Byte sequences of the keys, as an xterm sends them.
namespace keys {
inline constexpr std::string_view ESC = "\x1b";
inline constexpr std::string_view ENTER = "\r";
inline constexpr std::string_view BACKSPACE = "\x7f";
inline constexpr std::string_view UP = "\x1b[A";
inline constexpr std::string_view DOWN = "\x1b[B";
inline constexpr std::string_view RIGHT = "\x1b[C";
inline constexpr std::string_view LEFT = "\x1b[D";
inline constexpr std::string_view HOME = "\x1b[H";
inline constexpr std::string_view END = "\x1b[F";
inline constexpr std::string_view PGUP = "\x1b[5~";
inline constexpr std::string_view PGDN = "\x1b[6~";
inline constexpr std::string_view F1 = "\x1bOP";
inline constexpr std::string_view F2 = "\x1bOQ";
inline constexpr std::string_view F3 = "\x1bOR";
inline constexpr std::string_view F4 = "\x1bOS";
inline constexpr std::string_view F5 = "\x1b[15~";
inline constexpr std::string_view F6 = "\x1b[17~";
inline constexpr std::string_view F7 = "\x1b[18~";
inline constexpr std::string_view F8 = "\x1b[19~";
inline constexpr std::string_view F9 = "\x1b[20~";
inline constexpr std::string_view F10 = "\x1b[21~";
}  // namespace keys

class FakeTerminal final : public ByteTerminal {
 public:
  explicit FakeTerminal(int rows = 25, int cols = 80);

  // One key press (one byte sequence); several keys in one string arrive together (a paste).
  void press(std::string_view sequence) { script_.push_back({std::string(sequence), false, {}}); }
  // Bytes that arrive in pieces, one read each: the first when the program waits, the others
  // right behind it, so that even a short wait for the rest of a sequence finds them.
  void burst(std::initializer_list<std::string_view> pieces);
  // Each character of text as its own key press.
  void type(std::string_view text);
  // Runs check when the program comes to wait for the next key after the ones scripted before:
  // the screen is then as the user sees it at that point of the dialogue.
  void check(std::function<void()> check) { script_.push_back({"", false, std::move(check)}); }
  // A key already waiting when the program next looks (pressed while it was busy).
  void type_ahead(std::string_view sequence) { script_.push_front({std::string(sequence), true, {}}); }
  // A key pressed the moment text appears on the screen (in output written from now on): it is
  // waiting from then on, before the program comes to read keys again.
  void press_when_shown(std::string_view text, std::string_view sequence);
  size_t keys_left() const { return script_.size(); }

  void set_size(int rows, int cols);

  // How far the clock moves at each reading (the console's update interval unless set); 0 holds
  // it, and advance_clock moves it.
  void set_clock_step(int64_t ms) { clock_step_ms_ = ms; }
  void advance_clock(int64_t ms) { clock_ms_ += ms; }
  int64_t clock_ms() const override;
  // Writes that reached the terminal so far.
  size_t writes() const { return writes_; }

  VtermScreen& screen() { return screen_; }
  const std::string& output() const { return output_; }
  // Output since the last call (bytes a step wrote).
  std::string take_output();

  void write(std::string_view bytes) override;
  size_t read(char* buf, size_t cap, int timeout_ms) override;
  bool input_pending() override;
  void discard_input() override;
  TerminalSize size() const override { return size_; }
  bool take_resize() override;

 private:
  struct Key {
    std::string bytes;
    bool pending;
    std::function<void()> check;
  };
  VtermScreen screen_;
  TerminalSize size_;
  bool resized_ = false;
  struct Sighting {
    std::string text;
    std::string key;
    size_t from;  // where in output_ the text is looked for
  };
  std::deque<Key> script_;
  std::deque<Sighting> sightings_;
  std::string output_;
  size_t taken_ = 0;
  size_t writes_ = 0;
  mutable int64_t clock_ms_ = 0;
  int64_t clock_step_ms_;
};

}  // namespace talveros::testing
