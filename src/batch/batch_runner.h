// The course of a run without the screen: the steps in order, the first failure ends the run;
// with --repeat the production loop over the chips after them. Returns the exit code.
#pragma once

#include <cstdio>

#include "batch/batch_plan.h"
#include "batch/batch_reporter.h"
#include "model/param_block.h"

namespace talveros {

// answers: where the production loop reads "Enter" or "q" (standard input).
int run_batch_plan(ParamBlock& p, const BatchPlan& plan, BatchReporter& report, std::FILE* answers);

}  // namespace talveros
