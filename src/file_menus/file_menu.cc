/*
 * Turns the file names of the parameter block into open streams and reports failures on the
 * message line. An output passes from create_output_file through the menu's writer to
 * finish_output, which alone decides whether it is completed or discarded.
 */
#include "file_menus/file_menu.h"

#include "platform/file_services.h"
#include "screen/console_key_watch.h"
#include "screen/screen.h"
#include "screen/screen_text.h"

namespace talveros {

bool confirm_write(std::string_view question) {
  show_message(question);
  KeyCode key = read_key();
  if (key == 'J' || key == 'j') return true;
  // Only a refusal clears the line; after a yes the question stays until the write puts its own
  // message there.
  show_message("");
  return false;
}

void show_file_name(int col, int row, std::string_view name) {
  goto_xy(col, row);
  console().put(padded_name(name.substr(0, 30), 30));
  console().flush();
}

std::unique_ptr<ByteSource> open_input_file(const ParamBlock& pb) {
  // Marked before the name is even looked at, so that keys typed during the transfer are thrown
  // away and do not act on the menu.
  console().mark_busy();
  std::string name = file_name(pb.input_file);
  if (name.empty()) {
    show_message("Kein Dateiname angegeben.");
    return nullptr;
  }
  auto in = file_services().open_input(name);
  if (!in) show_message("Datei nicht gefunden.");
  return in;
}

std::unique_ptr<ByteSink> create_output_file(const ParamBlock& pb) {
  console().mark_busy();
  std::string name = file_name(pb.output_file);
  if (name.empty()) {
    show_message("Kein Dateiname angegeben.");
    return nullptr;
  }
  auto out = file_services().create_output(name, &console_key_watch());
  if (!out) show_message("Fehler beim Einrichten der Datei.");
  return out;
}

void finish_output(ByteSink& out, bool written, std::string_view done_text) {
  // A failed writer skips finish() and goes straight to discard(); a finish() that fails is
  // discarded as well.
  bool ok = written && out.finish();
  if (!ok) out.discard();
  show_message(ok ? done_text : "Fehler beim Schreiben.");
}

Progress progress_at(int col) {
  // The column is captured by value because the returned function is called after progress_at has
  // ended.
  return [col](uint32_t address) {
    goto_xy(col, MESSAGE_ROW);
    console().printf("%05lX", static_cast<unsigned long>(address));
    console().flush();
  };
}

}  // namespace talveros
