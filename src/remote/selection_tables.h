// The chip-list tables as the selection menus read them.
#pragma once

#include <string_view>

namespace talveros {

std::string_view manufacturer_names();
std::string_view type_names();
// The user list with its end mark after the 36th entry at the latest.
std::string_view user_list_names();

}  // namespace talveros
