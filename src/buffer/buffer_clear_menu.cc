#include "buffer/buffer_clear_menu.h"

#include "buffer/range_fill.h"
#include "model/pc_buffer.h"
#include "screen/menu.h"
#include "screen/screen.h"

namespace talveros {
namespace {

const MenuScreen BUFFER_CLEAR_SCREEN = {
    3, {"Puffer loeschen", "ESC = Hauptmenue", "  1 = Vorbesetzen mit 00H", "  2 = Vorbesetzen mit FFH"}};

// fill_range keeps to the part of the working range that lies inside the buffer.
void preset(ParamBlock& p, uint8_t value) {
  fill_range(p, value);
  show_message("Puffer initialisiert.");
}

void paint_status(ParamBlock& p) { paint_buffer_status(p); }

constexpr MenuKey BUFFER_CLEAR_KEYS[] = {
    {.key = '1', .action = [](ParamBlock& p) { preset(p, 0x00); }},
    {.key = '2', .action = [](ParamBlock& p) { preset(p, 0xFF); }},
};

}  // namespace

const Menu buffer_clear_menu = {
    .id = MENU_CLEAR,
    .screen = &BUFFER_CLEAR_SCREEN,
    .help = {3},
    .show = paint_status,
    .keys = BUFFER_CLEAR_KEYS,
};

}  // namespace talveros
