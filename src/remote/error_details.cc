#include "remote/error_details.h"

#include <string>

#include "app/console.h"
#include "app/screen.h"
#include "remote/device_text.h"
#include "remote/remote_link.h"
#include "remote/commands.h"

namespace talveros {
namespace {

constexpr int DATA_COLUMN = 61, ADDRESS_COLUMN = 70;
constexpr int RAM_ROW = 18, CHIP_ROW = 19;

// A data field whose first character is ':' shows a blank there.
void put_data(const ParamBlock& p, int from, int row) {
  std::string data(p.response + from, 4);
  if (data[0] == ':') data[0] = ' ';
  goto_xy(DATA_COLUMN, row);
  console().put(device_text(data));
}

void put_address(const ParamBlock& p, int from, int row) {
  goto_xy(ADDRESS_COLUMN, row);
  console().put(device_text(std::string_view(p.response + from, 5)));
}

}  // namespace

void paint_error_details(const ParamBlock& p) {
  paint_data_box();
  set_bold();
  if (p.response[2] == ':') {
    put_data(p, 2, CHIP_ROW);
    put_address(p, 7, CHIP_ROW);
  } else {
    put_data(p, 2, RAM_ROW);
    put_address(p, 7, RAM_ROW);
    put_data(p, 18, CHIP_ROW);
    put_address(p, 23, CHIP_ROW);
  }
  set_normal();
  console().flush();
}

void show_error_details(ParamBlock& p) {
  if (!remote_memory_read(p, CMD_READ_ERROR_DETAILS, ERROR_DETAILS_WINDOW_END)) return;
  paint_error_details(p);
}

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
