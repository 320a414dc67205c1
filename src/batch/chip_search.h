// Finding a chip type by its name in the FENK's chip list as the PC holds it (remote/chip_lists.h):
// case-insensitive, the FENK's 'd' (stored as the micro sign) read as 'd', trailing blanks not
// counted; "MANUFACTURER/TYPE" picks one of several types of the same name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "remote/chip_lists.h"

namespace talveros {

struct ChipChoice {
  int group = 0;         // 0 EPROM, 1 EEPROM and flash EPROM, 2 CPU
  int manufacturer = 0;  // the number within the group
  int type = 0;          // the number within the manufacturer
  std::string manufacturer_name;
  std::string type_name;
};

struct ChipSearch {
  std::vector<ChipChoice> matches;     // the types of exactly that name
  std::vector<std::string> similar;    // without a match: "MANUFACTURER/TYPE" of names containing it
};

ChipSearch find_chip(const ChipLists& lists, std::string_view name);

// "MANUFACTURER/TYPE" of a choice, both without their trailing blanks.
std::string chip_label(const ChipChoice& choice);

}  // namespace talveros
