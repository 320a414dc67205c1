// The two list steps that the full-list type selection and the user-list definition share: the
// manufacturers of the chosen group, then the types of the chosen manufacturer. The two differ
// only in their menus, their screens, where the line holds the group and the numbers, and what
// follows the choice of a type.
#pragma once

#include "io/key_codes.h"
#include "model/param_block.h"
#include "screen/menu.h"

namespace talveros {

struct ChipListSteps {
  int16_t type_menu;
  int group_at;         // the group digit in param_line
  int manufacturer_at;  // the low digit of the manufacturer number
  int type_at;          // the low digit of the type number
  int line_last;        // the line's CR: it is sent from index 0 to here
  // A letter chose a type (its number is in the line): the line goes to the FENK.
  void (*type_chosen)(ParamBlock&);
};

// The pieces of the two step menus. The manufacturer step sends its line from index 0 to the CR;
// a chosen manufacturer is shown in the status field and leads to the type step.
void prepare_manufacturer_step(ParamBlock& p, const ChipListSteps& steps);
void show_manufacturers(ParamBlock& p, const ChipListSteps& steps);
void choose_manufacturer(KeyCode key, ParamBlock& p, const ChipListSteps& steps);
void show_types(ParamBlock& p, const ChipListSteps& steps);
void choose_type(KeyCode key, ParamBlock& p, const ChipListSteps& steps);

// The pieces bound to one pair of steps, in the form a menu description holds.
template <const ChipListSteps& S, void (*Paint)(ParamBlock&, const ChipListSteps&)>
void paint_with_steps(ParamBlock& p) {
  Paint(p, S);
}
template <const ChipListSteps& S, void (*Choose)(KeyCode, ParamBlock&, const ChipListSteps&)>
void choose_with_steps(KeyCode key, ParamBlock& p) {
  Choose(key, p, S);
}
template <const ChipListSteps& S>
bool manufacturer_step_enter(ParamBlock& p) {
  prepare_manufacturer_step(p, S);
  return true;
}

// The menu of either step: ESC leads back to the remote-control menu, and after the help page
// the list is painted again.
constexpr Menu chip_list_step_menu(int16_t id, const MenuScreen& screen, MenuStep enter, MenuPainter show,
                                   OtherKeyAction choose) {
  return {.id = id,
          .screen = &screen,
          .help = {id},
          .parent = MENU_REMOTE,
          .enter = enter,
          .show = show,
          .other_keys = choose,
          .painting_notice = "Bitte warten ...",
          .clears_message_on_key = false,
          .help_redisplays = true};
}
template <const ChipListSteps& S>
constexpr Menu manufacturer_step_menu(int16_t id, const MenuScreen& screen) {
  return chip_list_step_menu(id, screen, manufacturer_step_enter<S>, paint_with_steps<S, show_manufacturers>,
                             choose_with_steps<S, choose_manufacturer>);
}
template <const ChipListSteps& S>
constexpr Menu type_step_menu(int16_t id, const MenuScreen& screen) {
  return chip_list_step_menu(id, screen, nullptr, paint_with_steps<S, show_types>, choose_with_steps<S, choose_type>);
}

}  // namespace talveros
