#include "remote/chip_list_steps.h"

#include "app/app_state.h"
#include "app/help_pages.h"
#include "app/menu_ids.h"
#include "app/screen.h"
#include "remote/choice_list.h"
#include "remote/list_runs.h"
#include "remote/selection_tables.h"

namespace talveros {
namespace {

int chosen_group(const ParamBlock& p, const ChipListSteps& steps) {
  return group_of_digit(p.param_line[steps.group_at]);
}

// ESC and '?' act alike in both steps; true when the key was one of them.
bool leave_or_help(KeyCode key, ParamBlock& p, int16_t menu,
                   void (*display)(ParamBlock&, const ChipListSteps&), const ChipListSteps& steps) {
  if (key == KEY_ESC) {
    show_message("");
    next_menu = MENU_REMOTE;
    paint_prompt();
    return true;
  }
  if (key == '?') {
    show_help_page(menu, p);
    show_cursor();
    display(p, steps);
    return true;
  }
  return false;
}

}  // namespace

void manufacturer_step_display(ParamBlock& p, const ChipListSteps& steps) {
  hide_cursor();
  show_message("Bitte warten ...");
  p.param_from = 0;
  p.param_to = static_cast<int16_t>(steps.line_last);
  p.param_line[steps.line_last] = '\r';
  clear_menu_area();
  paint_menu_over(*steps.manufacturer_screen);
  clear_row(24);
  list_cursor = static_cast<int16_t>(group_run(manufacturer_names(), chosen_group(p, steps)));
  paint_choice_list(manufacturer_names(), list_cursor);
  show_message("");
  paint_prompt();
}

void manufacturer_step_key(KeyCode key, ParamBlock& p, const ChipListSteps& steps) {
  hide_cursor();
  next_menu = steps.manufacturer_menu;
  if (leave_or_help(key, p, steps.manufacturer_menu, manufacturer_step_display, steps)) return;
  if (!choose_by_letter(key, p, steps.manufacturer_at)) {
    line_state = LINE_OK;
  } else {
    list_cursor = static_cast<int16_t>(list_cursor + CHOICE_NAME_WIDTH * selected_number);
    paint_manufacturer_status(manufacturer_names(), list_cursor);
    next_menu = steps.type_menu;
  }
  paint_prompt();
}

void type_step_display(ParamBlock& p, const ChipListSteps& steps) {
  hide_cursor();
  show_message("Bitte warten ...");
  clear_menu_area();
  paint_menu_over(*steps.type_screen);
  list_cursor =
      static_cast<int16_t>(type_run(type_names(), chosen_group(p, steps), selected_number));
  paint_choice_list(type_names(), list_cursor);
  show_message("");
  paint_prompt();
}

bool type_step_key(KeyCode key, ParamBlock& p, const ChipListSteps& steps) {
  hide_cursor();
  next_menu = steps.type_menu;
  if (leave_or_help(key, p, steps.type_menu, type_step_display, steps)) return false;
  if (choose_by_letter(key, p, steps.type_at)) return true;
  line_state = LINE_OK;
  paint_prompt();
  return false;
}

}  // namespace talveros
