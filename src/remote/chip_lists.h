// The PC's copy of the FENK's chip list and user list, filled while the list outputs arrive
// (after "R1,A,0,0", "O", "X"). Layout, for the type selection, the user-list menus and printing:
//   manufacturer_table: per group ':' then the 16-character manufacturer names; '*' at the end.
//   type_table: per group ':' then per manufacturer its 16-character type names, every run but
//     a group's first preceded by ','; '*' at the end.
//   group_start[k]: where the ':' of group k+1 (EEPROM, CPU) stands in each table; group 0
//     (EPROM) opens at 0.
//   user_list: up to 36 entries of 16 characters, then '*'.
// Type names and user-list entries hold 0xE6 (micro sign) for every 'd' the FENK sent. A table
// that would overflow keeps what fits and still ends with '*'; lines of a fourth group are not
// stored, and a missing group starts at the end mark (it is empty).
#pragma once

#include <cstdint>

#include "model/param_block.h"

namespace talveros {

inline constexpr int MANUFACTURER_TABLE_SIZE = 1000;
inline constexpr int TYPE_TABLE_SIZE = 20000;
inline constexpr int CHIP_NAME_LEN = 16;
inline constexpr int USER_LIST_ENTRIES = 36;
inline constexpr int CHIP_GROUPS = 3;

struct GroupStart {
  int16_t manufacturer;
  int16_t type;
};

struct ChipLists {
  char manufacturer_table[MANUFACTURER_TABLE_SIZE];
  char type_table[TYPE_TABLE_SIZE];
  GroupStart group_start[CHIP_GROUPS - 1];
  char user_list[USER_LIST_ENTRIES * CHIP_NAME_LEN + 1];
};

extern ChipLists chip_lists;

// Read the list output that the FENK has been told to send ("X" just went out). They end with
// line_state LINE_END when the list's end mark came, LINE_BREAK on a time-out.
void read_chip_list(ParamBlock& p);
void read_user_list(ParamBlock& p);

}  // namespace talveros
