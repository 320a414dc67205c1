// TALVEROS: EPROM data preparation and remote control of the FENK chip programmer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "batch/batch_main.h"
#include "frame/command_line.h"
#include "frame/command_line_actions.h"
#include "frame/main_loop.h"
#include "frame/run_trace.h"
#include "frame/settings_file.h"
#include "frame/startup.h"
#include "platform/exit_signals.h"
#include "platform/program_terminal.h"
#include "platform/serial_opener.h"
#include "screen/console.h"
#include "screen/console_key_watch.h"
#include "serial/serial_link.h"

namespace {

talveros::ParamBlock g_params;
constexpr char kClosing[] = "TALVEROS beendet.\n\r";

// SIGTERM, SIGHUP, SIGINT, SIGQUIT: saved like a normal quit, without the confirmation. Before
// start-up has loaded the settings there is nothing to save, and the file stays as it is.
void on_terminate(int) {
  int save_error = talveros::settings_loaded() ? talveros::save_settings(g_params) : 0;
  talveros::restore_terminal();
  talveros::write_to_terminal_now(kClosing, sizeof kClosing - 1);
  if (save_error != 0) {
    const char* line = talveros::settings_save_failure_line(save_error);
    talveros::write_error_now(line, std::strlen(line));
  }
  std::_Exit(talveros::EXIT_CODE);
}

// The end of every quit the user asks for: from the main menu, or from the notice of a window
// too small (also before start-up, when nothing has been loaded that could be saved).
[[noreturn]] void quit() {
  using namespace talveros;
  serial_link().use_opener(nullptr);  // closes the port
  int save_error = settings_loaded() ? shut_down(g_params) : 0;
  console().clear_screen();
  console().update_now();
  restore_terminal();
  std::fputs(kClosing, stdout);
  std::fflush(stdout);
  if (save_error != 0) std::fputs(settings_save_failure_line(save_error), stderr);
  std::exit(EXIT_CODE);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace talveros;
  // The command line first: help, version, port list and wrong options end here, before the
  // terminal is touched.
  const CommandLine command = parse_command_line(argc, argv);
  if (std::optional<int> done = run_command_line_actions(command, stdout, stderr)) return *done;
  // Without the screen: the steps of the command line, then the exit code.
  if (command.action == CommandAction::BATCH) return run_batch(command);
  // The link opens COM1/COM2 through the system's serial driver, the named devices where given.
  static std::unique_ptr<SerialOpener> serial_opener = make_serial_opener(command.ports);
  serial_link().use_opener(serial_opener.get());
  if (!command.trace_file.empty()) start_run_trace(command.trace_file);

  if (!has_program_terminal()) {
    std::fprintf(stderr, "TALVEROS braucht ein Terminal (Standardein- und -ausgabe).\n");
    return EXIT_CODE;
  }
  install_exit_signals(on_terminate);
  std::unique_ptr<Terminal> terminal = open_program_terminal();
  if (!terminal) {
    // Only a Windows console can refuse: its standard output is no screen buffer to draw on.
    std::fprintf(stderr, "TALVEROS braucht ein Konsolenfenster; die Standardausgabe ist keines.\n");
    return EXIT_CODE;
  }
  Console con(*terminal);
  set_console(&con);
  con.set_quit_action(quit);
  con.wait_for_usable_size();
  serial_link().use_keys(&console_key_watch());  // the keys every wait of the link watches

  if (!start_up(g_params)) {
    restore_terminal();
    std::fputs("\n\rNicht genug freier Speicherplatz.\n\r", stdout);
    return EXIT_CODE;
  }
  run_main_loop(g_params);
  quit();
}
