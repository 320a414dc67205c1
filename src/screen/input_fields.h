// The two input fields: a text field (file and device names, numbers) and a hexadecimal field,
// both shown as a reverse bar while typing; and parse_hex for the typed digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/param_block.h"

namespace talveros {

// Hexadecimal digits (either case) up to the first other character; the last eight digits count.
int32_t parse_hex(const char* text);

// Reads a text of at most maxlen characters (letters in upper case) at (col, row). Enter and ESC
// both accept what was typed. The ParamBlock is used for the beep only.
std::string edit_text_field(int col, int row, const ParamBlock& p, int maxlen);

// A file name or search pattern: like edit_text_field, but where file names are case-sensitive
// (POSIX) the letters keep the case they were typed in, since out.hex and OUT.HEX are two files
// there; elsewhere (Windows) they turn into upper case as in every other field.
std::string edit_name_field(int col, int row, const ParamBlock& p, int maxlen);

// The same, but the entry ends only when it is not empty and all hexadecimal digits.
std::string edit_hex_field(int col, int row, const ParamBlock& p, int maxlen);

// Typed text as the fields show it, at the cursor: a control character appears as its picture,
// since sent as it is it would act on the terminal (move the cursor, switch the character set).
void put_typed(std::string_view text);

}  // namespace talveros
