// The simulated FENK's chip list: three groups (EPROM, EEPROM and flash EPROM, CPU), their
// manufacturers and types, with each type's size and data width.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fenk {

struct ChipType {
  std::string name;       // as the list shows it (up to 16 characters; 'd' stands for the micro sign)
  uint32_t size;          // bytes
  bool word_wide;         // a 16-bit chip: takes the 16-bit split list
  bool has_identifier;    // answers the silicon-identifier read
  bool electrically_erasable;
};

struct Manufacturer {
  std::string name;
  std::vector<ChipType> types;
};

struct ChipGroup {
  std::string word;  // "EPROM", "EEPROM", "CPU"
  std::vector<Manufacturer> manufacturers;
};

using ChipCatalog = std::vector<ChipGroup>;

// The catalogue the simulator starts with (a few hundred types).
const ChipCatalog& default_catalog();

struct ChipRef {
  int group = 0;
  int manufacturer = 0;
  int type = 0;
  bool operator==(const ChipRef&) const = default;
};

// nullptr when the reference lies outside the catalogue.
const ChipType* find_type(const ChipCatalog& catalog, ChipRef ref);
// The first type whose name is name (exact), if any.
bool find_type_by_name(const ChipCatalog& catalog, const std::string& name, ChipRef* ref);

}  // namespace fenk
