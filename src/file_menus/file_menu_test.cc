#include "file_menus/file_menu.h"

#include <gtest/gtest.h>

#include "screen/menu_ids.h"
#include "testing/file_menu_test_support.h"

namespace talveros {
namespace {

using FileMenuNames = testing::FileMenuTest;

// A PARAME.T21 from elsewhere may hold any bytes in its name areas: the file menus show control
// characters as '?', so an escape sequence in a name can neither clear the screen nor move the
// cursor.
TEST_F(FileMenuNames, ControlCharactersInLoadedNamesAreShownAsQuestionMarks) {
  const struct {
    int menu;
    int col;
    int input_row;
    int output_row;
    const char* title;
  } cases[] = {
      {MENU_BINARY, 28, 7, 8, "Binaerdatei lesen/schreiben"},
      {MENU_INTEL, 28, 7, 8, "Intel-Hex-Datei lesen/schreiben"},
      {MENU_SREC, 31, 12, 13, "Motorola S-Format lesen/schreiben"},
  };
  set_field_text(p.input_file, "IN\x1b[2J\x07.HEX");
  set_field_text(p.output_file, "O\x1b[1;1HUT\x7f");
  for (const auto& c : cases) {
    keys_in(c.menu, "");
    const std::string title = c.title;
    EXPECT_EQ(screen().text(2, 3, title.size()), title) << c.menu;
    EXPECT_EQ(screen().text(c.input_row, c.col, 14), "IN?[2J?.HEX   ") << c.menu;
    EXPECT_EQ(screen().text(c.output_row, c.col, 14), "O?[1;1HUT?    ") << c.menu;
    EXPECT_EQ(screen().bells(), 0) << c.menu;
  }
}

}  // namespace
}  // namespace talveros
