#include "remote/device_params_menu.h"

#include <algorithm>
#include <cstring>

#include "app/app_state.h"
#include "app/console.h"
#include "app/help_pages.h"
#include "app/menu_ids.h"
#include "app/screen.h"
#include "remote/remote_link.h"
#include "remote/commands.h"
#include "remote/replies.h"

namespace talveros {
namespace {

const MenuScreen device_params_screen = {5,
                                         {"Parameter aendern", "ESC = Menue -> Remote-Control ", "",
                                          "  1 = Einstecktest:           ",
                                          "  2 = Autom. Typidentifikation:    ",
                                          "  3 = Vcc-Grenzwerttest:           "}};

constexpr int VALUE_COLUMN = 37;

char digit_of(uint8_t value) { return static_cast<char>('0' + std::min<uint8_t>(value, 9)); }

const char* on_off(char digit) { return digit == '0' ? "ein" : "aus"; }

const char* vcc_text(char digit) {
  switch (digit) {
    case '0': return "ein";
    case '1': return "aus";
    case '2': return " 5%";
    case '3': return "10%";
    default: return "   ";
  }
}

char toggled(char digit) { return digit == '0' ? '1' : '0'; }

void put_value(int row, const char* text) {
  goto_xy(VALUE_COLUMN, row);
  console().put(text);
}

void leave_on_break() {
  next_menu = MENU_MAIN;
  show_cursor();
}

}  // namespace

void build_device_params_line(ParamBlock& p, uint8_t insertion, uint8_t identification,
                              uint8_t vcc) {
  put_line_template(p, LINE_DEVICE_PARAMS);
  p.param_line[DEVICE_INSERTION_AT] = digit_of(insertion);
  p.param_line[DEVICE_IDENTIFICATION_AT] = digit_of(identification);
  p.param_line[DEVICE_VCC_AT] = digit_of(vcc);
  p.param_from = 0;
  p.param_to = static_cast<int16_t>(line_last(LINE_DEVICE_PARAMS));
}

char next_vcc_digit(char digit) { return digit >= '0' && digit < '3' ? digit + 1 : '0'; }

void paint_device_params(ParamBlock& p) {
  put_value(6, on_off(p.param_line[DEVICE_INSERTION_AT]));
  put_value(7, on_off(p.param_line[DEVICE_IDENTIFICATION_AT]));
  put_value(8, vcc_text(p.param_line[DEVICE_VCC_AT]));
  console().flush();
}

void device_params_menu_display(ParamBlock& p) {
  hide_cursor();
  show_message("Bitte warten ...");
  if (!remote_short(p, CMD_DEVICE_PARAMS) || !remote_read_device_params(p)) {
    leave_on_break();
    return;
  }
  DeviceParamsReply reply(p);
  build_device_params_line(p, reply.insertion_test(), reply.identification(), reply.vcc_limit_test());
  paint_menu(device_params_screen);
  paint_device_params(p);
  show_message("");
  paint_prompt();
}

void device_params_menu_key(KeyCode key, ParamBlock& p) {
  hide_cursor();
  next_menu = MENU_DEVICE_PARAMS;
  line_state = LINE_OK;
  switch (key) {
    case KEY_ESC:
      show_message("");
      next_menu = MENU_REMOTE;
      break;
    case '1':
      p.param_line[DEVICE_INSERTION_AT] = toggled(p.param_line[DEVICE_INSERTION_AT]);
      remote_send_line(p);
      break;
    case '2':
      p.param_line[DEVICE_IDENTIFICATION_AT] = toggled(p.param_line[DEVICE_IDENTIFICATION_AT]);
      remote_send_line(p);
      break;
    case '3':
      p.param_line[DEVICE_VCC_AT] = next_vcc_digit(p.param_line[DEVICE_VCC_AT]);
      remote_send_line(p);
      break;
    case '?':
      show_help_page(MENU_DEVICE_PARAMS, p);
      paint_menu(device_params_screen);
      break;
    default:
      beep(p);
      break;
  }
  if (line_state == LINE_BREAK) {
    leave_on_break();
    return;
  }
  paint_device_params(p);
  paint_prompt();
}

}  // namespace talveros
