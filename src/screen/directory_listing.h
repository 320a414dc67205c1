// The directory listing of the file menus: asks for a search pattern, lists the matching
// entries page by page in rows 6 to 19 and returns; the caller repaints its menu.
#pragma once

#include <string>
#include <string_view>

#include "model/param_block.h"
#include "platform/file_services.h"

namespace talveros {

// The ParamBlock is used only for the beep of the input field.
void list_directory(ParamBlock& p);

// A typed pattern without '*' names a directory: "*.*" is appended (after a separator).
std::string complete_search_spec(std::string_view typed);

// One line of the listing from column 3: name, size, date, time, attributes.
std::string directory_line(const DirectoryEntry& entry);

}  // namespace talveros
