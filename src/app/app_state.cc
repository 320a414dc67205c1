/*
 * Holds the one definition of the shared state, with its start values.
 */
#include "app/app_state.h"

namespace talveros {

PcBuffer pc_buffer;

int16_t current_menu = 0;
int16_t next_menu = 1;
int16_t quit_requested = 0;
int16_t line_state = LINE_OK;
int16_t remote_notice = 0;
int16_t remote_ready = 0;

}  // namespace talveros
