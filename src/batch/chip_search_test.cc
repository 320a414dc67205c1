/*
 * Runs the name search against small hand-built tables, with names padded to full width and
 * separators placed as the search expects them. One group is left empty, so the numbers in a
 * result also show that the walk counts groups and manufacturers correctly. The cases cover exact,
 * partial, absent and manufacturer-qualified names.
 */
#include "batch/chip_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace talveros {
namespace {

// Tables as the list readers fill them: two manufacturers in group 0, one in group 2.
std::unique_ptr<ChipLists> lists() {
  auto l = std::make_unique<ChipLists>();
  std::memset(l.get(), 0, sizeof *l);
  auto name = [](const char* n) {
    std::string s(n);
    s.resize(CHIP_NAME_LEN, ' ');
    return s;
  };
  std::string makers = ":" + name("AMD") + name("SGS-THOMSON") + ":" + ":" + name("INTEL") + "*";
  // The hex escape ends at 'P', which is no hex digit. The two colons in a row leave group 1
  // empty, so INTEL belongs to group 2.
  std::string types = ":" + name("AM27C256") + name("AM2716") + "," + name("M27C256") + name("M2716") + ":" + ":" +
                      name("\xE6PD8751") + "*";
  std::memcpy(l->manufacturer_table, makers.data(), makers.size());
  std::memcpy(l->type_table, types.data(), types.size());
  return l;
}

TEST(ChipSearch, FindsATypeByItsNameWhateverTheCase) {
  auto l = lists();
  // AM2716 contains this name too, but only the whole name counts as a match.
  ChipSearch s = find_chip(*l, "m2716");
  ASSERT_EQ(s.matches.size(), 1u);
  EXPECT_EQ(s.matches[0].group, 0);
  EXPECT_EQ(s.matches[0].manufacturer, 1);
  EXPECT_EQ(s.matches[0].type, 1);
  EXPECT_EQ(chip_label(s.matches[0]), "SGS-THOMSON/M2716");

  // The FENK's 'd' (stored as the micro sign) is typed as 'd'; the third group counts too.
  s = find_chip(*l, "dpd8751");
  ASSERT_EQ(s.matches.size(), 1u);
  EXPECT_EQ(s.matches[0].group, 2);
  EXPECT_EQ(s.matches[0].manufacturer, 0);
  EXPECT_EQ(chip_label(s.matches[0]), "INTEL/dPD8751");
}

TEST(ChipSearch, NoMatchNamesSimilarTypesAndTheManufacturerPicksAmongEqualNames) {
  auto l = lists();
  ChipSearch s = find_chip(*l, "2716");
  EXPECT_TRUE(s.matches.empty());
  EXPECT_EQ(s.similar, (std::vector<std::string>{"AMD/AM2716", "SGS-THOMSON/M2716"}));
  EXPECT_TRUE(find_chip(*l, "27C512").similar.empty());

  s = find_chip(*l, "amd/am27c256");
  ASSERT_EQ(s.matches.size(), 1u);
  EXPECT_EQ(s.matches[0].type, 0);
  // AM2716 stands only under AMD, so the manufacturer rules it out.
  EXPECT_TRUE(find_chip(*l, "INTEL/AM2716").matches.empty());
}

}  // namespace
}  // namespace talveros
