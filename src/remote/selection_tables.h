// The chip-list tables as the selection menus read them, and the status field they share: the
// group word and the chosen manufacturer.
#pragma once

#include <string_view>

namespace talveros {

std::string_view manufacturer_names();
std::string_view type_names();
// The user list with its end mark after the 36th entry at the latest.
std::string_view user_list_names();

// Row 23: "Schaltkreis-Gruppe : " and the group word of the digit ('0', '1', '2') in bold.
void paint_group_status(char group_digit);
// From column 40 of row 23: "Hersteller:      " and the 16-character name in bold.
void paint_manufacturer_status(std::string_view table, int at);

}  // namespace talveros
