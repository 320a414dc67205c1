// The two list steps that the full-list type selection and the user-list definition share: the
// manufacturers of the chosen group, then the types of the chosen manufacturer. The two differ
// only in their menus, their screens and where the line holds the group and the numbers.
#pragma once

#include "app/menu_screen.h"
#include "app/param_block.h"
#include "platform/key_codes.h"

namespace talveros {

struct ChipListSteps {
  int16_t manufacturer_menu;
  int16_t type_menu;
  const MenuScreen* manufacturer_screen;
  const MenuScreen* type_screen;
  int group_at;         // the group digit in param_line
  int manufacturer_at;  // the low digit of the manufacturer number
  int type_at;          // the low digit of the type number
  int line_last;        // the line's CR: it is sent from index 0 to here
};

// Display and key handler of the manufacturer step. A chosen manufacturer is shown in the status
// field and leads to the type step.
void manufacturer_step_display(ParamBlock& p, const ChipListSteps& steps);
void manufacturer_step_key(KeyCode key, ParamBlock& p, const ChipListSteps& steps);

// Display of the type step; its key handler handles ESC, help and invalid letters itself and
// returns true when a letter chose a type (the number is in the line): the caller then sends
// its line and shows the prompt.
void type_step_display(ParamBlock& p, const ChipListSteps& steps);
bool type_step_key(KeyCode key, ParamBlock& p, const ChipListSteps& steps);

}  // namespace talveros
