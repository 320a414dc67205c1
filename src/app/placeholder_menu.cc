/*
 * Shows the current menu as a bare title and turns a key into the next menu id: both handlers read
 * the global current_menu, and the key handler answers through next_menu.
 */
#include "app/placeholder_menu.h"

#include "app/app_state.h"
#include "app/menu_ids.h"
#include "app/screen.h"

namespace talveros {
namespace {

// Indexed by menu id, so the order must follow the ids; too few entries would leave null pointers
// at the end.
constexpr const char* kTitles[MENU_COUNT] = {
    "HAUPTMENUE",
    "HAUPTMENUE",
    "Drucken",
    "Puffer loeschen",
    "Puffer editieren",
    "Binaerdatei lesen/schreiben",
    "Motorola S-Format lesen/schreiben",
    "Puffer-Bitmanipulationen",
    "Intel-Hex-Datei lesen/schreiben",
    "Parameter aendern",
    "Remote-Control ",
    "Typwahl aus gesamter Schaltkreisliste",
    "Typwahl aus Anwenderliste",
    "Definition Anwenderliste",
    "Copy",
    "Blank",
    "Verify",
    "Erase",
    "Programmieren",
    "Fill",
    "Additive Summe",
    "Zyklische Summe",
    "PC-Puffer senden/empfangen ",
    "Parameter aendern",
    "",
    "",
    "",
    "Hersteller-Auswahl",
    "Typ-Auswahl",
    "Definition Hersteller ",
    "Definition Typ ",
};

}  // namespace

const char* menu_title(int id) { return id >= 0 && id < MENU_COUNT ? kTitles[id] : ""; }

// Depends on the numeric order of the ids: whatever lies above MENU_REMOTE counts as its sub-menu,
// except MENU_TRANSFER.
int parent_menu(int id) { return id > MENU_REMOTE && id != MENU_TRANSFER ? MENU_REMOTE : MENU_MAIN; }

void placeholder_display(ParamBlock&) {
  MenuScreen screen = {0, {menu_title(current_menu)}};
  paint_menu(screen);
  show_message("");
  paint_prompt();
}

void placeholder_key(KeyCode key, ParamBlock& p) {
  next_menu = current_menu;
  if (key == KEY_ESC) {
    show_message("");
    next_menu = static_cast<int16_t>(parent_menu(current_menu));
  } else {
    beep(p);
  }
  paint_prompt();
}

}  // namespace talveros
