#include "screen/input_fields.h"

#include <cctype>
#include <string>

#include "platform/file_services.h"
#include "screen/screen.h"

namespace talveros {
namespace {

bool all_hex(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

enum class Kind { TEXT, NAME, HEX };

std::string edit_field(int col, int row, const ParamBlock& p, int maxlen, Kind kind) {
  const bool hex_only = kind == Kind::HEX;
  const bool upper_case = kind != Kind::NAME || !file_names_are_case_sensitive();
  if (maxlen > 31) maxlen = 31;
  Console& c = console();
  std::string blanks(static_cast<size_t>(maxlen), ' ');
  goto_xy(col, row);
  set_reverse();
  c.put(blanks);
  goto_xy(col, row);
  c.flush();

  std::string text;
  for (;;) {
    KeyCode key = read_key();
    if (key == KEY_LEFT) key = KEY_BACKSPACE;
    if (key > 127) continue;
    if (key == KEY_ENTER || key == KEY_ESC) {
      if (!hex_only || all_hex(text)) break;
      continue;  // a hexadecimal field with wrong content cannot be left
    }
    if (key == KEY_BACKSPACE) {
      if (!text.empty()) {
        text.pop_back();
        c.put("\b \b");
        c.flush();
      }
      continue;
    }
    char ch = static_cast<char>(key);
    if (upper_case && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (static_cast<int>(text.size()) < maxlen) {
      text.push_back(ch);
      put_typed(std::string_view(&ch, 1));
      c.flush();
    } else {
      beep(p);
    }
  }

  goto_xy(col, row);
  set_normal();
  c.put(blanks);
  goto_xy(col, row);
  put_typed(text);
  c.flush();
  return text;
}

}  // namespace

void put_typed(std::string_view text) {
  Console& c = console();
  for (char ch : text) {
    auto b = static_cast<uint8_t>(ch);
    if (b < 0x20 || b == 0x7F) {
      c.put_glyph(b);
    } else {
      c.put_char(b);
    }
  }
}

int32_t parse_hex(const char* text) {
  uint32_t value = 0;
  for (const char* s = text; s && *s; ++s) {
    char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
    int digit;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (ch >= 'A' && ch <= 'F') {
      digit = ch - 'A' + 10;
    } else {
      break;
    }
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

std::string edit_text_field(int col, int row, const ParamBlock& p, int maxlen) {
  return edit_field(col, row, p, maxlen, Kind::TEXT);
}

std::string edit_name_field(int col, int row, const ParamBlock& p, int maxlen) {
  return edit_field(col, row, p, maxlen, Kind::NAME);
}

std::string edit_hex_field(int col, int row, const ParamBlock& p, int maxlen) {
  return edit_field(col, row, p, maxlen, Kind::HEX);
}

}  // namespace talveros
