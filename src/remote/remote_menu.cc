#include "remote/remote_menu.h"

#include "app/app_state.h"
#include "app/help_pages.h"
#include "app/menu_ids.h"
#include "app/screen.h"
#include "remote/chip_lists.h"
#include "remote/commands.h"
#include "remote/status_query.h"
#include "serial/command_exchange.h"

namespace talveros {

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

// A step of a dialogue runs only while the link is sound; a list reader's end mark counts as sound.
bool link_ok() {
  if (line_state == LINE_END) line_state = LINE_OK;
  return line_state == LINE_OK;
}

void short_command(ParamBlock& p, const char* text) {
  if (!link_ok()) return;
  set_field_text(p.command_line, text);
  exchange_short(p);
}

// "R1,A,0,0", "O", then "X" without a reply: the list output follows at once.
void start_list_output(ParamBlock& p) {
  short_command(p, CMD_ROUTE_LIST_TO_PC);
  short_command(p, CMD_OUTPUT);
  if (!link_ok()) return;
  set_field_text(p.command_line, CMD_EXECUTE);
  send_command(p);
}

bool load_chip_list(ParamBlock& p) {
  show_message("Bitte warten ... (Remote-Control Initialisierung)");
  short_command(p, CMD_LIST_SELECT);
  start_list_output(p);
  if (!link_ok()) return false;
  read_chip_list(p);
  return line_state == LINE_END;
}

bool load_user_list(ParamBlock& p) {
  short_command(p, CMD_USER_LIST);
  start_list_output(p);
  if (!link_ok()) return false;
  read_user_list(p);
  if (line_state != LINE_END) return false;
  short_command(p, CMD_LIST_SELECT);
  return link_ok();
}

const char* notice_text(int notice) {
  switch (notice) {
    case -1: return "Automatische Schaltkreisauswahl ausgefuehrt !";
    case -2: return "Schaltkreisauswahl ausgefuehrt !";
    case -3: return "Schaltkreis-Typ in Anwenderliste gespeichert !";
    case -4: return "Keine Schaltkreis-Anwenderliste definiert !";
    default: return "";
  }
}

void give_up(void) {
  // Anything short of a time-out (a list without its end mark) is reported like one.
  line_state = LINE_BREAK;
  next_menu = MENU_MAIN;
  show_cursor();
}

}  // namespace

void remote_menu_display(ParamBlock& p) {
  hide_cursor();
  show_message("Bitte warten ...");
  line_state = LINE_OK;
  bool first = remote_ready == 0;
  if (first && !load_chip_list(p)) return give_up();
  if ((first || remote_notice == -3) && !load_user_list(p)) return give_up();
  remote_ready = 1;
  if (!link_ok()) return give_up();
  status_query(p, FN_COPY);
  short_command(p, CMD_DEVICE_PARAMS);
  short_command(p, CMD_EXECUTE);
  if (!link_ok()) return give_up();

  clear_menu_area();
  clear_row(23);
  clear_row(24);
  paint_menu_over(REMOTE_MENU_SCREEN);
  paint_chip_status_labels(p);
  paint_chip_status(p);
  show_message("");
  const char* notice = notice_text(remote_notice);
  if (*notice) show_message(notice);
  remote_notice = 0;
  paint_prompt();
}

void remote_menu_key(KeyCode key, ParamBlock& p) {
  next_menu = MENU_REMOTE;
  switch (key) {
    case KEY_ESC:
      show_message("");
      next_menu = MENU_MAIN;
      break;
    case '1': next_menu = MENU_TYPE_ALL; break;
    case '2': next_menu = MENU_TYPE_USER; break;
    case '3': next_menu = MENU_USERLIST_DEF; break;
    case '4': next_menu = MENU_COPY; break;
    case '5': next_menu = MENU_BLANK; break;
    case '6': next_menu = MENU_VERIFY; break;
    case '7': next_menu = MENU_ERASE; break;
    case '8': next_menu = MENU_PROGRAM; break;
    case '9': next_menu = MENU_FILL; break;
    case 'A':
    case 'a': next_menu = MENU_ADDSUM; break;
    case 'B':
    case 'b': next_menu = MENU_CRCSUM; break;
    case 'C':
    case 'c': next_menu = MENU_DEVICE_PARAMS; break;
    case '?':
      show_help_sequence({10, 39}, p);
      paint_menu(REMOTE_MENU_SCREEN);
      break;
    default: beep(p); break;
  }
  paint_prompt();
}

void result_menu_display(ParamBlock& p) {
  show_message("Bitte warten ...");
  line_state = LINE_OK;
  if (remote_notice == 2 || remote_notice == 3) fetch_checksum(p);
  if (line_state == LINE_BREAK) {
    next_menu = MENU_MAIN;
    show_cursor();
    return;
  }
  show_message("");
  clear_menu_area();
  goto_xy(42, 20);
  console().put_char(0xCD);
  goto_xy(38, 23);
  console().put(std::string(40, ' '));
  goto_xy(38, 24);
  console().put(std::string(40, ' '));
  paint_menu_over(REMOTE_MENU_SCREEN);
  if (remote_notice == 2 || remote_notice == 3) show_checksum(p);
  else if (remote_notice == -1) show_message("Funktion ausgefuehrt ! ");
  current_menu = MENU_REMOTE;
  next_menu = MENU_REMOTE;
  remote_notice = 0;
  paint_prompt();
}

void result_menu_key(KeyCode, ParamBlock&) { next_menu = MENU_REMOTE; }

}  // namespace talveros
