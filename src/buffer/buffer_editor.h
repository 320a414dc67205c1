// Menu 4: a viewer and byte editor over the whole PC buffer. A window of 256 bytes (16 rows of 16
// cells) in hexadecimal, decimal or ASCII, a highlighted cursor cell, paging, and overwriting the
// byte under the cursor. Window, cursor and format live in the settings record, so the editor
// reopens where it was left, also in the next run.
#pragma once

#include <cstdint>

#include "model/param_block.h"

namespace talveros {

struct Menu;
extern const Menu editor_menu;

inline constexpr int16_t EDIT_FORMAT_HEX = 0;
inline constexpr int16_t EDIT_FORMAT_DEZ = 1;
inline constexpr int16_t EDIT_FORMAT_ASCII = 2;

// The data entry that starts with the typed character ch (further digits are read here).
void edit_enter_value(ParamBlock& p, char ch);

}  // namespace talveros
