// A menu described once: its id, screen, help pages, the painters of its values and the actions of
// its keys. One driver carries what every menu does around a key (the cursor, next_menu, the
// message line, ESC, '?', the beep for a key without a meaning, the way to the main menu when the
// connection broke, the prompt) and serves as the menu's display and key handler in the two
// handler tables of the main loop.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "io/key_codes.h"
#include "model/param_block.h"
#include "screen/menu_ids.h"
#include "screen/menu_screen.h"

namespace talveros {

using MenuAction = void (*)(ParamBlock&);
using MenuPainter = void (*)(ParamBlock&);
using MenuStep = bool (*)(ParamBlock&);
using OtherKeyAction = void (*)(KeyCode, ParamBlock&);

// What one key does. The action runs with next_menu already set to the menu's own id and changes
// menus by writing next_menu; a key that only leads to another menu names it in leads_to.
struct MenuKey {
  KeyCode key;  // a letter stands for both its upper- and its lower-case form
  MenuAction action = nullptr;
  int16_t leads_to = -1;  // the menu requested after the action; -1: the action decides
};

// The cursor while a key is handled.
enum class KeyCursor : uint8_t {
  HIDDEN,     // hidden before the key acts, shown again by the prompt
  SHOWN,      // shown before the key acts (the function menus take addresses in place)
  UNTOUCHED,  // left as it is (the editor keeps it hidden all the time)
};

struct Menu {
  int16_t id = MENU_MAIN;
  const MenuScreen* screen = nullptr;
  // The help pages shown in turn on '?' while the space bar is pressed; 0 ends the list. A menu
  // without help pages treats '?' as any other key.
  std::array<int16_t, 4> help{};
  int16_t parent = MENU_MAIN;  // where ESC leads
  // Runs after the painting notice, before the screen: the exchanges with the FENK the menu is
  // painted from. False: the menu is not shown, the cursor is shown again, and the main menu
  // follows unless the step asked for another menu in next_menu.
  MenuStep enter = nullptr;
  // Painted on display after the screen: the values and the status field.
  MenuPainter show = nullptr;
  // Painted after every key that stays in the menu, before the prompt: what keys may change.
  MenuPainter refresh = nullptr;
  // Looked at before ESC and '?', so a menu may give either its own meaning.
  std::span<const MenuKey> keys{};
  // A key that is not in the list (nor ESC or '?'); null: it sounds the beep.
  OtherKeyAction other_keys = nullptr;
  // Runs first for every key: what holds while the menu is open and a key may have changed.
  MenuAction before_key = nullptr;
  // Shown, with the cursor hidden, while the screen is painted (the display takes a moment).
  const char* painting_notice = nullptr;
  KeyCursor key_cursor = KeyCursor::HIDDEN;
  // The message line is cleared before every key acts (ESC clears it when this is off).
  bool clears_message_on_key = true;
  // The display leaves the message line as it stands.
  bool keeps_message = false;
  // The serial verdict of an earlier key does not count for this one.
  bool resets_line_state = false;
  // After the help pages the whole display runs again, as on entry (its lists and values come
  // from the FENK), instead of the screen alone.
  bool help_redisplays = false;
  // The selection prompt ends the display and every key (the editor has none).
  bool prompt = true;
};

// A key that means nothing in a menu and does not sound the beep either.
void ignore_key(KeyCode key, ParamBlock& p);

// The display handler: the screen, the message line, the menu's values, the prompt.
void display_menu(const Menu& menu, ParamBlock& p);
// The key handler.
void menu_key(const Menu& menu, KeyCode key, ParamBlock& p);
// The menu's help pages, as on '?' (the caller repaints the menu afterwards).
void show_menu_help(const Menu& menu, const ParamBlock& p);

// The two handlers of one menu in the form the handler tables hold.
template <const Menu& M>
void menu_display_handler(ParamBlock& p) {
  display_menu(M, p);
}
template <const Menu& M>
void menu_key_handler(KeyCode key, ParamBlock& p) {
  menu_key(M, key, p);
}

}  // namespace talveros
