#include "screen/help_pages.h"

#include "screen/screen.h"

namespace talveros {
namespace {

bool paint_page(int index) {
  if (index <= 0 || index >= HELP_PAGE_COUNT) return false;
  const HelpPage& page = help_pages[index];
  if (page.count <= 0) return false;
  for (int row = 4; row <= 19; ++row) clear_row(row);
  clear_row(MESSAGE_ROW);
  Console& c = console();
  for (int i = 0; i < page.count && i < 16; ++i) {
    goto_xy(3, 4 + i);
    if (page.lines[i]) c.put(page.lines[i]);
  }
  c.flush();
  return true;
}

}  // namespace

void show_help_page(int index, const ParamBlock&) {
  if (!paint_page(index)) return;
  show_message("Beenden der Hilfsinformation mit beliebiger Taste !");
  read_key();
  show_message("");
}

KeyCode show_help_page_more(int index, const ParamBlock&) {
  if (!paint_page(index)) return 0;
  show_message("Forts. Hilfsinformation mit Leertaste; Abbruch mit bel. Taste !");
  KeyCode key = read_key();
  show_message("");
  return key;
}

void show_help_sequence(std::span<const int16_t> pages, const ParamBlock& p) {
  size_t i = 0;
  for (int page : pages) {
    if (++i == pages.size()) {
      show_help_page(page, p);
    } else if (show_help_page_more(page, p) != KEY_SPACE) {
      return;
    }
  }
}

}  // namespace talveros
