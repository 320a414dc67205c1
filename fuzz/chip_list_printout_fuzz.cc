// The chip-list printout: any text from the FENK forwarded to a printer, with any page length,
// a printer that may fail after any number of bytes and a key that may come at any moment.
//
// Input: the page length (2 bytes), after how many bytes the printer fails (0: never), after how
// many looks a key is waiting (0: never) and whether it is ESC; the rest is what the FENK sends.
// Must hold: line_state ends as LINE_END or LINE_BREAK; what reaches the printer is the list as it
// must be printed (every 'd' as E6H, each LF as CR LF, a form feed before the LF that ends a
// page's last line, nothing from the '*' that opens a line on, a closing form feed for a part-
// filled page), or, after a key, an ESC or a printer error, the start of it; the message is one
// of the printout's.
#include <cstring>

#include "fuzz_support.h"
#include "print/chip_list_printout.h"
#include "protocol/commands.h"
#include "screen/screen.h"
#include "serial/command_exchange.h"

namespace talveros {
namespace {

class FuzzPrinter final : public PrinterStream {
 public:
  explicit FuzzPrinter(size_t fail_after) : fail_after_(fail_after) {}
  void write(std::string_view bytes) override {
    FUZZ_REQUIRE(!closed_);
    if (error_) return;
    for (char c : bytes) {
      if (fail_after_ != 0 && printed.size() >= fail_after_) {
        error_ = true;
        return;
      }
      printed.push_back(c);
    }
  }
  void flush() override {}
  void close() override { closed_ = true; }
  bool error() const override { return error_; }

  std::string printed;

 private:
  size_t fail_after_;
  bool error_ = false;
  bool closed_ = false;
};

// A key that is waiting from the n-th look on.
class FuzzKeys final : public KeyWatch {
 public:
  FuzzKeys(unsigned after, KeyCode key) : after_(after), key_(key) {}
  bool key_pending() override { return after_ != 0 && ++looks_ >= after_ && !taken_; }
  KeyCode take_key() override {
    if (!key_pending()) return 0;
    taken_ = true;
    return key_;
  }
  WakeSource* wake() override { return nullptr; }
  bool pressed() const { return after_ != 0 && looks_ >= after_; }

 private:
  unsigned after_;
  KeyCode key_;
  unsigned looks_ = 0;
  bool taken_ = false;
};

// The printout as it must come out of text, and whether the text holds the end mark.
std::string expected_printout(std::string_view text, int16_t lines_per_page, bool& complete) {
  std::string out;
  int line_counter = 1;
  bool line_start = true;
  complete = false;
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch & 0x7F);  // the line carries 7 bits
    if (c == 'd') c = 0xE6;
    if (c == '*' && line_start) {
      complete = true;
      break;
    }
    if (c == '\n') {
      line_start = true;
      if (lines_per_page != 0 && line_counter++ >= lines_per_page) {
        line_counter = 1;
        out += '\f';
      }
      out += "\r\n";
    } else {
      line_start = false;
      out += static_cast<char>(c);
    }
  }
  if (lines_per_page != 0 && line_counter != 1) out += '\f';
  return out;
}

}  // namespace
}  // namespace talveros

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talveros;
  fuzz::Environment& env = fuzz::environment();
  ParamBlock p;
  env.reset(p);
  FuzzedDataProvider in(data, size);
  p.lines_per_page = in.ConsumeBool() ? in.ConsumeIntegral<int16_t>() : in.ConsumeIntegralInRange<int16_t>(0, 4);
  size_t fail_after = in.ConsumeIntegralInRange(0, 15) == 0 ? in.ConsumeIntegralInRange<size_t>(1, 256) : 0;
  unsigned key_after = in.ConsumeIntegralInRange(0, 15) == 0 ? in.ConsumeIntegralInRange(1, 64) : 0;
  KeyCode key = in.ConsumeBool() ? KEY_ESC : 'x';
  std::string text = in.ConsumeRemainingBytesAsString();

  // "X" starts the list output; the printout keeps the line as that left it.
  set_field_text(p.command_line, CMD_EXECUTE);
  send_command(p);
  FUZZ_REQUIRE(line_state == LINE_OK);
  env.line.send_to_pc(text);
  FuzzPrinter printer(fail_after);
  FuzzKeys keys(key_after, key);
  print_chip_list(p, printer, keys);
  console().flush();

  FUZZ_REQUIRE(line_state == LINE_END || line_state == LINE_BREAK);
  bool complete = false;
  std::string expected = expected_printout(text, p.lines_per_page, complete);
  bool cut_short = printer.error() || keys.pressed();
  if (!cut_short) {
    FUZZ_REQUIRE(printer.printed == expected);
    FUZZ_REQUIRE((line_state == LINE_END) == complete);
  } else {
    // What was printed is the list as far as it went, perhaps with the closing form feed.
    std::string printed = printer.printed;
    bool prefix = expected.compare(0, printed.size(), printed) == 0;
    if (!prefix && !printed.empty() && printed.back() == '\f') {
      printed.pop_back();
      prefix = expected.compare(0, printed.size(), printed) == 0;
    }
    FUZZ_REQUIRE(prefix);
    if (line_state == LINE_END) FUZZ_REQUIRE(complete);
  }
  FUZZ_REQUIRE(env.terminal.output.between_sequences());
  return 0;
}
