#include "frame/main_loop.h"
#include "screen/menu.h"

namespace talveros {
namespace {

// Every number from 0 to MENU_COUNT - 1 names exactly one menu.
constexpr bool menu_numbers_are_dense() {
  constexpr int numbers[] = {
#define TALVEROS_MENU_NUMBER(name, number, description) number,
      TALVEROS_MENUS(TALVEROS_MENU_NUMBER)
#undef TALVEROS_MENU_NUMBER
  };
  for (int i = 0; i < MENU_COUNT; ++i) {
    int seen = 0;
    for (int n : numbers) seen += n == i;
    if (seen != 1) return false;
  }
  return true;
}
static_assert(menu_numbers_are_dense());

}  // namespace

void register_all_menus() {
#define TALVEROS_MENU_HANDLERS(name, number, description)          \
  menu_display_handlers[name] = menu_display_handler<description>; \
  menu_key_handlers[name] = menu_key_handler<description>;
  TALVEROS_MENUS(TALVEROS_MENU_HANDLERS)
#undef TALVEROS_MENU_HANDLERS
}

}  // namespace talveros
