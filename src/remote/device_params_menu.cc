/*
 * Shows and changes the three test settings that the FENK keeps. On entry read_device_params
 * fetches the values and stores them as digits of an 'L' line in param_line; from then on the menu
 * works on that line. Painting turns its digits into texts, while a key changes one digit and
 * sends the whole line again, so the other two settings go out with the digits the line already
 * holds.
 */
#include "remote/device_params_menu.h"

#include <algorithm>
#include <cstring>

#include "model/app_state.h"
#include "protocol/commands.h"
#include "protocol/replies.h"
#include "remote/remote_link.h"
#include "screen/console.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/screen.h"

namespace talveros {
namespace {

// The leading number is one less than the count of lines: 5 for six lines.
const MenuScreen device_params_screen = {5,
                                         {"Parameter aendern", "ESC = Menue -> Remote-Control ", "",
                                          "  1 = Einstecktest:           ",
                                          "  2 = Autom. Typidentifikation:    ",
                                          "  3 = Vcc-Grenzwerttest:           "}};

constexpr int VALUE_COLUMN = 37;

char digit_of(uint8_t value) { return static_cast<char>('0' + std::min<uint8_t>(value, 9)); }

const char* on_off(char digit) { return digit == '0' ? "ein" : "aus"; }

// The texts here and in on_off are three characters wide, so a new one fully covers the old one.
const char* vcc_text(char digit) {
  switch (digit) {
    case '0': return "ein";
    case '1': return "aus";
    case '2': return " 5%";
    case '3': return "10%";
    default: return "   ";
  }
}

// Agrees with on_off, where only '0' is "ein": a stored 2 shows as "aus" and the key turns it to
// '0', not to '3'.
char toggled(char digit) { return digit == '0' ? '1' : '0'; }

void put_value(int row, const char* text) {
  goto_xy(VALUE_COLUMN, row);
  console().put(text);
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

namespace {

// If either exchange fails, the line is not built and the entry fails.
bool read_device_params(ParamBlock& p) {
  if (!remote_short(p, CMD_DEVICE_PARAMS) || !remote_read_device_params(p)) return false;
  DeviceParamsReply reply(p);
  build_device_params_line(p, reply.insertion_test(), reply.identification(), reply.vcc_limit_test());
  return true;
}

// The digit changes before the line is sent and is not put back on a refusal, so the next key
// continues from the refused value.
void toggle_insertion_test(ParamBlock& p) {
  p.param_line[DEVICE_INSERTION_AT] = toggled(p.param_line[DEVICE_INSERTION_AT]);
  remote_send_line(p);
}

void toggle_identification(ParamBlock& p) {
  p.param_line[DEVICE_IDENTIFICATION_AT] = toggled(p.param_line[DEVICE_IDENTIFICATION_AT]);
  remote_send_line(p);
}

void next_vcc_test(ParamBlock& p) {
  p.param_line[DEVICE_VCC_AT] = next_vcc_digit(p.param_line[DEVICE_VCC_AT]);
  remote_send_line(p);
}

constexpr MenuKey DEVICE_PARAMS_KEYS[] = {
    {.key = '1', .action = toggle_insertion_test},
    {.key = '2', .action = toggle_identification},
    {.key = '3', .action = next_vcc_test},
};

}  // namespace

const Menu device_params_menu = {
    .id = MENU_DEVICE_PARAMS,
    .screen = &device_params_screen,
    .help = {MENU_DEVICE_PARAMS},
    .parent = MENU_REMOTE,
    .enter = read_device_params,
    .show = paint_device_params,
    .refresh = paint_device_params,
    .keys = DEVICE_PARAMS_KEYS,
    .painting_notice = "Bitte warten ...",
    .clears_message_on_key = false,
    .resets_line_state = true,
};

}  // namespace talveros
