#include "screen/menu.h"

#include <gtest/gtest.h>

#include <string>

#include "model/app_state.h"
#include "screen/help_pages.h"
#include "screen/screen.h"
#include "testing/screen_fixture.h"

namespace talveros {
namespace {

namespace keys = testing::keys;

// What the actions of the probe menu saw when they ran.
struct Seen {
  int actions = 0;
  int16_t next_menu_in_action = -1;
  bool cursor_visible_in_action = true;
  std::string message_in_action;
  int refreshes = 0;
  int shows = 0;
  KeyCode other_key = 0;
};
Seen seen;
testing::FakeTerminal* terminal = nullptr;

void record(ParamBlock&) {
  ++seen.actions;
  seen.next_menu_in_action = next_menu;
  console().flush();
  seen.cursor_visible_in_action = terminal->screen().cursor_visible();
  std::string message = terminal->screen().text(MESSAGE_ROW, 3, 76);
  seen.message_in_action = message.substr(0, message.find_last_not_of(' ') + 1);
}
void break_link(ParamBlock& p) {
  record(p);
  line_state = LINE_BREAK;
}
void refresh(ParamBlock&) { ++seen.refreshes; }
void show(ParamBlock&) {
  ++seen.shows;
  goto_xy(3, 10);
  console().put("shown");
}
void other(KeyCode key, ParamBlock&) { seen.other_key = key; }
void show_and_break(ParamBlock& p) {
  show(p);
  line_state = LINE_BREAK;
}

// The step before the screen: how often it ran, and what it answers.
int entered = 0;
bool enter_ok(ParamBlock&) {
  ++entered;
  return true;
}
bool enter_fails(ParamBlock&) {
  ++entered;
  return false;
}
bool enter_fails_elsewhere(ParamBlock&) {
  ++entered;
  next_menu = MENU_REMOTE;
  return false;
}
int before_key_runs = 0;
int actions_before_key = -1;  // the actions that had run when it ran last
void count_before_key(ParamBlock&) {
  ++before_key_runs;
  actions_before_key = seen.actions;
}

const MenuScreen PROBE_SCREEN = {2, {"Probe", "ESC = Hauptmenue", "  1 = Eins"}};
constexpr MenuKey PROBE_KEYS[] = {
    {.key = '1', .action = record},
    {.key = 'B', .action = record},
    {.key = '2', .action = record, .leads_to = MENU_EDIT},
    {.key = '3', .action = break_link},
};
constexpr int HELP_FIRST = 3, HELP_SECOND = 4;
const Menu probe = {
    .id = MENU_CLEAR,
    .screen = &PROBE_SCREEN,
    .help = {HELP_FIRST, HELP_SECOND},
    .parent = MENU_REMOTE,
    .show = show,
    .refresh = refresh,
    .keys = PROBE_KEYS,
};

class MenuDriver : public testing::ScreenTest {
 protected:
  MenuDriver() {
    terminal = &term();
    seen = {};
    start();
    p.beep_on = 1;
  }
  // The menu painted and a message standing; next_menu holds another id, which the key handler
  // must not take over.
  void before_key(const Menu& menu) {
    display_menu(menu, p);
    show_message("alt");
    next_menu = MENU_START;
    line_state = LINE_OK;
    seen = {};
    term().take_output();
  }
  bool prompt_painted(const std::string& out) { return out.find("Auswahl:") != std::string::npos; }
};

TEST_F(MenuDriver, EachKeyRunsItsActionAndStaysOrLeaves) {
  const struct {
    KeyCode key;
    int actions;
    int16_t next;
    bool stays;  // refreshed and prompted
    int bells;
  } cases[] = {
      {'1', 1, MENU_CLEAR, true, 0},
      {'b', 1, MENU_CLEAR, true, 0},  // a letter in either case
      {'B', 1, MENU_CLEAR, true, 0},
      {'2', 1, MENU_EDIT, false, 0},
      {'3', 1, MENU_MAIN, false, 0},  // the connection broke: to the main menu, nothing painted
      {KEY_ESC, 0, MENU_REMOTE, false, 0},
      {'x', 0, MENU_CLEAR, true, 1},
      {KEY_F5, 0, MENU_CLEAR, true, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.key);
    before_key(probe);
    int bells = screen().bells();
    menu_key(probe, c.key, p);
    std::string out = term().take_output();
    EXPECT_EQ(seen.actions, c.actions);
    if (c.actions) {
      EXPECT_EQ(seen.next_menu_in_action, MENU_CLEAR);
      EXPECT_FALSE(seen.cursor_visible_in_action);
      EXPECT_EQ(seen.message_in_action, "");
    }
    EXPECT_EQ(next_menu, c.next);
    EXPECT_EQ(seen.refreshes, c.stays ? 1 : 0);
    EXPECT_EQ(prompt_painted(out), c.stays);
    EXPECT_EQ(screen().bells() - bells, c.bells);
    EXPECT_EQ(message(), "");
  }
}

TEST_F(MenuDriver, QuestionMarkShowsTheHelpPagesInTurnAndRepaintsTheMenu) {
  const std::string first = help_pages[HELP_FIRST].lines[1];
  const std::string second = help_pages[HELP_SECOND].lines[1];
  const struct {
    const char* after_first_page;
    bool second_shown;
  } cases[] = {{" ", true}, {"q", false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.after_first_page);
    before_key(probe);
    term().press(c.after_first_page);
    if (c.second_shown) term().press("q");
    menu_key(probe, '?', p);
    std::string out = term().take_output();
    EXPECT_NE(out.find(first), std::string::npos);
    EXPECT_EQ(out.find(second) != std::string::npos, c.second_shown);
    EXPECT_EQ(term().keys_left(), 0u);
    EXPECT_EQ(screen().text(2, 3, 5), "Probe");
    EXPECT_EQ(screen().text(5, 3, 10), "  1 = Eins");
    EXPECT_EQ(next_menu, MENU_CLEAR);
    EXPECT_EQ(seen.refreshes, 1);
  }
}

// A menu may give ESC and '?' its own meaning, take the keys that are not listed, and keep the
// message line and the line state from before the key.
TEST_F(MenuDriver, WhatAMenuChoosesDifferently) {
  static constexpr MenuKey own_escape[] = {{.key = KEY_ESC, .action = record}, {.key = '?', .action = record}};
  static const Menu own = {.id = MENU_PRINT,
                           .screen = &PROBE_SCREEN,
                           .help = {HELP_FIRST},
                           .keys = own_escape,
                           .other_keys = other,
                           .key_cursor = KeyCursor::UNTOUCHED,
                           .clears_message_on_key = false,
                           .resets_line_state = false};
  before_key(own);
  line_state = LINE_FAULT;
  menu_key(own, KEY_ESC, p);
  EXPECT_EQ(seen.actions, 1);
  EXPECT_TRUE(seen.cursor_visible_in_action);
  EXPECT_EQ(seen.message_in_action, "alt");
  EXPECT_EQ(next_menu, MENU_PRINT);
  EXPECT_EQ(line_state, LINE_FAULT);

  menu_key(own, '?', p);
  EXPECT_EQ(seen.actions, 2);
  EXPECT_EQ(term().take_output().find(help_pages[HELP_FIRST].lines[1]), std::string::npos);

  menu_key(own, 'z', p);
  EXPECT_EQ(seen.other_key, 'z');
  EXPECT_EQ(screen().bells(), 0);
  EXPECT_EQ(message(), "alt");
}

// Where the message line is not cleared before every key, ESC still leaves with an empty one; a
// menu without help pages takes '?' as a key without a meaning.
TEST_F(MenuDriver, EscapeClearsTheMessageAndQuestionMarkWithoutHelpBeeps) {
  static const Menu plain = {.id = MENU_BINARY, .screen = &PROBE_SCREEN, .clears_message_on_key = false};
  before_key(plain);
  menu_key(plain, '?', p);
  EXPECT_EQ(screen().bells(), 1);
  EXPECT_EQ(message(), "alt");
  menu_key(plain, KEY_ESC, p);
  EXPECT_EQ(next_menu, MENU_MAIN);
  EXPECT_EQ(message(), "");
}

TEST_F(MenuDriver, ResetsTheLineStateBeforeTheKeyWhenAsked) {
  static const Menu remote = {
      .id = MENU_REMOTE, .screen = &PROBE_SCREEN, .keys = PROBE_KEYS, .resets_line_state = true};
  before_key(remote);
  line_state = LINE_FAULT;
  menu_key(remote, '1', p);
  EXPECT_EQ(line_state, LINE_OK);
  EXPECT_EQ(next_menu, MENU_REMOTE);
}

TEST_F(MenuDriver, DisplayPaintsScreenValuesAndPrompt) {
  const struct {
    const char* name;
    Menu menu;
    const char* message_after;
  } cases[] = {
      {"plain", {.id = MENU_CLEAR, .screen = &PROBE_SCREEN, .show = show}, ""},
      {"keeps the message", {.id = MENU_MAIN, .screen = &PROBE_SCREEN, .show = show, .keeps_message = true}, "alt"},
      {"notice while painting",
       {.id = MENU_INTEL, .screen = &PROBE_SCREEN, .show = show, .painting_notice = "Bitte warten ..."},
       ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    show_message("alt");
    seen = {};
    term().take_output();
    display_menu(c.menu, p);
    std::string out = term().take_output();
    EXPECT_EQ(screen().text(2, 3, 5), "Probe");
    EXPECT_EQ(screen().text(10, 3, 5), "shown");
    EXPECT_EQ(seen.shows, 1);
    EXPECT_EQ(message(), c.message_after);
    EXPECT_EQ(screen().text(19, 3, 8), "Auswahl:");
    EXPECT_TRUE(screen().cursor_visible());
    size_t notice = out.find("Bitte warten ...");
    EXPECT_EQ(notice != std::string::npos, c.menu.painting_notice != nullptr);
    if (notice != std::string::npos) {
      EXPECT_LT(notice, out.find("Probe"));
    }
  }
}

// The step before the screen may keep the menu from being shown: the main menu follows, or the
// menu the step chose; the cursor is shown again. A display whose values broke the connection
// ends without its prompt and leads to the main menu.
TEST_F(MenuDriver, DisplayStepsThatFailAndValuesThatBreakTheLink) {
  const struct {
    const char* name;
    MenuStep enter;
    MenuPainter show;
    bool painted;
    bool prompted;
    int16_t next;
  } cases[] = {
      {"step succeeds", enter_ok, show, true, true, MENU_CLEAR},
      {"step fails", enter_fails, show, false, false, MENU_MAIN},
      {"step chose another menu", enter_fails_elsewhere, show, false, false, MENU_REMOTE},
      {"values break the link", enter_ok, show_and_break, true, false, MENU_MAIN},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Menu menu = {.id = MENU_CLEAR,
                       .screen = &PROBE_SCREEN,
                       .enter = c.enter,
                       .show = c.show,
                       .painting_notice = "Bitte warten ..."};
    clear_menu_area();
    clear_row(PROMPT_ROW);
    entered = 0;
    seen = {};
    next_menu = MENU_CLEAR;
    line_state = LINE_OK;
    display_menu(menu, p);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(seen.shows, c.painted ? 1 : 0);
    EXPECT_EQ(screen().text(2, 3, 5) == "Probe", c.painted);
    EXPECT_EQ(screen().text(19, 3, 8) == "Auswahl:", c.prompted);
    EXPECT_EQ(next_menu, c.next);
    if (!c.painted) {
      EXPECT_TRUE(screen().cursor_visible());
      EXPECT_EQ(message(), "Bitte warten ...");
    }
  }
}

// A menu whose lists come from the FENK runs its whole display again after the help pages; one
// that needs its state set for every key gets it before the action, and may show the cursor.
TEST_F(MenuDriver, HelpThatRedisplaysAndWhatRunsBeforeEveryKey) {
  static const Menu lists = {.id = MENU_TYPE,
                             .screen = &PROBE_SCREEN,
                             .help = {HELP_FIRST},
                             .enter = enter_ok,
                             .show = show,
                             .keys = PROBE_KEYS,
                             .before_key = count_before_key,
                             .key_cursor = KeyCursor::SHOWN,
                             .help_redisplays = true};
  before_key(lists);
  entered = 0;
  before_key_runs = 0;
  hide_cursor();
  menu_key(lists, '1', p);
  EXPECT_EQ(before_key_runs, 1);
  EXPECT_EQ(actions_before_key, 0);
  EXPECT_EQ(seen.actions, 1);
  EXPECT_TRUE(seen.cursor_visible_in_action);

  term().take_output();
  term().press("q");
  menu_key(lists, '?', p);
  std::string out = term().take_output();
  EXPECT_NE(out.find(help_pages[HELP_FIRST].lines[1]), std::string::npos);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(seen.shows, 1);
  EXPECT_EQ(screen().text(10, 3, 5), "shown");
  EXPECT_EQ(next_menu, MENU_TYPE);
  EXPECT_EQ(before_key_runs, 2);
  // The display's prompt ends the key: no second one after it.
  EXPECT_EQ(out.find("Auswahl:"), out.rfind("Auswahl:"));
}

// The editor paints no prompt, neither on display nor after a key.
TEST_F(MenuDriver, AMenuWithoutPromptLeavesTheCursorWhereItIs) {
  static const Menu no_prompt = {.id = MENU_EDIT, .screen = &PROBE_SCREEN, .keys = PROBE_KEYS, .prompt = false};
  clear_menu_area();
  display_menu(no_prompt, p);
  menu_key(no_prompt, '1', p);
  EXPECT_EQ(screen().text(19, 3, 8), "        ");
  EXPECT_FALSE(screen().cursor_visible());
}

}  // namespace
}  // namespace talveros
