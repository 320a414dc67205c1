// The readers of the FENK's chip list and user list, on any list output.
//
// Input: the first byte chooses the list (bit 0) and whether the FENK falls silent part-way
// (bit 1), the next byte after how many characters; the rest is what the FENK sends.
// Must hold: line_state ends as LINE_END or LINE_BREAK; each table, walked entry by entry as the
// menus walk it, ends with its end mark inside the table, and every name in it is 16 printable
// characters; nothing outside the table being read is written (the tables are filled with a
// marker first); the group starts point at a group opener or the end mark; the runs the menus
// look up stay inside the tables.
#include <cstring>

#include "fuzz_support.h"
#include "remote/chip_lists.h"
#include "remote/list_runs.h"

namespace talveros {
namespace {

constexpr char UNTOUCHED = '#';

// Walks a table entry by entry (as group_run and type_run do); returns the end mark's position.
int walk(const char* table, int size, bool with_separators) {
  int at = 0;
  while (true) {
    FUZZ_REQUIRE(at < size);
    char c = table[at];
    if (c == '*') return at;
    if (with_separators && (c == ':' || c == ',')) {
      ++at;
      continue;
    }
    FUZZ_REQUIRE(at + CHIP_NAME_LEN < size);  // a name, and room for the end mark after it
    for (int i = 0; i < CHIP_NAME_LEN; ++i) FUZZ_REQUIRE(fuzz::printable(static_cast<uint8_t>(table[at + i])));
    at += CHIP_NAME_LEN;
  }
}

// Nothing after the end mark was written.
void untouched_after(const char* table, int size, int end) {
  for (int i = end + 1; i < size; ++i) FUZZ_REQUIRE(table[i] == UNTOUCHED);
}

void check_chip_list() {
  int m_end = walk(chip_lists.manufacturer_table, MANUFACTURER_TABLE_SIZE, true);
  int t_end = walk(chip_lists.type_table, TYPE_TABLE_SIZE, true);
  untouched_after(chip_lists.manufacturer_table, MANUFACTURER_TABLE_SIZE, m_end);
  untouched_after(chip_lists.type_table, TYPE_TABLE_SIZE, t_end);
  for (const GroupStart& g : chip_lists.group_start) {
    FUZZ_REQUIRE(g.manufacturer >= 0 && g.manufacturer <= m_end);
    FUZZ_REQUIRE(g.type >= 0 && g.type <= t_end);
    char m = chip_lists.manufacturer_table[g.manufacturer], t = chip_lists.type_table[g.type];
    FUZZ_REQUIRE(m == ':' || m == '*');
    FUZZ_REQUIRE(t == ':' || t == '*');
  }
  std::string_view manufacturers(chip_lists.manufacturer_table, MANUFACTURER_TABLE_SIZE);
  std::string_view types(chip_lists.type_table, TYPE_TABLE_SIZE);
  for (int group = 0; group < CHIP_GROUPS + 1; ++group) {
    int run = group_run(manufacturers, group);
    FUZZ_REQUIRE(run >= 0 && run <= MANUFACTURER_TABLE_SIZE);
    for (int manufacturer = 0; manufacturer < 4; ++manufacturer) {
      int at = type_run(types, group, manufacturer);
      FUZZ_REQUIRE(at >= 0 && at <= TYPE_TABLE_SIZE);
    }
  }
  for (char c : chip_lists.user_list) FUZZ_REQUIRE(c == UNTOUCHED);
}

void check_user_list() {
  int end = walk(chip_lists.user_list, sizeof chip_lists.user_list, false);
  FUZZ_REQUIRE(end % CHIP_NAME_LEN == 0 && end / CHIP_NAME_LEN <= USER_LIST_ENTRIES);
  untouched_after(chip_lists.user_list, sizeof chip_lists.user_list, end);
  for (char c : chip_lists.manufacturer_table) FUZZ_REQUIRE(c == UNTOUCHED);
  for (char c : chip_lists.type_table) FUZZ_REQUIRE(c == UNTOUCHED);
}

}  // namespace
}  // namespace talveros

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talveros;
  fuzz::Environment& env = fuzz::environment();
  ParamBlock p;
  env.reset(p);
  if (size < 2) return 0;
  bool user = data[0] & 1;
  bool pause = data[0] & 2;
  size_t pause_at = data[1];
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  std::memset(&chip_lists, UNTOUCHED, sizeof chip_lists);
  if (pause && pause_at < text.size()) {
    env.line.send_to_pc(text.substr(0, pause_at));
  } else {
    env.line.send_to_pc(text);
  }
  if (user) {
    read_user_list(p);
    check_user_list();
  } else {
    read_chip_list(p);
    check_chip_list();
  }
  FUZZ_REQUIRE(line_state == LINE_END || line_state == LINE_BREAK);
  return 0;
}
