// fenk-sim: the simulated FENK on a pseudo-terminal, so that TALVEROS can be tried and tested
// without the device. `fenk-sim --link COM1` creates a pty, links it as COM1 in the current
// directory and serves until SIGTERM or SIGINT (the link is removed on the way out);
// `fenk-sim --rfc2217 [ADDR:]PORT` serves the same line as an RFC 2217 server.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "control_input_posix.h"
#include "fenk_core.h"
#include "linked_pty_posix.h"
#include "modem_lines_posix.h"
#include "rfc2217_server_posix.h"
#include "sim_event_loop_posix.h"
#include "sim_line_pacer.h"
#include "sim_options.h"

int main(int argc, char** argv) {
  using namespace fenk;
  SimOptions opt;
  if (argc == 2 && std::string(argv[1]) == "--help") {
    print_sim_usage(stderr);
    return 0;
  }
  if (!parse_sim_options(argc, argv, &opt)) {
    print_sim_usage(stderr);
    return 2;
  }
  FenkOptions fo;
  fo.ram_size = opt.ram;
  fo.user_list = opt.user_list;
  fo.list_end = opt.list_end;
  FenkCore core(fo);
  core.set_run_time(std::chrono::milliseconds(opt.run_ms));
  if (core.user_list().size() != opt.user_list.size())
    std::fprintf(stderr, "fenk-sim: some --user-list names are not in the chip list\n");

  // From here on a stop signal ends the loop in order instead of leaving the link behind.
  int stop_fd = open_stop_signals();
  LinkedPty pty(opt.link);
  if (!pty.plug()) {
    std::fprintf(stderr, "fenk-sim: cannot set up the pty\n");
    return 1;
  }
  std::FILE* log = opt.log.empty() ? nullptr : std::fopen(opt.log.c_str(), "a");
  std::optional<ControlFifo> fifo;
  if (!opt.control.empty()) fifo.emplace(opt.control);

  ModemLinesFile modem_lines;
  if (!opt.modem_lines.empty() && !modem_lines.open(opt.modem_lines)) return 1;
  if (modem_lines.is_open()) modem_lines.set_cts(core.cts());

  SimEventLoop loop(core, pty, SimLinePacer(opt.baud), log);
  if (modem_lines.is_open()) loop.use_modem_lines(&modem_lines);
  loop.add_control(STDIN_FILENO);
  if (fifo) loop.add_control(fifo->read_fd());

  std::optional<Rfc2217Server> server;
  std::string served_at;
  if (!opt.rfc2217.empty()) {
    server.emplace(core, loop, pty);
    if (!server->listen(opt.rfc2217, &served_at)) return 1;
    loop.add_guest(&*server);
  }
  std::string name = opt.link;
  if (server) name = (name.empty() ? "" : name + ", ") + "rfc2217://" + served_at;
  std::printf("fenk-sim bereit: %s -> %s%s\n", name.c_str(), pty.path().c_str(),
              opt.baud ? (" (" + std::to_string(opt.baud) + " bit/s)").c_str() : "");
  std::fflush(stdout);
  loop.run(stop_fd);
  if (log) std::fclose(log);
  return 0;
}
