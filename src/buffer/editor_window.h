// Painting the editor's window: rows 4 to 19, each an address and 16 cells of 4 characters.
#pragma once

#include <cstdint>

#include "model/param_block.h"

namespace talveros {

inline constexpr int EDIT_WINDOW_BYTES = 256;
inline constexpr int EDIT_ROW_BYTES = 16;
inline constexpr int EDIT_FIRST_ROW = 4;
inline constexpr int EDIT_FIRST_CELL_COL = 10;

inline int edit_cell_col(const ParamBlock& p, int32_t address) {
  return EDIT_FIRST_CELL_COL + 4 * ((address - p.edit_top) % EDIT_ROW_BYTES);
}
inline int edit_cell_row(const ParamBlock& p, int32_t address) {
  return EDIT_FIRST_ROW + (address - p.edit_top) / EDIT_ROW_BYTES;
}
inline bool in_edit_window(const ParamBlock& p, int32_t address) {
  return address >= p.edit_top && address < p.edit_top + EDIT_WINDOW_BYTES;
}

// One cell in the current format, its value in reverse video when highlighted.
void paint_edit_cell(const ParamBlock& p, int32_t address, bool highlighted);
// All 16 rows, every cell normal.
void paint_edit_window(const ParamBlock& p);

}  // namespace talveros
