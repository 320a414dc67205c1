/*
 * Lets the user edit the address ranges of both transfer directions and starts the transfers. The
 * menu picks a handler from TRANSFER_KEYS; an entry handler reads a field, checks the new value
 * and repaints from the ParamBlock, which carries the state between keys. A device address waits
 * in xfer_entry while a parameter line puts it to the FENK, and is taken over only if line_state
 * is LINE_OK afterwards. Keys 1 and 6 check the PC range, run the start exchange and hand over to
 * run_transfer_send or run_transfer_receive.
 */
#include "transfer/transfer_menu.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "model/app_state.h"
#include "screen/console.h"
#include "screen/console_key_watch.h"
#include "screen/input_fields.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/screen.h"
#include "serial/command_exchange.h"
#include "serial/transfer_lines.h"
#include "serial/transfer_receive.h"
#include "serial/transfer_send.h"
#include "transfer/transfer_start.h"

namespace talveros {

// The gaps before "hex" take the digits painted from VALUE_COL on, so a line moved here also needs
// its row changed in paint_values and in its entry handler.
const MenuScreen transfer_screen = {
    13,
    {"PC-Puffer senden/empfangen ",
     "ESC = Hauptmenue",
     "",
     "  1 = Senden (PC -> FENK (Port2))",
     "  2 = Puffer-Startadresse:             hex",
     "  3 = Puffer-Endadresse:               hex",
     "  4 = Puffer-Laenge:                   hex",
     "  5 = FENK-RAM-Startadresse:           hex",
     "",
     "  6 = Empfangen (PC <- FENK (Port2))",
     "  7 = FENK-RAM-Startadresse:           hex",
     "  8 = FENK-RAM-Endadresse:             hex",
     "  9 = FENK-RAM-Laenge:                 hex",
     "  A = Puffer-Startadresse:             hex"}};

namespace {

constexpr int VALUE_COL = 36;
// One past FFFFF, the highest address that five hexadecimal digits can hold.
constexpr int32_t DEVICE_ADDRESS_LIMIT = 0x100000;

// The window of the output line when only a new FENK RAM end or length is checked: the three
// bytes after the CR go out as well (zero bytes, unless a settings file brought others).
constexpr int OUTPUT_LINE_CHECK_LAST = FROM_FENK_CHECK_LAST;

// Five hexadecimal digits of a 32-bit field as it stands (the low 20 bits of a value beyond them
// would hide a settings file's odd value; the field holds at most 8 digits).
// Sums of fields are formed in 64 bits: a settings file may hold any 32-bit values.
int64_t wide(int32_t v) { return v; }
// Both ends belong to the range: 00000 to 000FF gives 00100. The 64-bit result is cut to 32 bits
// through uint32_t, so extreme field values wrap instead of overflowing.
int32_t length_of(int32_t start, int32_t end) {
  return static_cast<int32_t>(static_cast<uint32_t>(wide(end) - start + 1));
}

// Five is only the least width: 7FF shows as 007FF, while -1 passes through uint32_t and shows as
// FFFFFFFF.
void put_value(int col, int row, int32_t value) {
  goto_xy(col, row);
  console().printf("%05lX", static_cast<unsigned long>(static_cast<uint32_t>(value)));
}

// Both lengths are worked out anew from the ends at every paint. A handler that takes a length
// must therefore change the end as well, or the typed length is lost here.
void paint_values(ParamBlock& p) {
  p.xfer_send_len = length_of(p.xfer_send_start, p.xfer_send_end);
  p.xfer_recv_len = length_of(p.xfer_recv_dev_start, p.xfer_recv_dev_end);
  const int32_t values[] = {p.xfer_send_start,     p.xfer_send_end,     p.xfer_send_len,
                            p.xfer_dev_start,      p.xfer_recv_dev_start, p.xfer_recv_dev_end,
                            p.xfer_recv_len,       p.xfer_recv_buf_start};
  // Pairs with values by index; rows 11 and 12 are left out because they hold the blank line and
  // the receive command.
  const int rows[] = {7, 8, 9, 10, 13, 14, 15, 16};
  for (int i = 0; i < 8; ++i) {
    put_value(VALUE_COL, rows[i], values[i]);
    console().flush();
  }
}

void paint_status_labels() {
  goto_xy(3, 23);
  console().put("Senden: Puffer                       Empfangen: FENK-RAM                    ");
  goto_xy(3, 24);
  console().put("        FENK-RAM-Start                          Puffer-Start                ");
}

void paint_status_values(const ParamBlock& p) {
  set_bold();
  // A five-digit start fills columns 18 to 22 and the dash with its blanks 23 to 25, so the end
  // follows at 26; the receive range does the same from column 60.
  put_value(18, 23, p.xfer_send_start);
  console().put(" - ");
  put_value(26, 23, p.xfer_send_end);
  put_value(26, 24, p.xfer_dev_start);
  put_value(60, 23, p.xfer_recv_dev_start);
  console().put(" - ");
  put_value(68, 23, p.xfer_recv_dev_end);
  put_value(68, 24, p.xfer_recv_buf_start);
  set_normal();
  console().flush();
}

void repaint(ParamBlock& p) {
  paint_values(p);
  paint_status_values(p);
}

// The hexadecimal entry field at the value column of row.
std::string enter(int row, const ParamBlock& p) { return edit_hex_field(VALUE_COL, row, p, 5); }
int32_t value_of(const std::string& typed) { return parse_hex(typed.c_str()); }

// Placing digits just typed into a line starts a new exchange: the message line is cleared.
AddressDigits placed(const std::string& typed) {
  show_message("");
  return typed_digits(typed);
}

// Sends the line the caller has just built, from byte 0 up to last, and leaves the verdict in
// line_state for the caller to test. On LINE_FAULT the general refusal text appears first, and the
// caller follows it with the message for its own field.
void send_window(ParamBlock& p, int last) {
  p.param_from = 0;
  p.param_to = static_cast<int16_t>(last);
  send_param_line(p);
  if (line_state == LINE_FAULT) show_message(ADDRESS_REFUSED_TEXT);
}

// The message about a PC address at or beyond the buffer, with the highest buffer address
// inside its parentheses.
void show_beyond_buffer(const ParamBlock& p) {
  show_message("Adress-Eingabe war groesser als max. Pufferadresse (=      H)");
  // The message starts at column 3, which puts its "=" in column 55 and its "H" in 62; five digits
  // from column 57 end just before the "H". They must be painted after the text, which has blanks
  // there.
  put_value(57, MESSAGE_ROW, p.buffer_size - 1);
  console().flush();
}

// The range is checked before anything goes out on the line, since its fields may come from a
// settings file and not from the entry handlers. Only STARTED leads on to the data transfer.
void key_send(ParamBlock& p) {
  if (!send_range_in_buffer(p)) {
    show_message("Sendebereich liegt ausserhalb des PC-Puffers !");
    return;
  }
  switch (start_send_to_fenk(p)) {
    case TransferStart::LINE_REFUSED:
      if (line_state == LINE_FAULT) show_message(ADDRESS_REFUSED_TEXT);
      show_message("FENK-RAM-Startadresse groesser als FENK-RAM-Ausbau ! ");
      return;
    case TransferStart::LINE_BROKEN: return;
    case TransferStart::STARTED: run_transfer_send(p); return;
  }
}

// Corrects the range instead of rejecting the entry. With a buffer of 80000H, typing 90000 sets
// start and end to 7FFFF; typing 200 while the end is FF moves the end to 200. Either way a range
// of one byte remains.
void key_send_start(ParamBlock& p) {
  p.xfer_send_start = value_of(enter(7, p));
  if (p.xfer_send_start >= p.buffer_size) {
    show_beyond_buffer(p);
    p.xfer_send_start = p.buffer_size - 1;
    p.xfer_send_end = p.xfer_send_start;
  } else if (p.xfer_send_start > p.xfer_send_end) {
    show_message("Eingegebene Puffer-Startadresse war groesser als Puffer-Endadresse !");
    p.xfer_send_end = p.xfer_send_start;
  }
  repaint(p);
}

// The start is not moved here: an end below it is raised to the start, and an end past the buffer
// becomes buffer_size - 1.
void key_send_end(ParamBlock& p) {
  p.xfer_send_end = value_of(enter(8, p));
  if (p.xfer_send_end >= p.buffer_size) {
    show_beyond_buffer(p);
    p.xfer_send_end = p.buffer_size - 1;
  } else if (p.xfer_send_start > p.xfer_send_end) {
    show_message("Eingegebene Puffer-Endadresse war kleiner als Puffer-Startadresse !");
    p.xfer_send_end = p.xfer_send_start;
  }
  repaint(p);
}

void key_send_length(ParamBlock& p) {
  int32_t length = value_of(enter(9, p));
  // With inclusive ends a range cannot be empty, so a length of 0 counts as one byte.
  if (length == 0) length = 1;
  p.xfer_send_len = length;
  int64_t end = wide(p.xfer_send_start) + length - 1;
  p.xfer_send_end = static_cast<int32_t>(end);
  // Tests the 64-bit end, because a start of 7FFFFFFF with length 2 would turn negative in 32 bits
  // and pass. With a buffer of 80000H, start 7FF00 and length 200 give the end 800FF, which is cut
  // to 7FFFF and the length to 100.
  if (end >= p.buffer_size) {
    p.xfer_send_len = static_cast<int32_t>(wide(p.buffer_size) - p.xfer_send_start);
    p.xfer_send_end = p.buffer_size - 1;
    show_message("Puffer-Laenge zu gross ... (Begrenzung auf max. Puffergroesse) !");
  }
  repaint(p);
}

void key_device_start(ParamBlock& p) {
  // Clears an earlier result, so that the test after send_window does not take an old fault for
  // the verdict on this address.
  line_state = LINE_OK;
  std::string typed = enter(10, p);
  p.xfer_entry = value_of(typed);
  build_input_line(p, placed(typed));
  send_window(p, INPUT_LINE_LAST);
  if (line_state == LINE_OK) {
    p.xfer_dev_start = p.xfer_entry;
    paint_status_values(p);
  } else {
    show_message("Eingegebene FENK-RAM-Startadr. war groesser als FENK-RAM-Ausbau !");
  }
  // Runs on both paths: after a refusal the unchanged start replaces the digits typed into the
  // field.
  paint_values(p);
}

void key_receive(ParamBlock& p) {
  if (!receive_range_in_buffer(p)) {
    show_message("Empfangsbereich liegt ausserhalb des PC-Puffers !");
    return;
  }
  switch (start_receive_from_fenk(p)) {
    case TransferStart::LINE_REFUSED:
      if (line_state == LINE_FAULT) show_message(ADDRESS_REFUSED_TEXT);
      show_message("FENK-RAM-Adresse(n) groesser als FENK-RAM-Ausbau ! ");
      return;
    case TransferStart::LINE_BROKEN: return;
    case TransferStart::STARTED: run_transfer_receive(p); return;
  }
}

// The entry has to pass the FENK's check and then the buffer check before it is stored. A lower
// start lengthens the range: with a buffer of 80000H, buffer start 70000 and device end 1FFFF, a
// start of 0 would reach 8FFFF and is turned down. A start above the end is kept and takes the end
// with it.
void key_receive_start(ParamBlock& p) {
  std::string typed = enter(13, p);
  p.xfer_entry = value_of(typed);
  build_output_line(p, placed(typed), address_digits(p.xfer_recv_dev_end), address_digits(p.xfer_recv_buf_start));
  send_window(p, OUTPUT_LINE_LAST);
  if (line_state != LINE_OK) {
    show_message("Eingegebene FENK-RAM-Startadr. war groesser als RAM-Ausbau !");
  } else if (wide(p.xfer_recv_buf_start) + p.xfer_recv_dev_end - p.xfer_entry >= p.buffer_size) {
    show_message("Eingegebene FENK-RAM-Startadr. zu klein; fuehrt zu Puffer-Ueberlauf !");
  } else {
    p.xfer_recv_dev_start = p.xfer_entry;
    if (p.xfer_recv_dev_start > p.xfer_recv_dev_end) {
      show_message("Eingegebene FENK-RAM-Startadr. war groesser als FENK-RAM-Endadr. !");
      p.xfer_recv_dev_end = p.xfer_recv_dev_start;
    }
  }
  repaint(p);
}

// Works like key_receive_start, but an end below the start pulls the start down to it. With a
// buffer of 80000H, buffer start 7FF00 and device start 0, the end FF just fits, while 100 would
// reach 80000 and is turned down.
void key_receive_end(ParamBlock& p) {
  std::string typed = enter(14, p);
  p.xfer_entry = value_of(typed);
  build_output_line(p, address_digits(p.xfer_recv_dev_start), placed(typed), address_digits(p.xfer_recv_buf_start));
  send_window(p, OUTPUT_LINE_CHECK_LAST);
  if (line_state != LINE_OK) {
    show_message("Eingegebene FENK-RAM-Endadr. war groesser als RAM-Ausbau !");
  } else if (wide(p.xfer_recv_buf_start) + p.xfer_entry - p.xfer_recv_dev_start >= p.buffer_size) {
    show_message("Eingegebene FENK-RAM-Endadr. zu gross; fuehrt zu Puffer-Ueberlauf !");
  } else {
    p.xfer_recv_dev_end = p.xfer_entry;
    if (p.xfer_recv_dev_start > p.xfer_recv_dev_end) {
      show_message("Eingegebene FENK-RAM-Endadr. war kleiner als FENK-RAM-Startadr. !");
      p.xfer_recv_dev_start = p.xfer_recv_dev_end;
    }
  }
  repaint(p);
}

void key_receive_length(ParamBlock& p) {
  int32_t length = value_of(enter(15, p));
  if (length == 0) length = 1;
  // Provisional: only xfer_recv_dev_end, set in the last branch, makes a length last. After a
  // refusal repaint restores the length of the old range.
  p.xfer_recv_len = length;
  int64_t end = wide(p.xfer_recv_dev_start) + length - 1;
  p.xfer_entry = static_cast<int32_t>(end);
  constexpr const char* TOO_LONG = "Eingegebene FENK-RAM-Laenge zu gross; fuehrt zu FENK-RAM-Ueberlauf !";
  // An end past five digits is refused without asking the FENK: start FFFF0 with length 11 gives
  // 100000. No exchange sets line_state in this case, so it is set by hand.
  if (end >= DEVICE_ADDRESS_LIMIT) {
    line_state = LINE_FAULT;
    show_message(TOO_LONG);
  } else {
    build_output_line(p, address_digits(p.xfer_recv_dev_start), address_digits(p.xfer_entry),
                      address_digits(p.xfer_recv_buf_start));
    send_window(p, OUTPUT_LINE_CHECK_LAST);
    if (line_state != LINE_OK) {
      show_message(TOO_LONG);
    } else if (wide(p.xfer_recv_buf_start) + p.xfer_entry - p.xfer_recv_dev_start >= p.buffer_size) {
      show_message("Eingegebene FENK-RAM-Laenge zu gross; fuehrt zu Puffer-Ueberlauf !");
    } else {
      p.xfer_recv_dev_end = p.xfer_entry;
    }
  }
  repaint(p);
}

// Sends nothing, as this address concerns only the PC side. For the device range 0 to FF and a
// buffer of 80000H, 7FF00 is the highest start accepted, since its last byte lands on 7FFFF.
void key_receive_buffer_start(ParamBlock& p) {
  p.xfer_entry = value_of(enter(16, p));
  if (wide(p.xfer_entry) + p.xfer_recv_dev_end - p.xfer_recv_dev_start >= p.buffer_size) {
    show_message("Eingegebene Puffer-Startadr. zu gross; fuehrt zu Puffer-Ueberlauf !");
  } else {
    p.xfer_recv_buf_start = p.xfer_entry;
  }
  // Takes the stored start rather than xfer_entry, so a refused entry puts the old digits into the
  // output line.
  put_output_buffer_start(p, address_digits(p.xfer_recv_buf_start));
  repaint(p);
}

// The values stand in the menu area, which the help pages cover.
void key_help(ParamBlock& p) {
  show_menu_help(transfer_menu, p);
  paint_menu(transfer_screen);
  repaint(p);
}

// The progress address over the five x of the transfer's message.
void show_progress(uint32_t address) {
  // The message starts at column 3 and its first x is the 18th character, hence column 20. The
  // opening messages of both transfers must keep this layout.
  goto_xy(20, MESSAGE_ROW);
  console().printf("%05lX", static_cast<unsigned long>(address));
  console().flush();
}

}  // namespace

void run_transfer_send(ParamBlock& p) {
  // Has to stand before the transfer begins, because show_progress writes only the five digits
  // into it.
  show_message("Pufferadresse:   xxxxx hex. (Abbruch mit jeder Taste)");
  switch (transfer_send(p, show_progress, console_key_watch())) {
    case SendOutcome::DONE: show_message("Senden beendet."); break;
    case SendOutcome::STOPPED:
      // A key at a line end, or no CTS inside a record: the menu stays.
      show_message("Taste gedrueckt, Senden abgebrochen.");
      break;
    case SendOutcome::INTERRUPTED: show_message("Senden abgebrochen, (FENK-Interrupt oder -Fehler) ! "); break;
    case SendOutcome::LINE_BROKEN: break;  // the menu loop reports it
  }
}

void run_transfer_receive(ParamBlock& p) {
  show_message("Pufferadresse:   xxxxx hex. (Abbruch mit FENK-Taste: START/STOP)");
  ReceiveOutcome outcome = transfer_receive(p, show_progress, console_key_watch());
  switch (outcome.end) {
    case ReceiveEnd::KEY: show_message("Taste gedrueckt, Empfang abgebrochen."); break;
    case ReceiveEnd::COMPLETE:
      show_message(outcome.beyond_buffer ? "Empfangsadresse groesser als Puffer !" : "Empfang beendet.");
      break;
    case ReceiveEnd::DEVICE_ABORT:
    case ReceiveEnd::BAD_DATA: show_message("Empfang abgebrochen (FENK-Interrupt) !"); break;
    case ReceiveEnd::LINE_BROKEN: return;  // the menu loop reports it
  }
  // Comes last so that a checksum error replaces the message about how the receive ended, even
  // "Empfang beendet."; a broken line has already returned above.
  if (outcome.sum_error) show_message("Pruefsummenfehler !");
}

namespace {

// The labels go first: their blanks run across the columns of the status values and would wipe
// them.
void paint_fields(ParamBlock& p) {
  paint_status_labels();
  paint_values(p);
  paint_status_values(p);
}

// The keys must agree with the texts of transfer_screen, and the row each entry handler edits with
// the one in paint_values: key 7 edits row 13, where xfer_recv_dev_start is painted.
constexpr MenuKey TRANSFER_KEYS[] = {
    {.key = '?', .action = key_help},
    {.key = '1', .action = key_send},
    {.key = '2', .action = key_send_start},
    {.key = '3', .action = key_send_end},
    {.key = '4', .action = key_send_length},
    {.key = '5', .action = key_device_start},
    {.key = '6', .action = key_receive},
    {.key = '7', .action = key_receive_start},
    {.key = '8', .action = key_receive_end},
    {.key = '9', .action = key_receive_length},
    {.key = 'A', .action = key_receive_buffer_start},
};

}  // namespace

const Menu transfer_menu = {
    .id = MENU_TRANSFER,
    .screen = &transfer_screen,
    .help = {MENU_TRANSFER, 42},
    .enter = route_to_transfer,
    .show = paint_fields,
    .keys = TRANSFER_KEYS,
    .painting_notice = "Bitte warten ...",
    .resets_line_state = true,
};

}  // namespace talveros
