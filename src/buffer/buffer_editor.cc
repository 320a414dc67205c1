#include "buffer/buffer_editor.h"

#include <string>

#include "buffer/editor_window.h"
#include "model/app_state.h"
#include "screen/input_fields.h"
#include "screen/menu.h"
#include "screen/screen.h"

namespace talveros {
namespace {

const MenuScreen EDITOR_SCREEN = {0, {"Puffer editieren"}};

constexpr int F1_FIELD_COL = 43, F1_FIELD_ROW = 23;

// Taken when the editor is entered; nothing can change them while it is current.
struct EditorBounds {
  int32_t buf_start = 0;
  int32_t buf_end = 0;
  int32_t buffer_size = 0;
  int32_t last_top() const { return buffer_size > EDIT_WINDOW_BYTES ? buffer_size - EDIT_WINDOW_BYTES : 0; }
};

EditorBounds bounds;
// The cell that shows the highlight now, so that a move repaints two cells only.
int32_t edit_prev_cursor = 0;

int32_t clamp_top(int32_t top) {
  if (top < 0) return 0;
  return top > bounds.last_top() ? bounds.last_top() : top;
}

bool is_hex_digit(KeyCode k) {
  return (k >= '0' && k <= '9') || (k >= 'A' && k <= 'F') || (k >= 'a' && k <= 'f');
}
int hex_value(KeyCode k) {
  if (k >= '0' && k <= '9') return k - '0';
  return (k | 0x20) - 'a' + 10;
}
bool is_dec_digit(KeyCode k) { return k >= '0' && k <= '9'; }
char upper(KeyCode k) { return static_cast<char>(k >= 'a' && k <= 'f' ? k - 0x20 : k); }

void paint_highlight(ParamBlock& p) {
  if (in_edit_window(p, edit_prev_cursor)) paint_edit_cell(p, edit_prev_cursor, false);
  paint_edit_cell(p, p.edit_cursor, true);
  edit_prev_cursor = p.edit_cursor;
}

void repaint(ParamBlock& p) {
  paint_editor_values(p);
  paint_edit_window(p);
  paint_edit_cell(p, p.edit_cursor, true);
  edit_prev_cursor = p.edit_cursor;
}

// The window at top with the cursor on its first byte (F1, Home, End).
void jump_to(ParamBlock& p, int32_t top) {
  p.edit_top = clamp_top(top);
  p.edit_cursor = p.edit_top;
}

// What a key leaves to be painted after it.
enum class After { NOTHING, MOVE_HIGHLIGHT, REPAINT };
After after_key = After::NOTHING;

After page_up(ParamBlock& p) {
  if (p.edit_cursor == 0) {
    beep(p);
    return After::NOTHING;
  }
  p.edit_top = p.edit_top < EDIT_WINDOW_BYTES ? 0 : p.edit_top - EDIT_WINDOW_BYTES;
  p.edit_cursor = p.edit_cursor < EDIT_WINDOW_BYTES ? 0 : p.edit_cursor - EDIT_WINDOW_BYTES;
  return After::REPAINT;
}

// On the last page the cursor goes to its first byte when it would land further in; elsewhere it
// keeps its place within the window.
After page_down(ParamBlock& p) {
  if (p.edit_top >= bounds.last_top()) {
    beep(p);
    return After::NOTHING;
  }
  p.edit_top = clamp_top(p.edit_top + EDIT_WINDOW_BYTES);
  p.edit_cursor += EDIT_WINDOW_BYTES;
  if (p.edit_cursor > bounds.last_top()) p.edit_cursor = bounds.last_top();
  return After::REPAINT;
}

After up(ParamBlock& p) {
  if (p.edit_cursor >= p.edit_top + EDIT_ROW_BYTES) {
    p.edit_cursor -= EDIT_ROW_BYTES;
    return After::MOVE_HIGHLIGHT;
  }
  if (p.edit_top < EDIT_ROW_BYTES) {
    beep(p);
    return After::NOTHING;
  }
  p.edit_top -= EDIT_ROW_BYTES;
  p.edit_cursor -= EDIT_ROW_BYTES;
  return After::REPAINT;
}

After down(ParamBlock& p) {
  if (p.edit_cursor < p.edit_top + EDIT_WINDOW_BYTES - EDIT_ROW_BYTES) {
    p.edit_cursor += EDIT_ROW_BYTES;
    return After::MOVE_HIGHLIGHT;
  }
  if (p.edit_top >= bounds.last_top()) {
    beep(p);
    return After::NOTHING;
  }
  p.edit_top += EDIT_ROW_BYTES;
  p.edit_cursor += EDIT_ROW_BYTES;
  return After::REPAINT;
}

// Left on the first cell scrolls one row in and puts the cursor at that row's end.
After left(ParamBlock& p) {
  if (p.edit_cursor > p.edit_top) {
    p.edit_cursor -= 1;
    return After::MOVE_HIGHLIGHT;
  }
  if (p.edit_top < EDIT_ROW_BYTES) {
    beep(p);
    return After::NOTHING;
  }
  p.edit_top -= EDIT_ROW_BYTES;
  p.edit_cursor -= 1;
  return After::REPAINT;
}

// The step after the last cell of the window: one row scrolls in and the cursor moves onto it.
// Returns false on the last window of the buffer, where nothing moves.
bool scroll_past_last_cell(ParamBlock& p) {
  if (p.edit_top >= bounds.last_top()) return false;
  p.edit_top += EDIT_ROW_BYTES;
  if (p.edit_cursor < bounds.buffer_size - 1) p.edit_cursor += 1;
  return true;
}

After right(ParamBlock& p) {
  if (p.edit_cursor < p.edit_top + EDIT_WINDOW_BYTES - 1) {
    p.edit_cursor += 1;
    return After::MOVE_HIGHLIGHT;
  }
  if (!scroll_past_last_cell(p)) {
    beep(p);
    return After::NOTHING;
  }
  return After::REPAINT;
}

After enter_start_address(ParamBlock& p) {
  show_cursor();
  std::string text = edit_text_field(F1_FIELD_COL, F1_FIELD_ROW, p, 5);
  hide_cursor();
  int32_t top = parse_hex(text.c_str()) & ~(EDIT_ROW_BYTES - 1);
  if (top + EDIT_WINDOW_BYTES >= bounds.buffer_size) top = bounds.last_top();
  jump_to(p, top);
  return After::REPAINT;
}

// The value columns of the cell, in reverse video, blanked, with the first digit echoed.
void start_echo(int col, int row, int width, char first) {
  Console& c = console();
  set_reverse();
  goto_xy(col, row);
  c.put(std::string(static_cast<size_t>(width), ' '));
  goto_xy(col, row);
  c.put_char(static_cast<uint8_t>(first));
  c.flush();
}

void echo(char ch) {
  console().put_char(static_cast<uint8_t>(ch));
  console().flush();
}

void refuse(ParamBlock& p) {
  set_normal();
  console().flush();
  beep(p);
}

// Reads the second hexadecimal digit; the whole byte or -1 when the entry was refused.
int read_hex_entry(ParamBlock& p, char first, int col, int row) {
  if (!is_hex_digit(static_cast<unsigned char>(first))) {
    beep(p);
    return -1;
  }
  start_echo(col + 2, row, 2, upper(static_cast<unsigned char>(first)));
  KeyCode second = read_key();
  if (!is_hex_digit(second)) {
    refuse(p);
    return -1;
  }
  echo(upper(second));
  set_normal();
  console().flush();
  return hex_value(static_cast<unsigned char>(first)) * 16 + hex_value(second);
}

// Always three digits (7 is typed as 007); more than 255 is refused.
int read_dec_entry(ParamBlock& p, char first, int col, int row) {
  if (!is_dec_digit(static_cast<unsigned char>(first))) {
    beep(p);
    return -1;
  }
  start_echo(col + 1, row, 3, first);
  int value = first - '0';
  for (int i = 0; i < 2; ++i) {
    KeyCode digit = read_key();
    if (!is_dec_digit(digit)) {
      refuse(p);
      return -1;
    }
    echo(static_cast<char>(digit));
    value = value * 10 + (digit - '0');
  }
  set_normal();
  console().flush();
  if (value > 255) {
    beep(p);
    return -1;
  }
  return value;
}

void advance_after_store(ParamBlock& p) {
  if (p.edit_cursor < p.edit_top + EDIT_WINDOW_BYTES - 1) {
    p.edit_cursor += 1;
  } else if (scroll_past_last_cell(p)) {
    paint_editor_values(p);
    paint_edit_window(p);
  }
}

}  // namespace

void edit_enter_value(ParamBlock& p, char ch) {
  int col = edit_cell_col(p, p.edit_cursor);
  int row = edit_cell_row(p, p.edit_cursor);
  paint_edit_cell(p, p.edit_cursor, false);
  int value = -1;
  switch (p.edit_format) {
    case EDIT_FORMAT_HEX: value = read_hex_entry(p, ch, col, row); break;
    case EDIT_FORMAT_DEZ: value = read_dec_entry(p, ch, col, row); break;
    case EDIT_FORMAT_ASCII:
      // 20H to 7FH; as a signed character everything from 80H up is negative and refused.
      // Taken as signed explicitly: plain char is unsigned on some targets (ARM).
      if (static_cast<signed char>(ch) < 0x20) {
        beep(p);
      } else {
        value = static_cast<unsigned char>(ch);
      }
      break;
    default: beep(p); break;  // a format from a foreign record: nothing can be entered
  }
  if (value < 0) return;
  pc_buffer.write(p.edit_cursor, static_cast<uint8_t>(value));
  advance_after_store(p);
}

namespace {

void show_editor(ParamBlock& p) {
  bounds.buf_start = p.buf_start;
  bounds.buf_end = p.buf_end;
  bounds.buffer_size = pc_buffer.size() < p.buffer_size ? pc_buffer.size() : p.buffer_size;
  // Rows are 16 bytes apart from 0, so a stored top between rows is put back on its row; a top
  // stored while the buffer was larger shows the last page.
  p.edit_top = clamp_top(p.edit_top & ~(EDIT_ROW_BYTES - 1));
  if (!in_edit_window(p, p.edit_cursor)) p.edit_cursor = p.edit_top;
  edit_prev_cursor = p.edit_cursor;
  hide_cursor();
  paint_editor_legend(p);
  repaint(p);
}

void paint_after_key(ParamBlock& p) {
  if (after_key == After::REPAINT) {
    repaint(p);
  } else if (after_key == After::MOVE_HIGHLIGHT) {
    paint_highlight(p);
  }
  after_key = After::NOTHING;
}

template <After (*MOVE)(ParamBlock&)>
void move(ParamBlock& p) {
  after_key = MOVE(p);
}

After next_format(ParamBlock& p) {
  p.edit_format = p.edit_format >= EDIT_FORMAT_HEX && p.edit_format < EDIT_FORMAT_ASCII
                      ? static_cast<int16_t>(p.edit_format + 1)
                      : EDIT_FORMAT_HEX;
  return After::REPAINT;
}

After home(ParamBlock& p) {
  jump_to(p, bounds.buf_start & ~(EDIT_WINDOW_BYTES - 1));
  return After::REPAINT;
}

After end(ParamBlock& p) {
  jump_to(p, bounds.buf_end & ~(EDIT_WINDOW_BYTES - 1));
  return After::REPAINT;
}

// The help is read with the cursor shown; rows 23 and 24 are still as they were afterwards.
void help(ParamBlock& p) {
  show_cursor();
  show_menu_help(editor_menu, p);
  hide_cursor();
  paint_menu(EDITOR_SCREEN);
  paint_edit_window(p);
  paint_edit_cell(p, p.edit_cursor, true);
  edit_prev_cursor = p.edit_cursor;
}

void enter_value(KeyCode key, ParamBlock& p) {
  show_cursor();
  // Extended keys have 0 in the low byte, which every format refuses.
  edit_enter_value(p, static_cast<char>(key & 0xFF));
  hide_cursor();
  after_key = After::MOVE_HIGHLIGHT;
}

constexpr MenuKey EDITOR_KEYS[] = {
    {.key = '?', .action = help},
    {.key = KEY_F1, .action = move<enter_start_address>},
    {.key = KEY_F2, .action = move<next_format>},
    {.key = KEY_HOME, .action = move<home>},
    {.key = KEY_END, .action = move<end>},
    {.key = KEY_PGUP, .action = move<page_up>},
    {.key = KEY_PGDN, .action = move<page_down>},
    {.key = KEY_UP, .action = move<up>},
    {.key = KEY_DOWN, .action = move<down>},
    {.key = KEY_LEFT, .action = move<left>},
    {.key = KEY_RIGHT, .action = move<right>},
};

}  // namespace

// The hardware cursor stays hidden while the editor is current (the main menu's prompt shows it
// again), and rows 23 and 24 carry the editor's legend instead of the buffer status.
const Menu editor_menu = {
    .id = MENU_EDIT,
    .screen = &EDITOR_SCREEN,
    .help = {4},
    .show = show_editor,
    .refresh = paint_after_key,
    .keys = EDITOR_KEYS,
    .other_keys = enter_value,
    .key_cursor = KeyCursor::UNTOUCHED,
    .prompt = false,
};

}  // namespace talveros
