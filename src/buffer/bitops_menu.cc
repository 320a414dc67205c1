#include "buffer/bitops_menu.h"

#include <string>

#include "app/app_state.h"
#include "app/help_pages.h"
#include "app/input_fields.h"
#include "app/menu_ids.h"
#include "app/screen.h"
#include "buffer/bit_operations.h"

namespace talveros {

const MenuScreen BITOPS_SCREEN = {
    5,
    {"Puffer-Bitmanipulationen",
     "ESC = Hauptmenue",
     "  1 = Operator-Byte:            hex.",
     "  2 = COPY-Startadresse:        hex.",
     "  3 = COPY-Laenge:              hex.",
     "  4 = COPY-Zieladresse:         hex."}};

namespace {

constexpr int VALUE_COL = 29;
constexpr int OPERAND_ROW = 5, COPY_START_ROW = 6, COPY_LEN_ROW = 7, COPY_DEST_ROW = 8;

int32_t enter_hex(int row, int maxlen, const ParamBlock& p) {
  std::string text = edit_text_field(VALUE_COL, row, p, maxlen);
  return parse_hex(text.c_str());
}

// The bounds are applied every time the operands are shown, so what the user reads is what COPY
// will use.
void paint_operands(ParamBlock& p) {
  apply_operand_bounds(p);
  Console& c = console();
  goto_xy(VALUE_COL, OPERAND_ROW);
  c.printf("%02X", p.bitop_operand & 0xFF);
  goto_xy(VALUE_COL, COPY_START_ROW);
  c.printf("%05lX", static_cast<long>(p.bitop_copy_start));
  goto_xy(VALUE_COL, COPY_LEN_ROW);
  c.printf("%05lX", static_cast<long>(p.bitop_copy_len));
  goto_xy(VALUE_COL, COPY_DEST_ROW);
  c.printf("%05lX", static_cast<long>(p.bitop_copy_dest));
  c.flush();
}

}  // namespace

void bitops_display(ParamBlock& p) {
  paint_menu(BITOPS_SCREEN);
  paint_operands(p);
  paint_bitops_status(p);
  show_message("");
  paint_prompt();
}

void bitops_key(KeyCode key, ParamBlock& p) {
  hide_cursor();
  show_message("");
  next_menu = MENU_BITOPS;
  switch (key) {
    case KEY_ESC:
      show_message("");
      next_menu = MENU_MAIN;
      break;
    case '1': p.bitop_operand = static_cast<int16_t>(enter_hex(OPERAND_ROW, 2, p) & 0xFF); break;
    case '2': p.bitop_copy_start = enter_hex(COPY_START_ROW, 5, p); break;
    case '3': p.bitop_copy_len = enter_hex(COPY_LEN_ROW, 5, p); break;
    case '4': p.bitop_copy_dest = enter_hex(COPY_DEST_ROW, 5, p); break;
    case '?':
      show_help_sequence({7}, p);
      paint_menu(BITOPS_SCREEN);
      break;
    case KEY_F1: bitops_copy(p); break;
    case KEY_F2: bitops_apply(p, BitOp::ADD); break;
    case KEY_F3: bitops_apply(p, BitOp::SHL); break;
    case KEY_F4: bitops_apply(p, BitOp::OR); break;
    case KEY_F5: bitops_apply(p, BitOp::XOR); break;
    case KEY_F6: bitops_apply(p, BitOp::FILL); break;
    case KEY_F7: bitops_apply(p, BitOp::SUB); break;
    case KEY_F8: bitops_apply(p, BitOp::SHR); break;
    case KEY_F9: bitops_apply(p, BitOp::AND); break;
    case KEY_F10: bitops_apply(p, BitOp::INV); break;
    default: beep(p); break;
  }
  paint_operands(p);
  paint_prompt();
}

}  // namespace talveros
