// The eight function menus (Copy, Blank, Verify, Erase, Program, Fill and the two checksums): one
// family whose members differ in their letter, their form (with or without the FENK RAM) and
// their messages when the function fails on the chip.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/menu_screen.h"
#include "app/param_block.h"

namespace talveros {

struct FunctionMember {
  int16_t id;
  const char* title;
  char letter;
  bool with_ram;
  int16_t notice;              // remote_notice while the menu is open
  const char* chip_failed;     // general message when the chip failed, nullptr: none
  const char* kind_messages;   // pairs "<kind letter><message>\0...", ending with an empty entry
};

// The member of a menu id (nullptr for ids outside the family).
const FunctionMember* function_member(int id);
// The message for a chip failure of this kind: the kind's own, else the general one, else null.
const char* chip_failure_message(const FunctionMember& member, char kind);

// The function line from the status block in response, the letter at index 0 (with RAM) or 8.
void build_function_line(ParamBlock& p, const FunctionMember& member);
// Puts 1 to 5 hex digits right-aligned with leading zeros into line indices at..at+4.
void put_address_digits(ParamBlock& p, int at, std::string_view digits);

// Reads an address at (column, row) into the line at index at and sends the line from the
// form's start. Returns true when the FENK accepted it.
bool enter_address(ParamBlock& p, int at, int column, int row);

}  // namespace talveros
