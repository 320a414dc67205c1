// The eight function menus (Copy, Blank, Verify, Erase, Program, Fill and the two checksums): one
// family (remote/function_family.h) whose members differ in their letter, their form (with or
// without the FENK RAM) and their messages when the function fails on the chip.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/param_block.h"
#include "remote/function_family.h"
#include "screen/menu_screen.h"

namespace talveros {

struct Menu;
extern const Menu copy_menu;
extern const Menu blank_menu;
extern const Menu verify_menu;
extern const Menu erase_menu;
extern const Menu program_menu;
extern const Menu fill_menu;
extern const Menu addsum_menu;
extern const Menu crcsum_menu;

// Reads an address at (column, row) into the line at index at and sends the line from the
// form's start. Returns true when the FENK accepted it.
bool enter_address(ParamBlock& p, int at, int column, int row);

}  // namespace talveros
