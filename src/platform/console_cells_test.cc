#include "platform/console_cells.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(ConsoleCells, AttributeWordsOfTheWindowsConsole) {
  const struct {
    uint8_t attr;
    uint16_t word;
  } cases[] = {
      {0, 0x07},                          // light grey on black
      {CELL_BOLD, 0x0F},                  // white
      {CELL_REVERSE, 0x70},               // black on light grey
      {CELL_BOLD | CELL_REVERSE, 0xF0},   // black on white
      {CELL_BLINK, 0x87},                 // the bright background
  };
  for (const auto& c : cases) EXPECT_EQ(console_attribute_word(c.attr), c.word) << int(c.attr);
}

}  // namespace
}  // namespace talveros
