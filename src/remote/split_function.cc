/*
 * Handles the choice of a split for a chip function. split_default enters the digit for the split
 * the FENK reports, split_offer lists the choices the chip's capability allows, and split_check
 * tests the digit in the parameter line against that list. split_offer has to run before
 * split_check, because byte_split_list carries which list applies. Two small menus show the same
 * lists on their own.
 */
#include "remote/split_function.h"

#include "model/app_state.h"
#include "protocol/replies.h"
#include "screen/console.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/screen.h"

namespace talveros {

// 1 while the byte list (0 to 6) is on offer, 0 for the 16-bit list (0 to 2).
int16_t byte_split_list = 0;

const MenuScreen split8_screen = {8,
                                  {"", "      Erlaubte Auswahl ", "      0 = BYTE-WISE ",
                                   "      1 = 16B-BYTE0 ", "      2 = 16B-BYTE1 ",
                                   "      3 = 32B-BYTE0 ", "      4 = 32B-BYTE1 ",
                                   "      5 = 32B-BYTE2 ", "      6 = 32B-BYTE3 "}};
const MenuScreen split16_screen = {4,
                                   {"", "      Erlaubte Auswahl ", "      0 = 16B-WISE ",
                                    "      1 = 32B-HALF0", "      2 = 32B-HALF1"}};

namespace {

// Lies within the columns that the remote-control menu blanks when it shows a function's result,
// so the name goes away with the function.
constexpr int NAME_COLUMN = 56;
constexpr int NAME_ROW = 23;
constexpr int DIGIT_COLUMN = 39;
constexpr int LIST_ROW = 10;
constexpr int LIST_COLUMN = 3;

void paint_list(const MenuScreen& screen) {
  Console& c = console();
  // Starts at 1 because index 0 is the empty title; the eight byte lines fill rows 10 to 17.
  for (int i = 1; i <= screen.count; ++i) {
    goto_xy(LIST_COLUMN, LIST_ROW + i - 1);
    c.put(screen.lines[i]);
  }
  c.flush();
}

}  // namespace

// Needs the status block in the response. An unknown name still puts '0' on the screen and in the
// parameter line, so the field holds a digit even when this returns false.
bool split_default(ParamBlock& p, int row) {
  char digit = split_digit_of_name(StatusBlockReply(p).split_name().data());
  bool known = digit != 0;
  if (!known) {
    show_message(SPLIT_NAME_PROBLEM);
    digit = '0';
  }
  goto_xy(DIGIT_COLUMN, row);
  console().put_char(static_cast<uint8_t>(digit));
  console().flush();
  p.param_line[FUNCTION_SPLIT_AT] = digit;
  return known;
}

bool split_offer(ParamBlock& p) {
  byte_split_list = 0;
  switch (split_capability(p)) {
    case 0:
      byte_split_list = 1;
      paint_list(split8_screen);
      return true;
    case 1:
      paint_list(split16_screen);
      return true;
    default:
      // Any other capability offers no list and marks the line as faulty, which is not a time-out.
      line_state = LINE_FAULT;
      show_message(SPLIT_OFFER_PROBLEM);
      return false;
  }
}

// A digit such as '5' is refused with the 16-bit list. It stays in the parameter line, since only
// the message and the beep follow.
void split_check(ParamBlock& p) {
  bool byte_list = byte_split_list == 1;
  const char* name = split_name(byte_list, p.param_line[FUNCTION_SPLIT_AT]);
  if (name) {
    goto_xy(NAME_COLUMN, NAME_ROW);
    set_bold();
    console().put(name);
    set_normal();
    console().flush();
  } else {
    beep(p);
    show_message(byte_list ? "Falsche Splittnummer! (Splittnummer von 0 bis 6 waehlen) "
                           : "Falsche Splittnummer! (Splittnummer von 0 bis 2 waehlen) ");
  }
  // Needed in both cases, as painting the name or the message has moved the cursor.
  paint_prompt();
}

namespace {

// The message line is cleared after the list, where the cursor waits for a key: the lists are
// painted without the prompt, and a key paints it.
void paint_split8_list(ParamBlock&) {
  paint_list(split8_screen);
  show_message("");
}
void paint_split16_list(ParamBlock&) {
  paint_list(split16_screen);
  show_message("");
}
void prompt_after_key(ParamBlock&) { paint_prompt(); }

// Only ESC leaves these two lists (nothing else requests them, but a menu with no way out must
// never trap the user); any other key is taken without a beep.
constexpr MenuKey SPLIT_LIST_KEYS[] = {{.key = KEY_ESC, .leads_to = MENU_REMOTE}};

}  // namespace

const Menu split8_menu = {
    .id = MENU_SPLIT8,
    .parent = MENU_REMOTE,
    .show = paint_split8_list,
    .refresh = prompt_after_key,
    .keys = SPLIT_LIST_KEYS,
    .other_keys = ignore_key,
    .key_cursor = KeyCursor::UNTOUCHED,
    .keeps_message = true,
    .prompt = false,
};

// Sets clears_message_on_key to false, which split8_menu leaves at its default.
const Menu split16_menu = {
    .id = MENU_SPLIT16,
    .parent = MENU_REMOTE,
    .show = paint_split16_list,
    .refresh = prompt_after_key,
    .keys = SPLIT_LIST_KEYS,
    .other_keys = ignore_key,
    .key_cursor = KeyCursor::UNTOUCHED,
    .clears_message_on_key = false,
    .keeps_message = true,
    .prompt = false,
};

}  // namespace talveros
