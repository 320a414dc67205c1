/*
 * Looks up a chip type by name in two packed name tables, walking group, then manufacturer, then
 * type. Both sides of a comparison pass through the same normalising, so case, padding and the
 * micro sign make no difference, while the names kept for display retain their case. The numbers
 * in a result are places counted from 0 within their run.
 */
#include "batch/chip_search.h"

#include <cctype>

#include "remote/list_runs.h"

namespace talveros {
namespace {

constexpr size_t SIMILAR_LIMIT = 12;

// Upper case, the micro sign as 'D', blanks at either end cut.
std::string normal(std::string_view name) {
  std::string s;
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == 0xE6) c = 'd';
    s += static_cast<char>(std::toupper(c));
  }
  size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A separator where the next name would begin ends the run. The length test comes first, so
// neither this read nor the caller's substr passes the table's end.
bool run_ends(std::string_view table, int at) {
  if (at + CHIP_NAME_LEN > static_cast<int>(table.size())) return true;
  char c = table[at];
  return c == ':' || c == ',' || c == '*';
}

std::string shown(std::string_view name) {
  std::string s;
  for (char ch : name) s += static_cast<unsigned char>(ch) == 0xE6 ? 'd' : ch;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::string chip_label(const ChipChoice& choice) { return choice.manufacturer_name + "/" + choice.type_name; }

ChipSearch find_chip(const ChipLists& lists, std::string_view name) {
  std::string wanted = normal(name), wanted_maker;
  // Each half is normalised again, so blanks around the slash drop out: "amd / m2716" gives AMD
  // and M2716.
  if (size_t slash = wanted.find('/'); slash != std::string::npos) {
    wanted_maker = normal(wanted.substr(0, slash));
    wanted = normal(wanted.substr(slash + 1));
  }
  const std::string_view makers(lists.manufacturer_table, MANUFACTURER_TABLE_SIZE);
  const std::string_view types(lists.type_table, TYPE_TABLE_SIZE);
  ChipSearch found;
  for (int group = 0; group < CHIP_GROUPS; ++group) {
    int maker_at = group_run(makers, group);
    for (int maker = 0; !run_ends(makers, maker_at + maker * CHIP_NAME_LEN); ++maker) {
      std::string_view maker_name = makers.substr(maker_at + maker * CHIP_NAME_LEN, CHIP_NAME_LEN);
      int type_at = type_run(types, group, maker);
      for (int type = 0; !run_ends(types, type_at + type * CHIP_NAME_LEN); ++type) {
        std::string_view type_name = types.substr(type_at + type * CHIP_NAME_LEN, CHIP_NAME_LEN);
        ChipChoice choice{group, maker, type, shown(maker_name), shown(type_name)};
        std::string t = normal(type_name), m = normal(maker_name);
        bool maker_fits = wanted_maker.empty() || m == wanted_maker;
        // An exact name under another manufacturer lands among the similar ones, which can also
        // fill beside a match. An empty name is kept out there, as find would hit everywhere.
        if (t == wanted && maker_fits) found.matches.push_back(choice);
        else if (!wanted.empty() && t.find(wanted) != std::string::npos && found.similar.size() < SIMILAR_LIMIT)
          found.similar.push_back(chip_label(choice));
      }
    }
  }
  return found;
}

}  // namespace talveros
