// What the three file menus share: the confirmation before a write, the file names and the
// progress address on the message line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/param_block.h"
#include "formats/progress.h"

namespace talveros {

// Shows the question and reads one key; true for "J" or "j", otherwise the message line is cleared.
bool confirm_write(std::string_view question);

// A file name as plain text at (col, row), blanks after it over what a longer name left there.
// Control characters (a loaded PARAME.T21 may hold any bytes) show as '?'.
void show_file_name(int col, int row, std::string_view name);

// Writes the address as five hexadecimal digits at (col, 21), over the x of the message.
Progress progress_at(int col);

// The file name from a settings text area.
template <size_t N>
std::string file_name(const char (&area)[N]) {
  return std::string(field_text(area));
}

}  // namespace talveros
