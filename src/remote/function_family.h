// The eight device functions (Copy, Blank, Verify, Erase, Program, Fill and the two checksums) as
// data: their letters, their form (with or without the FENK RAM), their messages when the
// function fails on the chip, and the function line built from the FENK's status block. Shared by
// the function menus and the runs without the screen; nothing here paints.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/param_block.h"
#include "protocol/commands.h"
#include "screen/menu_ids.h"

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

// What a chip failure of a member without a message of its own reports.
inline constexpr const char* FUNCTION_NOT_EXECUTED = "Funktion nicht ausgefuehrt !";

// The member of a menu id (nullptr for ids outside the family).
const FunctionMember* function_member(int id);
constexpr bool function_member_with_ram(int id);
// The message for a chip failure of this kind: the kind's own, else the general one, else null.
const char* chip_failure_message(const FunctionMember& member, char kind);
// Members with failure messages show the error details whatever the kind, also a kind they
// have no message for.
bool has_failure_messages(const FunctionMember& member);

// The function line from the status block in response, the letter at index 0 (with RAM) or 8.
void build_function_line(ParamBlock& p, const FunctionMember& member);
// Puts 1 to 5 hex digits right-aligned with leading zeros into line indices at..at+4.
void put_address_digits(ParamBlock& p, int at, std::string_view digits);
// Sets param_from/param_to to the form of the line in param_line (the short form's first index
// holds the letter, the long form's a comma).
void set_function_line_window(ParamBlock& p);

// The digit a split name stands for, or 0 when the name is not one the FENK uses.
char split_digit_of_name(const char* name9);
// The name shown for a digit of the list in effect, or nullptr when the digit is not allowed.
const char* split_name(bool byte_list, char digit);

// The family, in the order of the remote-control menu's keys.
inline constexpr const char* FUNCTION_COMPARE_FAILED = "Datenvergleichsfehler !";
inline constexpr const char FUNCTION_VCC_KINDS[] =
    "LDatenvergleichsfehler bei unterem Vcc-Grenzwert !\0"
    "HDatenvergleichsfehler bei oberem Vcc-Grenzwert !\0";
inline constexpr const char FUNCTION_PROGRAM_KINDS[] =
    "LDatenvergleichsfehler bei unterem Vcc-Grenzwert !\0"
    "HDatenvergleichsfehler bei oberem Vcc-Grenzwert !\0"
    "TFehler Illegal-Bit-Test !\0"
    "RDatenvergleichsfehler (Lesen nach Programmieren) !\0";
inline constexpr const char FUNCTION_ERASE_KINDS[] =
    "ASchaltkreis nicht loeschbar !\0"
    "SSchaltkreis nicht geloescht !\0";

inline constexpr FunctionMember FUNCTION_MEMBERS[] = {
    {MENU_COPY, "Copy", FN_COPY, true, 0, FUNCTION_COMPARE_FAILED, ""},
    {MENU_BLANK, "Blank", FN_BLANK, false, 0, "Schaltkreis nicht geloescht !", ""},
    {MENU_VERIFY, "Verify", FN_VERIFY, true, 0, FUNCTION_COMPARE_FAILED, FUNCTION_VCC_KINDS},
    {MENU_ERASE, "Erase", FN_ERASE, false, 0, nullptr, FUNCTION_ERASE_KINDS},
    {MENU_PROGRAM, "Programmieren", FN_PROGRAM, true, 0, FUNCTION_COMPARE_FAILED, FUNCTION_PROGRAM_KINDS},
    {MENU_FILL, "Fill", FN_FILL, true, 0, nullptr, ""},
    {MENU_ADDSUM, "Additive Summe", FN_ADD_SUM, false, 2, nullptr, ""},
    {MENU_CRCSUM, "Zyklische Summe", FN_CRC_SUM, false, 3, nullptr, ""},
};


constexpr bool function_member_with_ram(int id) {
  for (const FunctionMember& m : FUNCTION_MEMBERS)
    if (m.id == id) return m.with_ram;
  return false;
}

}  // namespace talveros
