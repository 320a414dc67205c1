#include "print/chip_list_forwarder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testing/test_printer.h"

namespace talveros {
namespace {

struct Forwarded {
  std::string printed;
  size_t taken = 0;  // characters taken up to and with the end mark (all when there is none)
  bool ended = false;
};

// Feeds text to a forwarder; from character stop_at on a key counts as pressed.
Forwarded forward(const std::string& text, int16_t lines_per_page, size_t stop_at = std::string::npos,
                  size_t fail_after = SIZE_MAX) {
  auto log = std::make_shared<testing::TestPrinterLog>();
  testing::TestPrinter printer(log, fail_after, {});
  ChipListForwarder forwarder(printer, lines_per_page);
  Forwarded out;
  for (size_t i = 0; i < text.size() && !out.ended; ++i) {
    out.ended = forwarder.take(static_cast<uint8_t>(text[i]), i >= stop_at);
    out.taken = i + 1;
  }
  forwarder.finish();
  out.printed = log->bytes;
  return out;
}

TEST(ChipListForwarder, TextLineEndsPagesAndEndMark) {
  const struct {
    const char* text;
    int16_t lines_per_page;
    std::string printed;
  } cases[] = {
      {"AB\n*", 68, "AB\r\n\f"},
      {"AB\n*", 0, "AB\r\n"},
      {"A\nB\nC\nD\n*", 2, "A\r\nB\f\r\nC\r\nD\f\r\n"},  // the feed ahead of every 2nd line feed
      {"A\nB\nC\n*", 2, "A\r\nB\f\r\nC\r\n\f"},
      {"dD\n*", 68, "\xE6" "D\r\n\f"},
      {"A*B\n*", 68, "A*B\r\n\f"},  // a '*' inside a line is text
      {"*AB\n", 68, ""},             // a '*' before anything else: an empty list
      {"AB\nCD*", 68, "AB\r\nCD*\f"},  // the text after the last line feed is printed in full
      {"AB\r\n*", 68, "AB\r\r\n\f"},   // what the device sends besides the line feed goes along
      {"\n\n*", 1, "\f\r\n\f\r\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    Forwarded f = forward(c.text, c.lines_per_page);
    EXPECT_EQ(f.printed, c.printed);
  }
}

TEST(ChipListForwarder, EndMarkStopsTakingCharacters) {
  Forwarded f = forward("AB\n*CD\n", 68);
  EXPECT_TRUE(f.ended);
  EXPECT_EQ(f.taken, 4u);
  EXPECT_FALSE(forward("AB\nC*D\n", 68).ended);
}

// A key or a printer error ends the printing, not the list: the end mark is still found, and no
// further pages are fed out; the page begun is closed with its form feed.
TEST(ChipListForwarder, StoppedPrintingStillTakesTheListToItsEnd) {
  Forwarded key = forward("A\nB\nC\nD\nE\n*", 2, 2);
  EXPECT_EQ(key.printed, "A\r\n\f");
  EXPECT_TRUE(key.ended);
  EXPECT_EQ(key.taken, 11u);

  Forwarded error = forward("A\nB\nC\nD\nE\n*", 2, std::string::npos, 4);
  EXPECT_EQ(error.printed, "A\r\nB");
  EXPECT_TRUE(error.ended);
}

}  // namespace
}  // namespace talveros
