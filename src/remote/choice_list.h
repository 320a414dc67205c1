// The lettered lists of the type selection and the user-list definition: a painter that shows the
// 16-character names of one run of a chip-list table as "0 = name" ... "Z = name" in three columns,
// and the chooser that turns a pressed letter into the entry number.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/key_codes.h"
#include "model/param_block.h"

namespace talveros {

inline constexpr int CHOICE_NAME_WIDTH = 16;
// Three columns of twelve rows: letters '0'-'9' and 'A'-'Z'. A longer run is cut here, so the
// list never reaches past the screen and no letter beyond 'Z' is offered.
inline constexpr int CHOICE_LIMIT = 36;

// Where the list on screen starts in its table (set by a display handler, used by its key handler).
extern int16_t list_cursor;
// The letter after the last entry painted; a choice must be below it ('0' for an empty list).
extern char next_letter;
// The number of the entry chosen last (0 for '0', 10 for 'A').
extern uint8_t selected_number;

// True for the characters that end a run in the tables: ':' (next group), ',' (next
// manufacturer) and '*' (end of the table).
bool is_run_end(char c);

// Paints the run of table that begins at start and sets next_letter. A run that is empty (start
// already at an end mark or past the table) paints nothing and offers no letter.
void paint_choice_list(std::string_view table, int start);

// The entry number of a key for the list on screen, or -1 when no painted entry has this letter.
int choice_number(KeyCode key);

// Turns the key into an entry number; valid: selected_number is set and the number is written as
// two upper-case hex digits to param_line[position - 1] (high) and [position] (low). Invalid: a
// beep and line_state LINE_FAULT (the caller sets it back and stays in its menu). Returns validity.
bool choose_by_letter(KeyCode key, ParamBlock& p, int position);

}  // namespace talveros
