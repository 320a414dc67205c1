/*
 * Describes the main menu as data: its text, its help pages and its keys. The digits and A only
 * name the menu they lead to; ESC runs a confirmation that can set quit_requested, on which the
 * main loop ends.
 */
#include "frame/main_menu.h"

#include "model/app_state.h"
#include "screen/menu.h"
#include "screen/screen.h"

namespace talveros {
namespace {

// The number counts the lines below the title, from ESC to A, and has to change with them.
const MenuScreen MAIN_MENU_SCREEN = {
    11,
    {"HAUPTMENUE",
     "ESC = Programm beenden",
     "  1 = Remote-Control VANDO FENK",
     "  2 = Intel-Hex-Datei lesen/schreiben",
     "  3 = Hex-Datei Motorola S-Format lesen/schreiben",
     "  4 = Binaerdatei lesen/schreiben",
     "  5 = Puffer loeschen",
     "  6 = Puffer editieren",
     "  7 = Puffer-Bitmanipulation",
     "  8 = Parameter aendern",
     "  9 = Puffer senden/empfangen, (PC <--> FENK (Port2))",
     "  A = Drucken"}};

// Reads the answer itself, so the key does not go through the menu's key table. Anything but J or
// j, a second ESC included, means no.
void confirm_quit(ParamBlock& p) {
  show_message("Wollen Sie das Programm beenden (J/N) ?");
  KeyCode key = read_key();
  if (key == 'J' || key == 'j') {
    quit_requested = -1;
  } else {
    display_menu(main_menu, p);
  }
  show_message("");
}

void paint_status(ParamBlock& p) { paint_buffer_status(p); }

// Only the capital A is listed, yet 'a' opens the same menu (see main_menu_test.cc), so the case
// is handled outside this table.
constexpr MenuKey MAIN_MENU_KEYS[] = {
    {.key = '1', .leads_to = MENU_REMOTE},   {.key = '2', .leads_to = MENU_INTEL},
    {.key = '3', .leads_to = MENU_SREC},     {.key = '4', .leads_to = MENU_BINARY},
    {.key = '5', .leads_to = MENU_CLEAR},    {.key = '6', .leads_to = MENU_EDIT},
    {.key = '7', .leads_to = MENU_BITOPS},   {.key = '8', .leads_to = MENU_PARAMS},
    {.key = '9', .leads_to = MENU_TRANSFER}, {.key = 'A', .leads_to = MENU_PRINT},
    {.key = KEY_ESC, .action = confirm_quit},
};

}  // namespace

// Serves MENU_START as well as MENU_MAIN in the menu table.
const Menu main_menu = {
    .id = MENU_MAIN,
    .screen = &MAIN_MENU_SCREEN,
    .help = {1, 31, 32},
    .show = paint_status,
    .keys = MAIN_MENU_KEYS,
    // Start-up has cleared the message line; a break of the connection is reported over it.
    .keeps_message = true,
};

}  // namespace talveros
