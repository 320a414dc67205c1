/*
 * Defines the remote-control menu and the result state that stands in for it after a chip
 * function. For both, an enter step talks to the FENK first and a show step then paints, so a
 * broken link is known before anything is drawn. The shared remote_notice carries the outcome
 * between menus: negative values choose a message, 2 and 3 ask for a checksum, and each painter
 * sets it back to 0 so that it shows once.
 */
#include "remote/remote_menu.h"

#include "model/app_state.h"
#include "remote/remote_session.h"
#include "remote/status_query.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/screen.h"

namespace talveros {

// The count leaves out the title at index 0: 14 strings, 13 menu lines. A new line needs both a
// string and a higher count.
const MenuScreen REMOTE_MENU_SCREEN = {
    13,
    {"Remote-Control ",
     "ESC = Hauptmenue",
     "  1 = Typwahl aus gesamter Schaltkreisliste",
     "  2 = Typwahl aus Anwenderliste",
     "  3 = Definieren Anwenderliste",
     "  4 = Copy (Schaltkreis-Daten in den RAM-Puffer laden und vergleichen)",
     "  5 = Blank (Ueberpruefung ob Schaltkreis geloescht)",
     "  6 = Verify (Schaltkreis-Daten mit RAM-Daten vergleichen)",
     "  7 = Erase (Schaltkreis loeschen)",
     "  8 = Programmieren (Illegal-Bit-Test -> Programmieren -> Verify)",
     "  9 = Fill (RAM-Puffer mit Blank-Daten fuellen)",
     "  A = Add-Sum (Additive Pruefsumme anzeigen)",
     "  B = Crc-Sum (Zyklische Pruefsumme anzeigen)",
     "  C = Parameter aendern (Einstecktest,autom. Identifik.,Vcc-Grenzwert)"}};

namespace {

// Values without a text, such as 0 or the checksum requests 2 and 3, give an empty string, which
// the caller takes as nothing to show.
const char* notice_text(int notice) {
  switch (notice) {
    case -1: return "Automatische Schaltkreisauswahl ausgefuehrt !";
    case -2: return "Schaltkreisauswahl ausgefuehrt !";
    case -3: return "Schaltkreis-Typ in Anwenderliste gespeichert !";
    case -4: return "Keine Schaltkreis-Anwenderliste definiert !";
    default: return "";
  }
}

bool load_lists_and_status(ParamBlock& p) {
  line_state = LINE_OK;
  if (remote_lists_pending()) show_message("Bitte warten ... (Remote-Control Initialisierung)");
  return enter_remote_control(p);
}

// Clears the notice only here, after entering: enter_remote_control still needs to see -3 to read
// the user list again.
void paint_status_and_notice(ParamBlock& p) {
  paint_chip_status_labels(p);
  paint_chip_status(p);
  const char* notice = notice_text(remote_notice);
  if (*notice) show_message(notice);
  remote_notice = 0;
}

constexpr MenuKey REMOTE_MENU_KEYS[] = {
    {.key = '1', .leads_to = MENU_TYPE_ALL}, {.key = '2', .leads_to = MENU_TYPE_USER},
    {.key = '3', .leads_to = MENU_USERLIST_DEF}, {.key = '4', .leads_to = MENU_COPY},
    {.key = '5', .leads_to = MENU_BLANK}, {.key = '6', .leads_to = MENU_VERIFY},
    {.key = '7', .leads_to = MENU_ERASE}, {.key = '8', .leads_to = MENU_PROGRAM},
    {.key = '9', .leads_to = MENU_FILL}, {.key = 'A', .leads_to = MENU_ADDSUM},
    {.key = 'B', .leads_to = MENU_CRCSUM}, {.key = 'C', .leads_to = MENU_DEVICE_PARAMS},
};

// Only a checksum needs a read from the FENK; with any other notice this succeeds without traffic.
bool fetch_result(ParamBlock& p) {
  show_message("Bitte warten ...");
  line_state = LINE_OK;
  if (remote_notice == 2 || remote_notice == 3) fetch_checksum(p);
  return line_state != LINE_BREAK;
}

// The remote-control menu as it stood, over what the function menu left, and the result on the
// message line. The remote-control menu is then current without asking the FENK again.
void paint_result(ParamBlock& p) {
  clear_menu_area();
  goto_xy(42, 20);
  // Puts back the double line of the frame at column 42 of row 20, where a function's box may have
  // broken it.
  console().put_char(0xCD);
  goto_xy(38, 23);
  // Blanks columns 38 to 77 only, so the chip type and address range at the left of rows 23 and 24
  // stay as painted.
  console().put(std::string(40, ' '));
  goto_xy(38, 24);
  console().put(std::string(40, ' '));
  paint_menu_over(REMOTE_MENU_SCREEN);
  if (remote_notice == 2 || remote_notice == 3) show_checksum(p);
  else if (remote_notice == -1) show_message("Funktion ausgefuehrt ! ");
  // With both variables on MENU_REMOTE, the next key is handled by the remote-control menu's own
  // table: '4' goes straight to Copy.
  current_menu = MENU_REMOTE;
  next_menu = MENU_REMOTE;
  remote_notice = 0;
}

void to_remote_menu(KeyCode, ParamBlock&) { next_menu = MENU_REMOTE; }

constexpr MenuKey RESULT_KEYS[] = {{.key = KEY_ESC, .leads_to = MENU_REMOTE}};

}  // namespace

const Menu remote_menu = {
    .id = MENU_REMOTE,
    .screen = &REMOTE_MENU_SCREEN,
    .help = {MENU_REMOTE, 39},
    .enter = load_lists_and_status,
    .show = paint_status_and_notice,
    .keys = REMOTE_MENU_KEYS,
    .painting_notice = "Bitte warten ...",
    .key_cursor = KeyCursor::UNTOUCHED,
    .clears_message_on_key = false,
};

// No screen of its own: it stands for the remote-control menu after a function, and its display
// hands the keys to that menu.
const Menu sum_result_menu = {
    .id = MENU_SUM_RESULT,
    .parent = MENU_REMOTE,
    .enter = fetch_result,
    .show = paint_result,
    .keys = RESULT_KEYS,
    .other_keys = to_remote_menu,
    .key_cursor = KeyCursor::UNTOUCHED,
    .clears_message_on_key = false,
};

}  // namespace talveros
