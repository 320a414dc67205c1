/*
 * Turns a command line into a run and its exit code. Help and a wrong command line return first;
 * then the settings, the PC buffer and the working range go into one parameter block and the stop
 * request is installed. The serial link gets an opener only when a step of the plan needs the
 * port. After the steps the link lets go of the opener, and the trace is flushed.
 */
#include "batch/batch_main.h"

#include <cstdio>
#include <memory>

#include "batch/batch_plan.h"
#include "batch/batch_reporter.h"
#include "batch/batch_runner.h"
#include "frame/posted_notice.h"
#include "frame/run_trace.h"
#include "frame/settings_file.h"
#include "model/app_state.h"
#include "platform/serial_opener.h"
#include "platform/stop_request.h"
#include "serial/serial_link.h"

namespace talveros {
namespace {

ParamBlock g_batch_params;

int usage_error(const std::string& message) {
  std::fprintf(stderr, "talveros --batch: %s\n'talveros --batch --help' zeigt die Schritte und Optionen.\n",
               message.c_str());
  return BATCH_USAGE;
}

}  // namespace

int run_batch(const CommandLine& command) {
  BatchPlan plan = parse_batch_plan(command.batch_args);
  // Looked at before the error, since a plan can carry both: --help followed by a wrong word still
  // prints the help.
  if (plan.help) {
    std::fputs(batch_help_text().c_str(), stdout);
    return BATCH_OK;
  }
  if (!plan.error.empty()) return usage_error(plan.error);

  ParamBlock& p = g_batch_params;
  load_settings(p);
  p.buffer_size = pc_buffer.allocate(0x80000);
  // Returning here also keeps the inclusive end buffer_size - 1 used below from dropping under
  // zero.
  if (p.buffer_size == 0) {
    std::fputs("Nicht genug freier Speicherplatz.\n", stderr);
    return BATCH_FILE_FAILED;
  }
  clamp_to_buffer(p, p.buffer_size);
  // Comes after load_settings, so --range replaces the stored working range for this run.
  if (plan.range) {
    if (plan.range->end >= p.buffer_size) return usage_error("--range: der PC-Puffer endet bei " + std::to_string(p.buffer_size - 1) + ".");
    p.buf_start = plan.range->start;
    p.buf_end = plan.range->end;
  }
  // Unwritten bytes read as an erased EPROM's: the whole buffer starts as FFH.
  fill_buffer(pc_buffer, 0, p.buffer_size - 1, 0xFF);

  install_stop_request();
  static std::unique_ptr<SerialOpener> opener;
  if (plan_needs_port(plan)) {
    // The unique_ptr keeps the ownership; the link is handed a bare pointer.
    opener = make_serial_opener(command.ports);
    serial_link().use_opener(opener.get());
    serial_link().use_keys(&stop_key_watch());
    if (!command.trace_file.empty()) start_run_trace(command.trace_file);
  }

  BatchReporter report(stdout, stderr, plan.quiet, is_terminal(stderr));
  int code = run_batch_plan(p, plan, report, stdin);
  serial_link().use_opener(nullptr);  // closes the port
  flush_run_trace();
  // A trace file that could not be written is said once, on standard error.
  std::string notice = take_posted_notice();
  if (!notice.empty()) std::fprintf(stderr, "talveros: %s\n", notice.c_str());
  return code;
}

}  // namespace talveros
