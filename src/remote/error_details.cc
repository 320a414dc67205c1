/*
 * Paints the place of a failure into a box beside the menu and removes it again.
 * show_error_details fetches the reply into response and paints from there; paint_error_details
 * can also be called alone when response already holds that reply. The box covers part of the
 * screen frame, which clear_error_details has to draw again.
 */
#include "remote/error_details.h"

#include <string>

#include "protocol/commands.h"
#include "protocol/replies.h"
#include "remote/device_text.h"
#include "remote/function_steps.h"
#include "remote/remote_link.h"
#include "screen/console.h"
#include "screen/screen.h"

namespace talveros {
namespace {

constexpr int DATA_COLUMN = 61, ADDRESS_COLUMN = 70;
constexpr int RAM_ROW = 18, CHIP_ROW = 19;

// A data field whose first character is ':' shows a blank there.
void put_data(std::string_view field, int row) {
  std::string data(field);
  if (data[0] == ':') data[0] = ' ';
  goto_xy(DATA_COLUMN, row);
  console().put(device_text(data));
}

void put_address(std::string_view field, int row) {
  goto_xy(ADDRESS_COLUMN, row);
  console().put(device_text(field));
}

}  // namespace

void paint_error_details(const ParamBlock& p) {
  paint_data_box();
  set_bold();
  ErrorDetailsReply details(p);
  if (details.chip_only()) {
    put_data(details.first_data(), CHIP_ROW);
    put_address(details.first_address(), CHIP_ROW);
  } else {
    put_data(details.first_data(), RAM_ROW);
    put_address(details.first_address(), RAM_ROW);
    put_data(details.second_data(), CHIP_ROW);
    put_address(details.second_address(), CHIP_ROW);
  }
  set_normal();
  console().flush();
}

void show_error_details(ParamBlock& p) {
  if (!fetch_error_details(p)) return;
  paint_error_details(p);
}

// Blanks columns 42 to 78 of rows 16 to 19, then puts back the double-line frame characters of
// CP437. It also empties the message line, so a new message must be shown after this call, not
// before.
void clear_error_details() {
  Console& c = console();
  hide_cursor();
  for (int row = 16; row <= 19; ++row) {
    goto_xy(42, row);
    c.put(std::string(37, ' '));
  }
  goto_xy(42, 20);
  c.put_char(0xCD);
  goto_xy(79, 16);
  c.put_char(0xBA);
  c.flush();
  show_message("");
  show_cursor();
}

}  // namespace talveros
