#include "buffer/editor_window.h"

#include "buffer/buffer_editor.h"
#include "model/app_state.h"
#include "screen/screen.h"

namespace talveros {
namespace {

// The four characters of a cell at the current output position, the value itself in reverse video
// when highlighted.
void put_cell_text(int16_t format, uint8_t b, bool highlighted) {
  Console& c = console();
  auto value_begins = [&] {
    if (highlighted) set_reverse();
  };
  auto value_ends = [&] {
    if (highlighted) set_normal();
  };
  bool as_char = format == EDIT_FORMAT_ASCII && b >= 0x20 && b <= 0x7F;
  if (format == EDIT_FORMAT_HEX) {
    c.put("  ");
    value_begins();
    c.printf("%02X", b);
    value_ends();
  } else if (as_char) {
    c.put("   ");
    value_begins();
    if (b == 0x7F) {
      c.put_glyph(0x7F);  // DEL has no picture as a byte: the house sign goes through the glyph call
    } else {
      c.put_char(b);
    }
    value_ends();
  } else if (format == EDIT_FORMAT_DEZ || format == EDIT_FORMAT_ASCII) {
    c.put(" ");
    value_begins();
    c.printf("%03d", b);
    value_ends();
  }
  // any other format value: the cell stays empty
}

}  // namespace

void paint_edit_cell(const ParamBlock& p, int32_t address, bool highlighted) {
  goto_xy(edit_cell_col(p, address), edit_cell_row(p, address));
  put_cell_text(p.edit_format, pc_buffer.read(address), highlighted);
  console().flush();
}

void paint_edit_window(const ParamBlock& p) {
  Console& c = console();
  for (int r = 0; r < EDIT_WINDOW_BYTES / EDIT_ROW_BYTES; ++r) {
    int32_t row_address = p.edit_top + r * EDIT_ROW_BYTES;
    goto_xy(3, EDIT_FIRST_ROW + r);
    c.printf("%05lX  ", static_cast<long>(row_address));
    for (int i = 0; i < EDIT_ROW_BYTES; ++i) {
      put_cell_text(p.edit_format, pc_buffer.read(row_address + i), false);
    }
  }
  c.flush();
}

}  // namespace talveros
