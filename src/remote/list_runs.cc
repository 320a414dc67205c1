#include "remote/list_runs.h"

#include "remote/choice_list.h"

namespace talveros {

int group_run(std::string_view table, int group) {
  int size = static_cast<int>(table.size());
  int seen = -1;
  // Group openers stand between entries, so the table is walked entry by entry: a ':' inside a
  // name is not taken for one.
  for (int at = 0; at < size;) {
    char c = table[at];
    if (c == '*') break;
    if (c == ':') {
      if (++seen == group) return at + 1;
      ++at;
    } else if (c == ',') {
      ++at;
    } else {
      at += CHOICE_NAME_WIDTH;
    }
  }
  return size;
}

int type_run(std::string_view table, int group, int manufacturer) {
  int size = static_cast<int>(table.size());
  int at = group_run(table, group);
  for (int skipped = 0; skipped < manufacturer && at < size;) {
    char c = table[at];
    if (c == ':' || c == '*') return size;  // the group has fewer manufacturers
    if (c == ',') {
      ++skipped;
      ++at;
    } else {
      at += CHOICE_NAME_WIDTH;
    }
  }
  return at < size ? at : size;
}

int group_of_digit(char digit) { return digit == '1' ? 1 : digit == '2' ? 2 : 0; }

}  // namespace talveros
