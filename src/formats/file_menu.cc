/*
 * Puts the file menus' shared prompts, file names and running addresses on the screen.
 */
#include "formats/file_menu.h"

#include "app/screen.h"
#include "app/screen_text.h"

namespace talveros {

bool confirm_write(std::string_view question) {
  show_message(question);
  KeyCode key = read_key();
  // After a yes the question stays until the caller's next message replaces it.
  if (key == 'J' || key == 'j') return true;
  show_message("");
  return false;
}

void show_file_name(int col, int row, std::string_view name) {
  goto_xy(col, row);
  console().put(padded_name(name.substr(0, 30), 30));
  console().flush();
}

Progress progress_at(int col) {
  // col is captured by value because the returned function outlives this call.
  return [col](uint32_t address) {
    goto_xy(col, MESSAGE_ROW);
    console().printf("%05lX", static_cast<unsigned long>(address));
    console().flush();
  };
}

}  // namespace talveros
