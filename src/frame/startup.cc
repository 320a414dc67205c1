/*
 * Brings the program up in dependent order, settings, buffer, then picture, and saves the record
 * at the end.
 */
#include "frame/startup.h"

#include <csignal>

#include "buffer/range_fill.h"
#include "frame/main_loop.h"
#include "frame/settings_file.h"
#include "model/app_state.h"
#include "screen/screen.h"

namespace talveros {
namespace {

volatile std::sig_atomic_t g_settings_loaded = 0;

}  // namespace

bool settings_loaded() { return g_settings_loaded != 0; }

bool start_up(ParamBlock& p, int32_t max_buffer) {
  hide_cursor();
  remote_ready = 0;
  load_settings(p);
  // Replaces the size loaded with the record; the clamp below needs the real one.
  p.buffer_size = pc_buffer.allocate(max_buffer);
  if (p.buffer_size == 0) {
    console().put("\n\rNicht genug freier Speicherplatz.\n\r");
    console().flush();
    return false;
  }
  clamp_to_buffer(p, p.buffer_size);
  // Set only after the clamp, so a signal arriving earlier never sees a half-fitted record as
  // ready.
  g_settings_loaded = 1;
  register_all_menus();
  paint_frame();
  paint_banner();
  fill_range(p, 0xFF);
  show_message("");
  return true;
}

int shut_down(ParamBlock& p) {
  show_message("Parameter werden abgespeichert, bitte warten...");
  // A failed save is not reported here; the caller gets the result.
  return save_settings(p);
}

}  // namespace talveros
