// Finding the runs of names in the chip-list tables: a group's manufacturers, a manufacturer's
// types. The tables come from the FENK, so every step is bounded by the table and by the marks:
// a missing group or manufacturer gives an empty run, never a run of another group.
#pragma once

#include <string_view>

namespace talveros {

// The position after the ':' that opens the group (0, 1 or 2), or the table's size when the table
// has no such group.
int group_run(std::string_view table, int group);
// The position of the first type of manufacturer number `manufacturer` in the group: the group's
// run with the runs of the manufacturers before it skipped, entry by entry.
int type_run(std::string_view table, int group, int manufacturer);
// The group of a group digit: '1' and '2' name groups 1 and 2, anything else group 0.
int group_of_digit(char digit);

}  // namespace talveros
