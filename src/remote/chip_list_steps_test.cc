/*
 * Runs the help key through four menus, the manufacturer and type steps of both the type selection
 * and the user-list definition. Each case presets the line and the chosen number, enters the menu,
 * opens help and leaves it, then compares menu, title, first entry, commands and line with what
 * they were to be.
 */
#include "remote/chip_list_steps.h"

#include <gtest/gtest.h>

#include <cstring>

#include "remote/choice_list.h"
#include "screen/menu_ids.h"
#include "testing/remote_menu_fixture.h"

namespace talveros {
namespace {

using ChipListSteps = testing::RemoteMenuTest;

// Help in each list step shows that step's own page, then the same list again; the FENK is not
// asked and the line keeps what was chosen so far.
TEST_F(ChipListSteps, HelpShowsTheStepsPageAndPaintsTheListAgain) {
  const struct {
    int menu;
    const char* line;
    const char* help;
    const char* title;
    const char* first_entry;
  } cases[] = {
      {MENU_MANUFACTURER, "S2,00,00\r", "Hersteller-Auswahl: angezeigt", "Hersteller-Auswahl",
       "0 = ATMEL"},
      {MENU_TYPE, "S2,00,00\r", "Typ-Auswahl: angezeigt", "Typ-Auswahl", "0 = AT89C51"},
      {MENU_DEF_MANUFACTURER, "D1,2,00,00\r", "Definition Hersteller: angezeigt",
       "Definition Hersteller", "0 = ATMEL"},
      {MENU_DEF_TYPE, "D1,2,00,00\r", "Definition Typ: angezeigt", "Definition Typ",
       "0 = AT89C51"},
  };
  for (auto& c : cases) {
    std::memcpy(p.param_line, c.line, std::strlen(c.line));
    // The type menus take this as the manufacturer's number, so both list the types of the group's
    // first manufacturer.
    selected_number = 0;
    enter_menu(c.menu);
    // Takes away whatever entering the menu sent, so that the check for no commands further down
    // covers the help round trip alone.
    take_commands();
    term().type("?");
    term().check([&] { EXPECT_TRUE(screen().contains(c.help)) << c.menu; });
    term().type("x");
    resume();
    EXPECT_EQ(current_menu, c.menu);
    EXPECT_FALSE(screen().contains(c.help)) << c.menu;
    EXPECT_EQ(screen().text(2, 3, static_cast<int>(std::strlen(c.title))), c.title) << c.menu;
    EXPECT_EQ(screen().text(6, 5, static_cast<int>(std::strlen(c.first_entry))), c.first_entry)
        << c.menu;
    EXPECT_TRUE(take_commands().empty()) << c.menu;
    EXPECT_EQ(std::string(p.param_line, std::strlen(c.line)), c.line) << c.menu;
  }
}

}  // namespace
}  // namespace talveros
