/*
 * Links the choice of a manufacturer to the choice of a type out of the chip-list tables. Showing
 * the manufacturers stores where their run starts in list_cursor, and choosing one moves that
 * cursor on to the chosen name. The number chosen stays in selected_number, from which the type
 * step finds its run, so the manufacturer has to be chosen before the types are shown.
 */
#include "remote/chip_list_steps.h"

#include "model/app_state.h"
#include "remote/choice_list.h"
#include "remote/list_runs.h"
#include "remote/selection_status.h"
#include "remote/selection_tables.h"
#include "screen/screen.h"

namespace talveros {
namespace {

int chosen_group(const ParamBlock& p, const ChipListSteps& steps) {
  return group_of_digit(p.param_line[steps.group_at]);
}

}  // namespace

void prepare_manufacturer_step(ParamBlock& p, const ChipListSteps& steps) {
  p.param_from = 0;
  p.param_to = static_cast<int16_t>(steps.line_last);
  p.param_line[steps.line_last] = '\r';
}

void show_manufacturers(ParamBlock& p, const ChipListSteps& steps) {
  clear_row(24);
  list_cursor = static_cast<int16_t>(group_run(manufacturer_names(), chosen_group(p, steps)));
  paint_choice_list(manufacturer_names(), list_cursor);
}

void choose_manufacturer(KeyCode key, ParamBlock& p, const ChipListSteps& steps) {
  if (!choose_by_letter(key, p, steps.manufacturer_at)) {
    line_state = LINE_OK;
    return;
  }
  // choose_by_letter has just set selected_number, so entry 2 of a run starting at 1 puts the
  // cursor at 1 + 16 * 2 = 33.
  list_cursor = static_cast<int16_t>(list_cursor + CHOICE_NAME_WIDTH * selected_number);
  paint_manufacturer_status(manufacturer_names(), list_cursor);
  next_menu = steps.type_menu;
}

void show_types(ParamBlock& p, const ChipListSteps& steps) {
  list_cursor =
      static_cast<int16_t>(type_run(type_names(), chosen_group(p, steps), selected_number));
  paint_choice_list(type_names(), list_cursor);
}

void choose_type(KeyCode key, ParamBlock& p, const ChipListSteps& steps) {
  if (choose_by_letter(key, p, steps.type_at)) {
    steps.type_chosen(p);
  } else {
    line_state = LINE_OK;
  }
}

}  // namespace talveros
