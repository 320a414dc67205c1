/*
 * Defines the program-wide state words. The two menu start values are constants used by both the
 * initializers and reset_state_words, so start and reset agree on them.
 */
#include "model/app_state.h"

namespace talveros {

PcBuffer pc_buffer;

namespace {

constexpr int16_t START_CURRENT_MENU = 0;
constexpr int16_t START_NEXT_MENU = 1;

}  // namespace

int16_t current_menu = START_CURRENT_MENU;
int16_t next_menu = START_NEXT_MENU;
int16_t quit_requested = 0;
int16_t line_state = LINE_OK;
int16_t remote_notice = 0;
int16_t remote_ready = 0;

void reset_state_words() {
  current_menu = START_CURRENT_MENU;
  next_menu = START_NEXT_MENU;
  quit_requested = 0;
  line_state = LINE_OK;
  remote_notice = 0;
  remote_ready = 0;
}

}  // namespace talveros
