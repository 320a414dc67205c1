// The 80 x 25 screen and its fields: frame, title (row 2), input field (rows 4-19, prompt on 19),
// message line (21) and status field (23, 24). Column 80 is never written.
#pragma once

#include <initializer_list>

#include <cstdint>
#include <string_view>

#include "model/param_block.h"
#include "screen/console.h"
#include "screen/menu_screen.h"

namespace talveros {

inline constexpr int MESSAGE_ROW = 21;
inline constexpr int PROMPT_ROW = 19;

void goto_xy(int col, int row);
void set_reverse();
void set_bold();
void set_normal();
void hide_cursor();
void show_cursor();
// A legend of keys at the cursor: each key's name in reverse video, then its text plain.
struct KeyLegend {
  std::string_view key;
  std::string_view text;
};
void put_key_legend(std::initializer_list<KeyLegend> legend);
// A glyph (Console::put_glyph: the arrows 18H to 1BH, the house sign) in reverse video at the
// cursor, which moves one column right; plain after it.
void put_reverse_glyph(uint8_t code);

void clear_row(int row);
void paint_divider(int row);
void paint_frame();
void show_message(std::string_view text);
void paint_prompt();
void clear_menu_area();
void paint_menu(const MenuScreen& screen);
void paint_menu_over(const MenuScreen& screen);

void paint_buffer_status(const ParamBlock& p);
void paint_chip_status_labels(const ParamBlock& p);
void paint_split_labels(const ParamBlock& p);
void paint_bitops_status(const ParamBlock& p);
void paint_editor_legend(const ParamBlock& p);
void paint_editor_values(const ParamBlock& p);
void paint_data_box();

// The start-up banner on row 2 from column 40 (37 characters).
void paint_banner();

void beep(const ParamBlock& p);
KeyCode read_key();

}  // namespace talveros
