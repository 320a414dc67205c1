/*
 * Builds a chip list from small tables of parts and makers, then looks chips up in it by position
 * or by name. Each maker row selects parts from its family's table by index, and make_group()
 * joins prefix and part number into the type names. A ChipRef holds plain positions in the nested
 * vectors, so inserting or reordering table rows changes which chip a given reference means.
 */
#include "chip_catalog.h"

namespace fenk {
namespace {

struct Part {
  const char* base;  // generic part number
  uint32_t size;
  bool word_wide;
  bool has_identifier;
};

// The generic part numbers of each family; manufacturers put their prefix in front.
const Part kEproms[] = {
    {"2716", 0x800, false, false},      {"2732", 0x1000, false, false},   {"2764", 0x2000, false, false},
    {"27128", 0x4000, false, false},    {"27256", 0x8000, false, false},  {"27512", 0x10000, false, true},
    {"27C64", 0x2000, false, true},     {"27C128", 0x4000, false, true},  {"27C256", 0x8000, false, true},
    {"27C512", 0x10000, false, true},   {"27C010", 0x20000, false, true}, {"27C020", 0x40000, false, true},
    {"27C040", 0x80000, false, true},   {"27C080", 0x100000, false, true}, {"27C1024", 0x20000, true, true},
    {"27C2048", 0x40000, true, true},   {"27C4096", 0x80000, true, true},
};
// Maker rows point into this table by index: AMD's 4 starts at 28F256, SST's 8 at 29F010. A part
// inserted ahead of those positions shifts what these makers list.
const Part kEeproms[] = {
    {"28C16", 0x800, false, false},     {"28C64", 0x2000, false, true},   {"28C256", 0x8000, false, true},
    {"28C010", 0x20000, false, true},   {"28F256", 0x8000, false, true},  {"28F512", 0x10000, false, true},
    {"28F010", 0x20000, false, true},   {"28F020", 0x40000, false, true}, {"29F010", 0x20000, false, true},
    {"29F040", 0x80000, false, true},   {"29C256", 0x8000, false, true},  {"29C010", 0x20000, false, true},
    {"29F100", 0x20000, true, true},    {"29F400", 0x80000, true, true},
};
const Part kCpus[] = {
    {"8748", 0x400, false, false},      {"8749", 0x800, false, false},    {"8751", 0x1000, false, false},
    {"8752", 0x2000, false, false},     {"87C51", 0x1000, false, true},   {"87C52", 0x2000, false, true},
    {"87C54", 0x4000, false, true},     {"87C58", 0x8000, false, true},   {"89C51", 0x1000, false, true},
    {"89C52", 0x2000, false, true},     {"89C2051", 0x800, false, true},  {"87C751", 0x800, false, true},
};

// A step of 0 would keep the loop in make_group() from ending. For example, first 0 with step 2
// gives NEC the CPUs 8748, 8751, 87C51, 87C54, 89C51 and 89C2051.
struct Maker {
  const char* name;
  const char* prefix;
  int first;  // which parts of the family it makes: every part from first, in steps of step
  int step;
};

const Maker kEpromMakers[] = {
    {"AMD", "AM", 0, 1},          {"ATMEL", "AT", 6, 1},       {"Fairchild", "NM", 0, 2},
    {"FUJITSU", "MBM", 0, 1},     {"HITACHI", "HN", 0, 1},     {"INTEL", "D", 0, 1},
    {"MACRONIX", "MX", 6, 1},     {"MICROCHIP", "", 6, 1},     {"MITSUBISHI", "M5L", 0, 1},
    {"NEC", "dPD", 0, 1},         {"SGS-THOMSON", "M", 0, 1},  {"TEXAS INSTR.", "TMS", 0, 1},
    {"TOSHIBA", "TC", 2, 1},      {"WINBOND", "W", 6, 1},
};
const Maker kEepromMakers[] = {
    {"AMD", "AM", 4, 1},          {"ATMEL", "AT", 0, 1},       {"CATALYST", "CAT", 0, 1},
    {"INTEL", "D", 4, 1},         {"MACRONIX", "MX", 4, 1},    {"SGS-THOMSON", "M", 1, 1},
    {"SST", "SST", 8, 1},         {"XICOR", "X", 0, 1},        {"WINBOND", "W", 8, 1},
    {"HITACHI", "HN", 0, 2},
};
const Maker kCpuMakers[] = {
    {"ATMEL", "AT", 8, 1},        {"INTEL", "P", 0, 1},        {"PHILIPS", "S", 4, 1},
    {"SIEMENS", "SAB", 0, 1},     {"NEC", "dPD", 0, 2},        {"OKI", "MSM", 0, 1},
    {"Dallas", "DS", 4, 1},       {"SIGNETICS", "SC", 0, 1},
};

template <size_t NP, size_t NM>
ChipGroup make_group(const char* word, const Part (&parts)[NP], const Maker (&makers)[NM], bool erasable) {
  ChipGroup g{word, {}};
  for (const Maker& m : makers) {
    Manufacturer man{m.name, {}};
    for (size_t i = static_cast<size_t>(m.first); i < NP; i += static_cast<size_t>(m.step)) {
      const Part& p = parts[i];
      // The CPU group is passed as not erasable, but its 89C parts are. The test needs the bare
      // part number, because a full name such as AT89C51 does not begin with 89.
      bool eraseable = erasable || std::string(p.base).rfind("89", 0) == 0;
      man.types.push_back({std::string(m.prefix) + p.base, p.size, p.word_wide, p.has_identifier, eraseable});
      // Most makers also list the low-power and fast variants of the bigger parts.
      if (p.size >= 0x8000 && std::string(m.prefix) != "") {
        // The variant comes right after its plain type, as AT27C256-12 after AT27C256. In the CPU
        // table only the 87C58 is big enough to get one.
        man.types.push_back(
            {std::string(m.prefix) + p.base + "-12", p.size, p.word_wide, p.has_identifier, eraseable});
      }
    }
    g.manufacturers.push_back(std::move(man));
  }
  return g;
}

}  // namespace

const ChipCatalog& default_catalog() {
  // Built on the first call and kept until the program ends, so pointers that find_type() returns
  // into it stay valid between calls.
  static const ChipCatalog catalog = {
      make_group("EPROM", kEproms, kEpromMakers, false),
      make_group("EEPROM", kEeproms, kEepromMakers, true),
      make_group("CPU", kCpus, kCpuMakers, false),
  };
  return catalog;
}

// Each index is checked before it is used to reach the next level. Negative values must be refused
// explicitly, since vector indexing would turn them into huge unsigned positions.
const ChipType* find_type(const ChipCatalog& catalog, ChipRef ref) {
  if (ref.group < 0 || ref.group >= static_cast<int>(catalog.size())) return nullptr;
  const auto& makers = catalog[ref.group].manufacturers;
  if (ref.manufacturer < 0 || ref.manufacturer >= static_cast<int>(makers.size())) return nullptr;
  const auto& types = makers[ref.manufacturer].types;
  if (ref.type < 0 || ref.type >= static_cast<int>(types.size())) return nullptr;
  return &types[ref.type];
}

// The match is case-sensitive. *ref is written only when a name is found, so on false the caller's
// value is unchanged.
bool find_type_by_name(const ChipCatalog& catalog, const std::string& name, ChipRef* ref) {
  for (size_t g = 0; g < catalog.size(); ++g)
    for (size_t m = 0; m < catalog[g].manufacturers.size(); ++m)
      for (size_t t = 0; t < catalog[g].manufacturers[m].types.size(); ++t)
        if (catalog[g].manufacturers[m].types[t].name == name) {
          *ref = {static_cast<int>(g), static_cast<int>(m), static_cast<int>(t)};
          return true;
        }
  return false;
}

}  // namespace fenk
