/*
 * Paints one run of names as a lettered list and turns a key back into an entry number. The two
 * halves meet in next_letter: painting leaves the first letter not offered there, and a key counts
 * only below it, so the list must be painted before a key is judged.
 */
#include "remote/choice_list.h"

#include "formats/hex_pairs.h"
#include "model/app_state.h"
#include "remote/device_text.h"
#include "screen/console.h"
#include "screen/screen.h"

namespace talveros {

int16_t list_cursor = 0;
char next_letter = '0';
uint8_t selected_number = 0;

namespace {

constexpr int FIRST_ROW = 6;
constexpr int LAST_ROW = 17;
constexpr int FIRST_COLUMN = 5;
constexpr int COLUMN_STEP = 25;

char letter_after(char letter) { return letter == '9' ? 'A' : static_cast<char>(letter + 1); }

bool entry_fits(std::string_view table, int at) {
  return at >= 0 && static_cast<size_t>(at) + CHOICE_NAME_WIDTH <= table.size();
}

}  // namespace

bool is_run_end(char c) { return c == ':' || c == '*' || c == ','; }

void paint_choice_list(std::string_view table, int start) {
  Console& c = console();
  char letter = '0';
  int row = FIRST_ROW, column = FIRST_COLUMN;
  int painted = 0;
  // The bounds test has to come before table[start] is read. Only the first character of an entry
  // is tested for a mark, so ':' or ',' inside a name does not end the run.
  while (painted < CHOICE_LIMIT && entry_fits(table, start) && !is_run_end(table[start])) {
    goto_xy(column, row);
    c.printf("%c = ", letter);
    c.put(device_text(table.substr(static_cast<size_t>(start), CHOICE_NAME_WIDTH)));
    start += CHOICE_NAME_WIDTH;
    letter = letter_after(letter);
    ++painted;
    if (row == LAST_ROW) {
      row = FIRST_ROW;
      column += COLUMN_STEP;
    } else {
      ++row;
    }
  }
  next_letter = letter;
  c.flush();
}

int choice_number(KeyCode key) {
  if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 'a' + 'A');
  // Compared after the change to upper case: with 14 entries next_letter is 'E', so 'd' passes as
  // 'D' and gives 68 - 55 = 13.
  if (key >= static_cast<unsigned char>(next_letter)) return -1;
  if (key >= '0' && key <= '9') return key - '0';
  if (key > 0x40) return key - 55;
  return -1;
}

bool choose_by_letter(KeyCode key, ParamBlock& p, int position) {
  int number = choice_number(key);
  // The high digit goes to position - 1, hence the lower bound of 1. A refused key leaves
  // selected_number and the line as they were.
  if (number < 0 || position < 1 || position >= static_cast<int>(sizeof p.param_line)) {
    beep(p);
    line_state = LINE_FAULT;
    return false;
  }
  selected_number = static_cast<uint8_t>(number);
  put_hex_pair(p.param_line + position - 1, static_cast<uint8_t>(number));
  return true;
}

}  // namespace talveros
