/*
 * Runs the steps of a plan in order and turns their results into report lines, a verdict and the
 * exit code. Without --repeat, all steps form one stretch that ends at the first failure. With it,
 * the steps before the first chip step run once, and the rest run again for each chip until the
 * operator or a code other than a chip failure ends the loop. One session serves the whole run,
 * and a stop request is looked for around each step and each question.
 */
#include "batch/batch_runner.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "batch/batch_session.h"
#include "platform/stop_request.h"

namespace talveros {
namespace {

StepResult run_step(BatchSession& s, const BatchStep& step) {
  switch (step.kind) {
    case StepKind::LOAD:
    case StepKind::SAVE:
    case StepKind::PCSUM: return run_file_step(s, step);
    case StepKind::SEND:
    case StepKind::RECEIVE: return run_transfer_step(s, step);
    // Takes chip and the functions on the chip; a kind added later also lands here unless it gets
    // its own case.
    default: return run_remote_step(s, step);
  }
}

struct Stretch {
  int code = BATCH_OK;
  std::string failure;  // "step: text" of the step that failed
};

// Runs steps [first, last) until one fails; reports each.
Stretch run_steps(BatchSession& s, size_t first, size_t last) {
  for (size_t i = first; i < last; ++i) {
    // The value of stop_requested is itself the exit code, so it is passed on as the result.
    if (int stop = stop_requested()) return {stop, "Abgebrochen."};
    const BatchStep& step = s.plan.steps[i];
    StepResult r = run_step(s, step);
    // A step may return success although a stop came in meanwhile; it is then reported as broken
    // off. A step that failed keeps its own code and text.
    if (r.code == BATCH_OK && stop_requested()) r = {stop_requested(), "Abgebrochen."};
    if (r.code != BATCH_OK) {
      s.report.step_failed(step_name(step.kind), r.text);
      return {r.code, std::string(step_name(step.kind)) + ": " + r.text};
    }
    s.report.step_done(step_name(step.kind), r.text);
  }
  return {};
}

std::string verdict_of(int code) {
  switch (code) {
    case BATCH_OK: return "Ergebnis: alle Schritte ausgefuehrt.";
    case BATCH_CHIP_FAILED: return "Ergebnis: FEHLER am Schaltkreis (Exit-Code 1).";
    case BATCH_USAGE: return "Ergebnis: FEHLER im Aufruf (Exit-Code 2).";
    case BATCH_LINK_FAILED: return "Ergebnis: FEHLER der Verbindung zum FENK (Exit-Code 3).";
    case BATCH_FILE_FAILED: return "Ergebnis: FEHLER beim Lesen oder Schreiben einer Datei (Exit-Code 4).";
    // The codes of a stop request end up here, for example 130 for SIGINT.
    default: return "Ergebnis: abgebrochen (Exit-Code " + std::to_string(code) + ").";
  }
}

std::string clock_time() {
  char text[32] = "";
  std::time_t now = std::time(nullptr);
  if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%H:%M:%S", local);
  return text;
}

std::string log_stamp() {
  char text[32] = "";
  std::time_t now = std::time(nullptr);
  if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
  return text;
}

// The production loop's lines also go to --log, appended line by line so that a run broken off
// keeps what it counted.
class ChipLog {
 public:
  explicit ChipLog(const std::string& path) : path_(path) {}
  bool append(const std::string& line) {
    // Without --log there is nothing to write, and that counts as success.
    if (path_.empty()) return true;
    std::FILE* f = std::fopen(path_.c_str(), "a");
    if (!f) return false;
    std::fprintf(f, "%s %s\n", log_stamp().c_str(), plain_text(line).c_str());
    // Buffered text may reach the file only on closing, so a write error can show up here first.
    return std::fclose(f) == 0;
  }

 private:
  std::string path_;
};

enum class Answer { NEXT, END, STOP };

// "Enter" goes on, "q" (or the end of the input) ends; a stop request while waiting stops.
Answer next_chip(BatchReporter& report, std::FILE* answers) {
  report.ask("Naechster Schaltkreis: Enter = weiter, q = Ende");
  char line[64];
  for (;;) {
    // fgets need not set errno at the end of the input; an EINTR left from earlier would make the
    // loop read again forever.
    errno = 0;
    if (std::fgets(line, sizeof line, answers)) break;
    // Comes before the EINTR test, because the signal of a stop request may be what interrupted
    // the read.
    if (stop_requested()) return Answer::STOP;
    if (errno == EINTR) {
      // Clears the stream's error mark left by the interrupted read before reading again.
      std::clearerr(answers);
      continue;
    }
    return Answer::END;
  }
  if (stop_requested()) return Answer::STOP;
  // Only the first character counts: "quit" ends, while an empty line or any other text goes on.
  return line[0] == 'q' || line[0] == 'Q' ? Answer::END : Answer::NEXT;
}

// A chip failure is counted and the loop goes on; any other failure ends it with that code. One
// good and one failed chip followed by q give "2 Schaltkreise, 1 gut, 1 fehlerhaft" and exit code
// 1.
int production_loop(BatchSession& s, size_t chip_steps, std::FILE* answers) {
  ChipLog log(s.plan.log);
  int good = 0, failed = 0;
  auto tally = [&]() {
    return "Ergebnis: " + std::to_string(good + failed) + " Schaltkreise, " + std::to_string(good) + " gut, " +
           std::to_string(failed) + " fehlerhaft.";
  };
  bool log_failed = false;
  // The log gets the line even when --quiet keeps it off the output. A failed write is only
  // remembered, so it neither stops the production nor changes the exit code.
  auto say = [&](const std::string& line, bool failure) {
    s.report.line(line, failure);
    if (!log.append(line)) log_failed = true;
  };
  for (int chip = 1;; ++chip) {
    // The steady clock measures the duration, so setting the system time does not distort it; the
    // time of day in the line is the start. Waiting for the operator is not included.
    auto started = std::chrono::steady_clock::now();
    std::string at = clock_time();
    Stretch r = run_steps(s, chip_steps, s.plan.steps.size());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char head[64];
    std::snprintf(head, sizeof head, "Schaltkreis %d, %s, %.1f s: ", chip, at.c_str(), seconds);
    if (r.code == BATCH_OK) {
      ++good;
      say(head + std::string("gut"), false);
    } else if (r.code == BATCH_CHIP_FAILED) {
      ++failed;
      say(head + ("FEHLER, " + r.failure), true);
    } else {
      // The link, a file or a stop ends the production: the chips so far are counted.
      if (chip > 1 || good + failed > 0) say(tally(), true);
      s.report.line(verdict_of(r.code), true);
      return r.code;
    }
    Answer a = next_chip(s.report, answers);
    if (a == Answer::STOP) {
      say(tally(), true);
      s.report.line(verdict_of(stop_requested()), true);
      return stop_requested();
    }
    if (a == Answer::END) break;
  }
  // Passed as a failure line so that --quiet does not hide the final count.
  say(tally(), true);
  if (log_failed) s.report.line("--log " + s.plan.log + ": Fehler beim Schreiben.", true);
  return failed > 0 ? BATCH_CHIP_FAILED : BATCH_OK;
}

}  // namespace

int run_batch_plan(ParamBlock& p, const BatchPlan& plan, BatchReporter& report, std::FILE* answers) {
  BatchSession s{p, plan, report};
  if (plan.repeat) {
    size_t chip_steps = first_chip_step(plan);
    // The steps before the first chip step run once, before the loop.
    Stretch once = run_steps(s, 0, chip_steps);
    // A failure in the preparation, even a chip failure, ends the run before any chip is counted.
    if (once.code != BATCH_OK) {
      report.line(verdict_of(once.code), true);
      return once.code;
    }
    return production_loop(s, chip_steps, answers);
  }
  Stretch r = run_steps(s, 0, plan.steps.size());
  report.line(verdict_of(r.code), true);
  return r.code;
}

}  // namespace talveros
