/*
 * Checks the lettered list on a test screen and the search for runs on plain strings. The tables
 * are built from padded 16-character names between the marks ':', ',' and '*'. The list tests
 * paint first, because the painted run decides which keys choice_number and choose_by_letter
 * accept.
 */
#include "remote/choice_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/app_state.h"
#include "remote/list_runs.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

using ChoiceList = testing::ScreenTest;

// Appending 16 blanks before the cut pads a short text and shortens a long one, so each entry is
// exactly one table step wide.
std::string name(const std::string& text) { return (text + std::string(16, ' ')).substr(0, 16); }

std::string run_of(int count, const std::string& prefix = "TYPE") {
  std::string run;
  for (int i = 0; i < count; ++i) run += name(prefix + std::to_string(i));
  return run;
}

TEST_F(ChoiceList, LettersOfAFourteenEntryList) {
  start();
  std::string table = std::string(":") + run_of(14) + "*";
  paint_choice_list(table, 1);
  EXPECT_EQ(next_letter, 'E');
  // Fourteen entries use '0' to '9' and 'A' to 'D'. ':' and '@' lie between '9' and 'A' in ASCII,
  // so they are below next_letter and must still be refused.
  const struct {
    KeyCode key;
    int number;
  } cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'D', 13}, {'d', 13}, {'a', 10},
               {'E', -1}, {'e', -1}, {':', -1}, {'@', -1}, {'/', -1}, {' ', -1},
               {KEY_ESC, -1}, {KEY_F1, -1}, {KEY_UP, -1}};
  for (auto& c : cases) EXPECT_EQ(choice_number(c.key), c.number) << c.key;
}

TEST_F(ChoiceList, ColumnsOfTwelveRowsAndTheScreenEdge) {
  start();
  std::string table = std::string(":") + run_of(40) + "*";  // longer than the screen holds
  paint_choice_list(table, 1);
  auto& s = screen();
  EXPECT_EQ(s.text(6, 5, 20), "0 = TYPE0           ");
  EXPECT_EQ(s.text(17, 5, 8), "B = TYPE");
  EXPECT_EQ(s.text(6, 30, 10), "C = TYPE12");
  EXPECT_EQ(s.text(6, 55, 10), "O = TYPE24");
  EXPECT_EQ(s.text(17, 55, 10), "Z = TYPE35");
  // The third column starts at 55 and an entry takes 4 + 16 characters, so it ends at 74 and the
  // frame in column 79 must be intact.
  for (int r = 6; r <= 17; ++r) EXPECT_EQ(s.text(r, 79, 1), "║") << r;
  EXPECT_FALSE(s.contains("TYPE36"));
  // '[' follows 'Z' in ASCII, so a full list of 36 still accepts 'Z' as 35.
  EXPECT_EQ(next_letter, '[');
  EXPECT_EQ(choice_number('Z'), 35);
  EXPECT_EQ(choice_number('z'), 35);
  EXPECT_EQ(choice_number('['), -1);
}

TEST_F(ChoiceList, RunEndsAtEveryMarkAndAnEmptyRunOffersNothing) {
  start();
  for (char mark : {':', ',', '*'}) {
    std::string table = std::string(":") + run_of(3) + mark + run_of(2, "NEXT");
    paint_choice_list(table, 1);
    EXPECT_EQ(next_letter, '3') << mark;
  }
  std::string empty = ":," + run_of(2);
  paint_choice_list(empty, 1);
  EXPECT_EQ(next_letter, '0');
  EXPECT_EQ(choice_number('0'), -1);
  // A table cut off inside a name paints only the whole names.
  std::string cut = std::string(":") + run_of(2) + "PART";
  // The table is 1 + 32 + 4 = 37 characters long; a third name starting at 33 would need 49.
  paint_choice_list(cut, 1);
  EXPECT_EQ(next_letter, '2');
}

TEST_F(ChoiceList, NamesFromTheFenkCannotSendControlCharacters) {
  start();
  std::string table = std::string(":") + name("27C\x1b[2J\xe6") + "*";
  paint_choice_list(table, 1);
  // The escape character shows as a blank and 0xE6 as the micro sign, each still one column wide.
  EXPECT_EQ(screen().text(6, 5, 14), "0 = 27C [2Jµ  ");
  EXPECT_EQ(screen().text(1, 1, 1), "╔");  // the screen was not cleared
}

TEST_F(ChoiceList, ChosenNumberGoesIntoTheLineAsTwoHexDigits) {
  start();
  std::string table = std::string(":") + run_of(14) + "*";
  paint_choice_list(table, 1);
  std::memcpy(p.param_line, "S1,00,00\r", 9);
  line_state = LINE_OK;
  // Position 4 is the low digit, so 10 is written as "0A" to indexes 3 and 4.
  EXPECT_TRUE(choose_by_letter('a', p, 4));
  EXPECT_EQ(selected_number, 10);
  EXPECT_EQ(std::string(p.param_line, 9), "S1,0A,00\r");
  EXPECT_EQ(line_state, LINE_OK);
  EXPECT_EQ(screen().bells(), 0);

  // 'E' is the first letter past the 14 entries; the refusal must leave the number written before
  // in the line.
  EXPECT_FALSE(choose_by_letter('E', p, 7));
  EXPECT_EQ(std::string(p.param_line, 9), "S1,0A,00\r");
  EXPECT_EQ(line_state, LINE_FAULT);
  EXPECT_EQ(screen().bells(), 1);
}

TEST(ListRuns, GroupsAndManufacturerRunsAreFoundEntryByEntry) {
  // Group 0: manufacturers A (2 types, one with ':' and ',' inside its name), B (none), C (1);
  // group 1: D (1); no group 2.
  std::string types = std::string(":") + name("A-1:x") + name("A-2,y") + "," + "," + name("C-1") + ":" +
                      name("D-1") + "*";
  EXPECT_EQ(group_run(types, 0), 1);
  // Group 1 starts behind its own ':': one opening mark, A's two names, two commas, C's name and
  // the ':' make 52.
  EXPECT_EQ(group_run(types, 1), 1 + 32 + 2 + 16 + 1);
  // A group that is not there gives the table's size, a start at which the painter finds no entry
  // that fits.
  EXPECT_EQ(group_run(types, 2), static_cast<int>(types.size()));
  EXPECT_EQ(type_run(types, 0, 0), 1);
  // B's run starts at 34, directly on the comma that opens C, so the painter would stop at once.
  EXPECT_EQ(types[type_run(types, 0, 1)], ',');  // B has no types: an empty run
  EXPECT_EQ(types.substr(type_run(types, 0, 2), 3), "C-1");
  EXPECT_EQ(types.substr(type_run(types, 1, 0), 3), "D-1");
  // More manufacturers than the group has never reach into the next group.
  EXPECT_EQ(type_run(types, 0, 3), static_cast<int>(types.size()));
  EXPECT_EQ(type_run(types, 2, 0), static_cast<int>(types.size()));
  EXPECT_EQ(group_of_digit('1'), 1);
  EXPECT_EQ(group_of_digit('2'), 2);
  EXPECT_EQ(group_of_digit('0'), 0);
  // A digit that names no group falls back to group 0.
  EXPECT_EQ(group_of_digit('7'), 0);
}

}  // namespace
}  // namespace talveros
