// The state of one run without the screen while its steps run, and the steps themselves. Each
// step calls the same exchanges, transfers and file readers and writers as the menus; where a
// menu paints or asks for a key, the step reports through the BatchReporter instead.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "batch/batch_plan.h"
#include "batch/batch_reporter.h"
#include "model/param_block.h"

namespace talveros {

struct BatchSession {
  ParamBlock& p;
  const BatchPlan& plan;
  BatchReporter& report;
  // Where the menus would stand after the last step: the remote-control menu (its lists read and
  // its status refreshed) or the transfer menu (its route sent). The next step enters its menu
  // as a user would, with that menu's exchanges, only when it is not already there.
  bool in_remote_control = false;
  bool in_transfer_menu = false;
};

struct StepResult {
  int code = BATCH_OK;  // BATCH_OK or the run's exit code
  std::string text;     // the step's line after "step: "
};

// An address as the menus show it: five upper-case hexadecimal digits.
inline std::string hex5(int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%05llX", static_cast<unsigned long long>(value));
  return text;
}

// The text and exit code of a broken link (or of a stop request that gave a wait up).
StepResult link_broken();

StepResult run_file_step(BatchSession& s, const BatchStep& step);       // load, save, pcsum
StepResult run_transfer_step(BatchSession& s, const BatchStep& step);   // send, receive
StepResult run_remote_step(BatchSession& s, const BatchStep& step);     // chip, functions, sum

}  // namespace talveros
