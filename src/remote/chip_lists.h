// The PC's copy of the FENK's chip list and user list, filled when remote control starts.
#pragma once

#include <cstdint>

namespace talveros {

inline constexpr int USER_LIST_ENTRIES = 36;
inline constexpr int TYPE_TABLE_SIZE = 10000;

struct ChipLists {
  char manufacturer_table[1000];
  char type_table[TYPE_TABLE_SIZE];
  int16_t group_start[2][2];  // [table: 0 manufacturers, 1 types][group 1, group 2]
  char user_list[USER_LIST_ENTRIES * 16 + 1];
};

extern ChipLists chip_lists;

}  // namespace talveros
