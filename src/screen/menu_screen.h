// The constant text of one menu: a title and up to 19 lines, painted by paint_menu. Help pages use
// the same record (all lines are help text there).
#pragma once

#include <cstdint>

namespace talveros {

struct MenuScreen {
  int16_t count;          // lines after the title
  const char* lines[20];  // [0] title, [1..count] lines, CP437 text; unused entries may be null
};

using HelpPage = MenuScreen;

}  // namespace talveros
