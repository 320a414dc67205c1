#include "remote/split_function.h"

#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/menu_ids.h"
#include "testing/screen_test.h"

namespace talveros {
namespace {

using SplitLists = testing::ScreenTest;
namespace keys = testing::keys;

TEST_F(SplitLists, BothListMenusPaintTheirDigitsAndOnlyEscapeLeaves) {
  const struct {
    int id;
    int last_row;
    const char* last_line;
  } cases[] = {{MENU_SPLIT8, 17, "      6 = 32B-BYTE3"}, {MENU_SPLIT16, 13, "      2 = 32B-HALF1"}};
  for (auto& c : cases) {
    term().type("5");
    term().check([&] { EXPECT_EQ(current_menu, c.id); });
    term().press(keys::ESC);
    enter_menu(c.id);
    EXPECT_EQ(screen().text(10, 3, 23), "      Erlaubte Auswahl ") << c.id;
    EXPECT_EQ(screen().text(c.last_row, 3, 19), c.last_line) << c.id;
    EXPECT_EQ(next_menu, MENU_REMOTE) << c.id;
  }
}

}  // namespace
}  // namespace talveros
