// The status field the selection menus share on row 23: the group word and the chosen
// manufacturer.
#pragma once

#include <string_view>

namespace talveros {

// Row 23: "Schaltkreis-Gruppe : " and the group word of the digit ('0', '1', '2') in bold.
void paint_group_status(char group_digit);
// From column 40 of row 23: "Hersteller:      " and the 16-character name in bold.
void paint_manufacturer_status(std::string_view table, int at);

}  // namespace talveros
