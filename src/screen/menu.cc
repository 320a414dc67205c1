#include "screen/menu.h"

#include <span>

#include "model/app_state.h"
#include "screen/help_pages.h"
#include "screen/screen.h"

namespace talveros {
namespace {

KeyCode upper_letter(KeyCode key) { return key >= 'a' && key <= 'z' ? static_cast<KeyCode>(key - 0x20) : key; }

const MenuKey* find_key(const Menu& menu, KeyCode key) {
  for (const MenuKey& k : menu.keys) {
    if (upper_letter(k.key) == upper_letter(key)) return &k;
  }
  return nullptr;
}

bool has_help(const Menu& menu) { return menu.help[0] != 0; }

}  // namespace

void ignore_key(KeyCode, ParamBlock&) {}

void display_menu(const Menu& menu, ParamBlock& p) {
  if (menu.painting_notice) {
    hide_cursor();
    show_message(menu.painting_notice);
  }
  if (menu.enter && !menu.enter(p)) {
    if (next_menu == menu.id) next_menu = MENU_MAIN;
    show_cursor();
    console().flush();
    return;
  }
  if (menu.screen) paint_menu(*menu.screen);
  if (!menu.keeps_message) show_message("");
  if (menu.show) menu.show(p);
  // What the display fetched is on the screen: keys typed from now on count.
  console().end_busy();
  // A display that lost the connection while it talked to the FENK ends there and leads to the
  // main menu, where the loop reports it; the main menu itself paints on, as the report stands
  // over it.
  if (line_state == LINE_BREAK && menu.id != MENU_MAIN) {
    next_menu = MENU_MAIN;
    console().flush();
    return;
  }
  if (menu.prompt) paint_prompt();
}

void show_menu_help(const Menu& menu, const ParamBlock& p) {
  size_t count = 1;
  while (count < menu.help.size() && menu.help[count] != 0) ++count;
  show_help_sequence(std::span(menu.help).first(count), p);
}

void menu_key(const Menu& menu, KeyCode key, ParamBlock& p) {
  if (menu.before_key) menu.before_key(p);
  if (menu.key_cursor == KeyCursor::HIDDEN) hide_cursor();
  if (menu.key_cursor == KeyCursor::SHOWN) show_cursor();
  if (menu.clears_message_on_key) show_message("");
  next_menu = menu.id;
  if (menu.resets_line_state) line_state = LINE_OK;

  if (const MenuKey* k = find_key(menu, key)) {
    if (k->action) k->action(p);
    // Its result is on the screen: keys typed while the menu paints itself again count.
    console().end_busy();
    if (k->leads_to >= 0) next_menu = k->leads_to;
  } else if (key == KEY_ESC) {
    if (!menu.clears_message_on_key) show_message("");
    next_menu = menu.parent;
  } else if (key == '?' && has_help(menu)) {
    show_menu_help(menu, p);
    if (menu.help_redisplays) {
      show_cursor();
      display_menu(menu, p);  // it ends with the prompt, or leads elsewhere
      console().flush();
      return;
    }
    if (menu.screen) paint_menu(*menu.screen);
  } else if (menu.other_keys) {
    menu.other_keys(key, p);
  } else {
    beep(p);
  }

  // The main loop reports a broken connection once the main menu stands.
  if (line_state == LINE_BREAK) next_menu = MENU_MAIN;
  // A menu that is left paints no more: the next one paints the screen.
  if (next_menu == menu.id) {
    if (menu.refresh) menu.refresh(p);
    if (menu.prompt) paint_prompt();
  }
  console().flush();
}

}  // namespace talveros
