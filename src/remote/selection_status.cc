/*
 * Paints the two halves of row 23 for the selection menus; the group's padding runs across the
 * manufacturer's columns, so the group has to be painted first.
 */
#include "remote/selection_status.h"

#include <string>

#include "remote/choice_list.h"
#include "remote/device_text.h"
#include "screen/console.h"
#include "screen/screen.h"

namespace talveros {

void paint_group_status(char group_digit) {
  Console& c = console();
  const char* word = group_digit == '1' ? " EEPROM " : group_digit == '2' ? " CPU " : " EPROM ";
  int last_blank = group_digit == '2' ? 69 : 68;
  goto_xy(3, 23);
  c.put("Schaltkreis-Gruppe : ");
  set_bold();
  c.put(word);
  set_normal();
  // The label ends at column 23; " CPU " ends at 28, so blanks fill 29 to 69.
  int after = 24 + static_cast<int>(std::string_view(word).size());
  c.put(std::string(static_cast<size_t>(last_blank - after + 1), ' '));
  c.flush();
}

void paint_manufacturer_status(std::string_view table, int at) {
  Console& c = console();
  goto_xy(40, 23);
  c.put("Hersteller:      ");
  set_bold();
  // A negative or too late index leaves the label without a name.
  if (at >= 0 && static_cast<size_t>(at) + CHOICE_NAME_WIDTH <= table.size())
    c.put(device_text(table.substr(static_cast<size_t>(at), CHOICE_NAME_WIDTH)));
  set_normal();
  c.flush();
}

}  // namespace talveros
