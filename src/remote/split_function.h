// The split function of the four function menus that use the FENK RAM: which part of a RAM data
// word belongs to the chip. The default digit comes from the split name in the status block, the
// allowed digits from the chip's split capability (byte-wise list or 16-bit list).
#pragma once

#include <cstdint>

#include "model/param_block.h"
#include "remote/function_family.h"
#include "screen/menu_screen.h"

namespace talveros {

// 1 when the byte-wise list applies to the selected chip, 0 otherwise.
extern int16_t byte_split_list;

struct Menu;
extern const Menu split8_menu;   // the chip split at 8 bits
extern const Menu split16_menu;  // and at 16 bits
extern const MenuScreen split8_screen;
extern const MenuScreen split16_screen;

inline constexpr const char* SPLIT_NAME_PROBLEM = "Splitt-Funktion-Fehler !";
inline constexpr const char* SPLIT_OFFER_PROBLEM =
    "Splitt-Auswahl nicht moeglich ( 0 oder 1 nicht vorhanden) ";


// Derives the default digit from the status block, writes it at column 39 of row and stores it
// at param_line[1]. An unknown name shows "Splitt-Funktion-Fehler !" and stores '0' (the plain,
// unsplit setting), so the line never carries a digit left over from another command.
// Returns false for an unknown name.
bool split_default(ParamBlock& p, int row);
// Sets byte_split_list from the capability and paints the allowed digits from row 10. An unknown
// capability: the message and LINE_FAULT; the 16-bit check then applies.
// Returns false for an unknown capability.
bool split_offer(ParamBlock& p);
// After a typed digit (already at param_line[1] and sent): its name, or a beep and the message.
void split_check(ParamBlock& p);

}  // namespace talveros
