// The help texts: 43 pages (index 0 empty, 1-30 the first page of the menu with that id, 31-42
// continuation pages), shown in the input field on '?'.
#pragma once

#include <cstdint>
#include <span>

#include "io/key_codes.h"
#include "model/param_block.h"
#include "screen/menu_screen.h"

namespace talveros {

inline constexpr int HELP_PAGE_COUNT = 43;
extern const HelpPage help_pages[HELP_PAGE_COUNT];

// Shows the page and waits for any key.
void show_help_page(int index, const ParamBlock& p);
// Shows the page, offers to go on with the space bar, and returns the key pressed.
KeyCode show_help_page_more(int index, const ParamBlock& p);
// Shows the pages in turn while the user presses the space bar; the last is shown with
// show_help_page. The caller repaints its menu afterwards.
void show_help_sequence(std::span<const int16_t> pages, const ParamBlock& p);

}  // namespace talveros
