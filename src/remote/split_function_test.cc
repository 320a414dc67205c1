/*
 * Checks that the two split list menus paint their allowed digits from row 10 and that ESC, unlike
 * a digit, leads to the remote-control menu.
 */
#include "remote/split_function.h"

#include <gtest/gtest.h>

#include "frame/main_loop.h"
#include "model/app_state.h"
#include "screen/menu_ids.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

using SplitLists = testing::ScreenTest;

TEST_F(SplitLists, BothListMenusPaintTheirDigitsAndOnlyEscapeLeaves) {
  const struct {
    int id;
    int last_row;
    const char* last_line;
  } cases[] = {{MENU_SPLIT8, 17, "      6 = 32B-BYTE3"}, {MENU_SPLIT16, 13, "      2 = 32B-HALF1"}};
  for (auto& c : cases) {
    enter_menu(c.id);  // paints the list, then waits for a key
    EXPECT_EQ(screen().text(10, 3, 23), "      Erlaubte Auswahl ") << c.id;
    EXPECT_EQ(screen().text(c.last_row, 3, 19), c.last_line) << c.id;
    // '5' lies within the first list (0 to 6) but past the end of the second (0 to 2); next_menu
    // must stay put either way.
    menu_key_handlers[c.id]('5', p);
    EXPECT_EQ(next_menu, c.id) << c.id;
    menu_key_handlers[c.id](KEY_ESC, p);
    EXPECT_EQ(next_menu, MENU_REMOTE) << c.id;
  }
}

}  // namespace
}  // namespace talveros
