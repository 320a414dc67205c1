/*
 * Asks for a pattern, completes it, has the file services find the entries and prints them one to
 * a row, pausing for a key when the rows run out. The helpers that complete the pattern and build
 * a line touch no screen, so they can be tested alone; list_directory runs the dialogue around
 * them.
 */
#include "screen/directory_listing.h"

#include <cstdio>

#include "io/key_codes.h"
#include "screen/input_fields.h"
#include "screen/screen.h"
#include "screen/screen_text.h"

namespace talveros {
namespace {

constexpr int FIRST_ROW = 6, LAST_ROW = 19;
constexpr size_t NAME_WIDTH = 14;  // columns 3 to 16; the size column starts at 18

// The name as it fits the name column: control characters shown as '?', a longer name cut with
// '~' as its last visible character.
std::string shown_name(std::string_view name) {
  std::string text = padded_name(name, 0);
  if (text.size() > NAME_WIDTH) {
    text.resize(NAME_WIDTH);
    text.back() = '~';
  }
  return text;
}

void wait_with(std::string_view prompt) {
  show_message(prompt);
  read_key();
  show_message("");
}

}  // namespace

std::string complete_search_spec(std::string_view typed) {
  std::string spec(typed);
  // Only '*' marks a pattern: "?.HEX" has none, so it is taken as a directory and becomes
  // "?.HEX\*.*".
  if (spec.find('*') != std::string::npos) return spec;
  if (spec.empty() || spec.back() == '\\' || spec.back() == '/')
    spec += "*.*";
  else
    spec += "\\*.*";
  return spec;
}

std::string directory_line(const DirectoryEntry& e) {
  std::string line = shown_name(e.name);
  line.resize(15, ' ');
  char tail[96];
  // The sum keeps the year within 0 to 99 even for a negative remainder: 1992 gives 92, -1 gives
  // 99.
  std::snprintf(tail, sizeof tail, "%10llu     %02d.%02d.%02d     %02d:%02d     %s%s",
                static_cast<unsigned long long>(e.size), e.day, e.month, ((e.year % 100) + 100) % 100, e.hour,
                e.minute, e.directory ? " Directory" : "", e.read_only ? " Read-Only" : "");
  return line + tail;
}

void list_directory(ParamBlock& p) {
  for (int row = 4; row <= LAST_ROW; ++row) clear_row(row);
  clear_row(MESSAGE_ROW);
  Console& c = console();
  goto_xy(3, 4);
  c.put("Directory: ");
  c.flush();
  std::string spec = complete_search_spec(edit_name_field(14, 4, p, 26));
  hide_cursor();
  goto_xy(14, 4);
  put_typed(spec);
  goto_xy(3, 5);
  c.put("------------------ Laenge ----- Datum --- Uhrzeit --- Attribute -----------");
  c.flush();

  std::vector<DirectoryEntry> entries = file_services().find_entries(spec);
  if (entries.empty()) return wait_with("Keine Dateien gefunden, weiter mit beliebiger Taste: ");

  KeyCode page_key = ' ';
  int row = FIRST_ROW;
  for (const DirectoryEntry& entry : entries) {
    goto_xy(3, row);
    c.put(directory_line(entry));
    c.flush();
    // Tested after the entry is drawn, so the 14th brings the prompt even when it is the last; the
    // end message then stands on an empty page.
    if (++row > LAST_ROW) {
      show_message("Abbruch mit ESC, weiter mit beliebiger Taste: ");
      page_key = read_key();
      show_message("");
      for (int r = FIRST_ROW; r <= LAST_ROW; ++r) clear_row(r);
      row = FIRST_ROW;
    }
    // ESC skips the end message. The blank set at the start lets the loop run until a page prompt
    // has been answered.
    if (page_key == KEY_ESC) return;
  }
  wait_with("Ende der Liste, weiter mit beliebiger Taste: ");
}

}  // namespace talveros
