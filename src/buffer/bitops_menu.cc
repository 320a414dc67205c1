#include "buffer/bitops_menu.h"

#include <string>

#include "buffer/bit_operations.h"
#include "screen/input_fields.h"
#include "screen/menu.h"
#include "screen/screen.h"

namespace talveros {
namespace {

// Each value line leaves a gap before "hex." that paint_operands fills in. The text starts at
// column 3, so the gap for five digits is columns 29 to 33 and "hex." begins at 35. Longer labels
// or wider values would run into each other.
const MenuScreen BITOPS_SCREEN = {
    5,
    {"Puffer-Bitmanipulationen",
     "ESC = Hauptmenue",
     "  1 = Operator-Byte:            hex.",
     "  2 = COPY-Startadresse:        hex.",
     "  3 = COPY-Laenge:              hex.",
     "  4 = COPY-Zieladresse:         hex."}};

constexpr int VALUE_COL = 29;
constexpr int OPERAND_ROW = 5, COPY_START_ROW = 6, COPY_LEN_ROW = 7, COPY_DEST_ROW = 8;

// The entry field lies on the cell where the value is painted. Nothing is checked against the
// buffer here: five digits give up to FFFFFH, and apply_operand_bounds cuts that later.
int32_t enter_hex(int row, int maxlen, const ParamBlock& p) {
  std::string text = edit_text_field(VALUE_COL, row, p, maxlen);
  return parse_hex(text.c_str());
}

// The bounds are applied every time the operands are shown, so what the user reads is what COPY
// will use.
void paint_operands(ParamBlock& p) {
  // This writes the cut values back into the record, so it has to come before the first printf.
  apply_operand_bounds(p);
  Console& c = console();
  goto_xy(VALUE_COL, OPERAND_ROW);
  // The same mask as in bitops_apply, so the two digits are the byte that will be used even if the
  // field holds more.
  c.printf("%02X", p.bitop_operand & 0xFF);
  goto_xy(VALUE_COL, COPY_START_ROW);
  c.printf("%05lX", static_cast<long>(p.bitop_copy_start));
  goto_xy(VALUE_COL, COPY_LEN_ROW);
  c.printf("%05lX", static_cast<long>(p.bitop_copy_len));
  goto_xy(VALUE_COL, COPY_DEST_ROW);
  c.printf("%05lX", static_cast<long>(p.bitop_copy_dest));
  c.flush();
}

void paint_operands_and_status(ParamBlock& p) {
  paint_operands(p);
  paint_bitops_status(p);
}

void enter_operand(ParamBlock& p) { p.bitop_operand = static_cast<int16_t>(enter_hex(OPERAND_ROW, 2, p) & 0xFF); }
void enter_copy_start(ParamBlock& p) { p.bitop_copy_start = enter_hex(COPY_START_ROW, 5, p); }
// The length is cut against the start valid at the next painting, and the cut value is stored.
// Lowering the start afterwards does not bring the longer length back.
void enter_copy_length(ParamBlock& p) { p.bitop_copy_len = enter_hex(COPY_LEN_ROW, 5, p); }
void enter_copy_dest(ParamBlock& p) { p.bitop_copy_dest = enter_hex(COPY_DEST_ROW, 5, p); }

// A key action receives only the record, so the operation is fixed in the function's type and each
// key gets its own instance.
template <BitOp OP>
void apply(ParamBlock& p) {
  bitops_apply(p, OP);
}

constexpr MenuKey BITOPS_KEYS[] = {
    {.key = '1', .action = enter_operand},
    {.key = '2', .action = enter_copy_start},
    {.key = '3', .action = enter_copy_length},
    {.key = '4', .action = enter_copy_dest},
    {.key = KEY_F1, .action = bitops_copy},
    {.key = KEY_F2, .action = apply<BitOp::ADD>},
    {.key = KEY_F3, .action = apply<BitOp::SHL>},
    {.key = KEY_F4, .action = apply<BitOp::OR>},
    {.key = KEY_F5, .action = apply<BitOp::XOR>},
    {.key = KEY_F6, .action = apply<BitOp::FILL>},
    {.key = KEY_F7, .action = apply<BitOp::SUB>},
    {.key = KEY_F8, .action = apply<BitOp::SHR>},
    {.key = KEY_F9, .action = apply<BitOp::AND>},
    {.key = KEY_F10, .action = apply<BitOp::INV>},
};

}  // namespace

// No action in the table changes the working range, so refresh repaints just the operands, while
// show also paints the status.
const Menu bitops_menu = {
    .id = MENU_BITOPS,
    .screen = &BITOPS_SCREEN,
    .help = {7},
    .show = paint_operands_and_status,
    .refresh = paint_operands,
    .keys = BITOPS_KEYS,
};

}  // namespace talveros
