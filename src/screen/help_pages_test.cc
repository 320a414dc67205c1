#include "screen/help_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "screen/screen.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

// Lines of every page as the menus need them: a page with fewer lines leaves rows of the input
// field empty, one with more would run past row 19 into the message line.
constexpr struct {
  int page;
  int lines;
} kPageLines[] = {
    {0, 0},   {1, 14},  {2, 14},  {3, 5},   {4, 16},  {5, 15},  {6, 15},  {7, 15},  {8, 16},
    {9, 11},  {10, 14}, {11, 16}, {12, 13}, {13, 15}, {14, 16}, {15, 15}, {16, 16}, {17, 12},
    {18, 16}, {19, 16}, {20, 15}, {21, 15}, {22, 16}, {23, 14}, {24, 1},  {25, 1},  {26, 1},
    {27, 11}, {28, 13}, {29, 11}, {30, 12}, {31, 13}, {32, 15}, {33, 7},  {34, 14}, {35, 15},
    {36, 15}, {37, 15}, {38, 13}, {39, 14}, {40, 10}, {41, 9},  {42, 16},
};
static_assert(std::size(kPageLines) == HELP_PAGE_COUNT);

TEST(HelpText, EveryPageHasItsLineCount) {
  for (auto& c : kPageLines) {
    EXPECT_EQ(help_pages[c.page].count, c.lines) << "page " << c.page;
  }
}

// A line is written from column 3; with 76 characters it ends at column 78, next to the frame.
// Bytes outside printable ASCII would be taken as code page 437 glyphs or control codes.
TEST(HelpText, LinesFitTheFieldAndArePlainText) {
  for (int page = 0; page < HELP_PAGE_COUNT; ++page) {
    const HelpPage& hp = help_pages[page];
    for (int i = 0; i < hp.count; ++i) {
      const char* line = hp.lines[i];
      ASSERT_NE(line, nullptr) << "page " << page << " line " << i + 1;
      EXPECT_LE(std::strlen(line), 76u) << "page " << page << " line " << i + 1 << ": " << line;
      for (const char* c = line; *c; ++c) {
        unsigned char b = static_cast<unsigned char>(*c);
        EXPECT_TRUE(b >= 0x20 && b <= 0x7E)
            << "page " << page << " line " << i + 1 << " byte " << int(b) << ": " << line;
      }
    }
    // A page ends with text; a trailing empty line would only waste a row.
    if (hp.count > 1) {
      EXPECT_STRNE(hp.lines[hp.count - 1], "") << "page " << page;
    }
  }
}

class HelpSequence : public testing::ScreenTest {
 protected:
  void SetUp() override {
    start();
    run();  // main menu and status field painted
    status23 = row(23);
    status24 = row(24);
    ASSERT_NE(status23.find("Puffer: 00000 - 007FF"), std::string::npos);
  }
  void show(std::initializer_list<int16_t> pages) {
    try {
      show_help_sequence(std::span(pages.begin(), pages.size()), p);
    } catch (const testing::ScriptEnded&) {
      ADD_FAILURE() << "the help read more keys than were pressed";
    }
    console().flush();
  }
  // The page's lines at rows 4 on, and the rows below it blank up to row 19.
  void expect_page(int page) {
    const HelpPage& hp = help_pages[page];
    for (int r = 4; r <= 19; ++r) {
      std::string want = r - 4 < hp.count ? hp.lines[r - 4] : "";
      while (!want.empty() && want.back() == ' ') want.pop_back();
      std::string got = screen().text(r, 3, 76);
      while (!got.empty() && got.back() == ' ') got.pop_back();
      EXPECT_EQ(got, want) << "page " << page << " row " << r;
    }
    EXPECT_EQ(row(23), status23);
    EXPECT_EQ(row(24), status24);
  }
  std::string status23, status24;
};

// Page 11 (16 lines) is followed by page 40 (10 lines): rows 14 to 19 must not keep text of the
// first page.
TEST_F(HelpSequence, SpaceGoesOnToTheLastPageWhichEndsOnAnyKey) {
  term().check([&] {
    expect_page(11);
    EXPECT_EQ(message(), "Forts. Hilfsinformation mit Leertaste; Abbruch mit bel. Taste !");
  });
  term().press(" ");
  term().check([&] {
    expect_page(40);
    EXPECT_EQ(message(), "Beenden der Hilfsinformation mit beliebiger Taste !");
  });
  term().press(" ");  // on the last page the space bar ends the help like any key
  term().press("y");
  show({11, 40});
  EXPECT_EQ(term().keys_left(), 1u);
  EXPECT_EQ(message(), "");
  EXPECT_EQ(row(23), status23);
  EXPECT_EQ(row(24), status24);
}

TEST_F(HelpSequence, AnotherKeyOnTheFirstPageStops) {
  for (auto key : {std::string_view("x"), testing::keys::ENTER, testing::keys::F1}) {
    term().check([&] { expect_page(11); });
    term().press(key);
    term().press("y");
    show({11, 40});
    EXPECT_EQ(term().keys_left(), 1u) << key;
    EXPECT_FALSE(screen().contains(help_pages[40].lines[1])) << key;
    EXPECT_EQ(message(), "") << key;
    EXPECT_EQ(row(23), status23);
    EXPECT_EQ(row(24), status24);
    read_key();  // the spare key, so the next case starts with an empty script
  }
}

}  // namespace
}  // namespace talveros
