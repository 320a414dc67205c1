/*
 * Hands out views of the global chip lists without copying, so they cover the whole arrays and
 * readers must stop at the end marks.
 */
#include "remote/selection_tables.h"

#include "remote/chip_lists.h"
#include "remote/choice_list.h"

namespace talveros {

std::string_view manufacturer_names() {
  return {chip_lists.manufacturer_table, sizeof chip_lists.manufacturer_table};
}

std::string_view type_names() { return {chip_lists.type_table, sizeof chip_lists.type_table}; }

std::string_view user_list_names() {
  // With 36 names of 16 characters this is index 576, just behind a full list.
  chip_lists.user_list[USER_LIST_ENTRIES * CHOICE_NAME_WIDTH] = '*';
  return {chip_lists.user_list, sizeof chip_lists.user_list};
}

}  // namespace talveros
