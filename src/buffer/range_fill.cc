/*
 * Shows the wait message before the fill starts, so that it stands on the screen while the fill
 * runs.
 */
#include "buffer/range_fill.h"

#include "model/app_state.h"
#include "model/pc_buffer.h"
#include "screen/screen.h"

namespace talveros {

void fill_range(ParamBlock& p, uint8_t value) {
  show_message("Pufferspeicher wird initialisiert, bitte warten...");
  fill_buffer(pc_buffer, p.buf_start, p.buf_end, value);
}

}  // namespace talveros
