// TALVEROS: EPROM data preparation and remote control of the FENK chip programmer.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "app/console.h"
#include "app/console_key_watch.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "app/settings_file.h"
#include "platform/exit_signals.h"
#include "platform/serial_port_posix.h"
#include "platform/terminal_posix.h"
#include "serial/serial_link.h"

namespace {

talveros::ParamBlock g_params;
constexpr char kClosing[] = "TALVEROS beendet.\n\r";

// SIGTERM, SIGHUP, SIGINT: saved like a normal quit, without the confirmation.
void on_terminate(int) {
  talveros::save_settings(g_params);
  talveros::restore_terminal();
  talveros::write_all(1, kClosing, sizeof kClosing - 1);
  _exit(talveros::EXIT_CODE);
}

}  // namespace

int main(int, char**) {
  using namespace talveros;
  if (!PosixTerminal::is_terminal()) {
    std::fprintf(stderr, "TALVEROS braucht ein Terminal (Standardein- und -ausgabe).\n");
    return EXIT_CODE;
  }
  install_exit_signals(on_terminate);
  PosixTerminal terminal;
  Console con(terminal);
  set_console(&con);
  con.wait_for_usable_size();
  // The link opens COM1/COM2 through the system's serial driver and watches the console's keys.
  PosixSerialOpener serial_opener;
  serial_link().use_opener(&serial_opener);
  serial_link().use_keys(&console_key_watch());

  if (!start_up(g_params)) {
    terminal.restore();
    std::fputs("\n\rNicht genug freier Speicherplatz.\n\r", stdout);
    return EXIT_CODE;
  }
  run_main_loop(g_params);
  serial_link().use_opener(nullptr);  // closes the port
  int save_error = shut_down(g_params);
  con.put("\x1b[2J");
  con.flush();
  terminal.restore();
  std::fputs(kClosing, stdout);
  std::fflush(stdout);
  if (save_error != 0) {
    std::fprintf(stderr, "TALVEROS: %s konnte nicht gespeichert werden: %s\n", SETTINGS_FILE,
                 std::strerror(save_error));
  }
  return EXIT_CODE;
}
