// The settings record: any 0 to 400 bytes as PARAME.T21 (in the process's scratch directory: give
// libFuzzer absolute paths), then start-up, one menu switch (the menu's display as the main loop
// enters it) and the save.
//
// Input: the first byte chooses the menu (its low five bits, modulo the number of menus) and
// whether there is a file at all (bit 7); the rest is the file.
// Must hold: after start-up the working range and the editor's addresses lie in the buffer; the
// screen holds no control character (file names and all come from the file); the save succeeds
// and the settings saved load again to the very record that was saved.
// The line is the in-memory one with nobody on it and no printer can be opened, so no menu
// reaches a real port, a printer or the console.
#include <cstring>
#include <fstream>
#include <vector>

#include "frame/settings_file.h"
#include "frame/startup.h"
#include "fuzz_support.h"
#include "platform/printer_device.h"
#include "screen/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talveros;
  constexpr size_t MOST = 400;
  if (size < 1 || size - 1 > MOST) return -1;  // not kept in the corpus
  fuzz::Environment& env = fuzz::environment();
  env.use_scratch_dir();
  static bool no_printer = (set_printer_opener([](std::string_view) { return std::unique_ptr<PrinterStream>(); }), true);
  (void)no_printer;
  ParamBlock p;
  env.reset(p);
  int menu = (data[0] & 0x1F) % MENU_COUNT;
  bool file = !(data[0] & 0x80);
  std::filesystem::remove(SETTINGS_FILE);
  if (file) {
    std::ofstream out(SETTINGS_FILE, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }

  std::memset(&p, 0x5A, sizeof p);  // start-up owes nothing to what the record held before
  FUZZ_REQUIRE(start_up(p, 0x10000));
  int32_t buffer = p.buffer_size;
  FUZZ_REQUIRE(buffer == pc_buffer.size());
  FUZZ_REQUIRE(0 <= p.buf_start && p.buf_start <= p.buf_end && p.buf_end < buffer);
  FUZZ_REQUIRE(0 <= p.edit_top && p.edit_top < buffer);
  FUZZ_REQUIRE(0 <= p.edit_cursor && p.edit_cursor < buffer);
  // The working range reads FFH, the rest 00H (compared in bulk: a byte loop here would cost more
  // than the start-up it checks).
  static const std::vector<uint8_t> zeros(0x10000, 0x00), ones(0x10000, 0xFF);
  const uint8_t* b = pc_buffer.data();
  size_t start = static_cast<size_t>(p.buf_start), end = static_cast<size_t>(p.buf_end) + 1;
  FUZZ_REQUIRE(buffer <= 0x10000);
  FUZZ_REQUIRE(std::memcmp(b, zeros.data(), start) == 0);
  FUZZ_REQUIRE(std::memcmp(b + start, ones.data(), end - start) == 0);
  FUZZ_REQUIRE(std::memcmp(b + end, zeros.data(), static_cast<size_t>(buffer) - end) == 0);

  current_menu = -1;  // no menu is current: the pass paints the chosen one
  next_menu = static_cast<int16_t>(menu);
  quit_requested = 0;
  remote_ready = 0;
  try {
    run_menu_passes(p);
  } catch (const fuzz::KeysEnded&) {
  }
  console().flush();
  FUZZ_REQUIRE(env.terminal.output.between_sequences());

  FUZZ_REQUIRE(shut_down(p) == 0);
  FUZZ_REQUIRE(std::filesystem::file_size(SETTINGS_FILE) == sizeof(ParamBlock));
  ParamBlock again;
  std::memset(&again, 0xA5, sizeof again);
  load_settings(again);
  FUZZ_REQUIRE(std::memcmp(&again, &p, sizeof p) == 0);
  return 0;
}
