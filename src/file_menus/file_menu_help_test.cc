#include <gtest/gtest.h>

#include "screen/help_pages.h"
#include "screen/menu_ids.h"
#include "testing/file_menu_test_support.h"

namespace talveros {
namespace {

using FileMenuHelp = testing::FileMenuTest;

// The text of the first help line of a page as the screen shows it (row 5, from column 3).
std::string first_line(int page) { return help_pages[page].lines[1]; }

TEST_F(FileMenuHelp, PagesInTurnWithTheSpaceBarThenTheMenuAgain) {
  const struct {
    int menu;
    const char* menu_line;  // row 4 + 1 of the menu, painted again afterwards
    std::vector<int> pages;
  } cases[] = {
      {MENU_BINARY, "  1 = Datei einlesen", {5}},
      {MENU_INTEL, "  1 = Datei einlesen", {8, 37, 38}},
      {MENU_SREC, "  1 = S1-,S2-,S3-, Datei einlesen", {6, 34, 35, 36}},
  };
  for (const auto& c : cases) {
    term().type("?");
    for (size_t i = 0; i < c.pages.size(); ++i) {
      int page = c.pages[i];
      term().check([&, page] { EXPECT_EQ(screen().text(5, 3, first_line(page).size()), first_line(page)) << page; });
      term().type(" ");
    }
    term().check([&] { EXPECT_EQ(screen().text(5, 3, std::string(c.menu_line).size()), c.menu_line); });
    enter_menu(c.menu);
    EXPECT_EQ(term().keys_left(), 0u);
  }
}

TEST_F(FileMenuHelp, AnyOtherKeyLeavesTheHelpEarly) {
  term().type("?");
  term().type("x");
  term().check([&] { EXPECT_EQ(screen().text(5, 3, 20), "  1 = Datei einlesen"); });
  enter_menu(MENU_INTEL);
  EXPECT_EQ(term().keys_left(), 0u);
}

}  // namespace
}  // namespace talveros
