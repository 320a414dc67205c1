// What a run without the screen says: one line per step on standard output ("step: text"), the
// failures always, the rest unless --quiet, a last line with the verdict; progress on standard
// error, and only when that is a terminal. Every line is plain text: a byte from the FENK or a
// file name that is no printable ASCII is shown as '?' (the FENK's 'd' stored as the micro sign
// as 'd'), so no escape sequence ever reaches the output.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace talveros {

// The line as it may be printed: control bytes and bytes above 7EH replaced, trailing blanks cut.
std::string plain_text(std::string_view text);

class BatchReporter {
 public:
  // progress: whether progress lines go to err (a terminal).
  BatchReporter(std::FILE* out, std::FILE* err, bool quiet, bool progress);

  void step_done(std::string_view step, std::string_view text);
  void step_failed(std::string_view step, std::string_view text);
  // A line that is no step's (the production loop's per-chip lines and the verdict); failure
  // lines are printed even when quiet.
  void line(std::string_view text, bool failure);
  // The progress of a long step on standard error, overwriting itself; finish_progress ends it.
  void progress(std::string_view step, std::string_view text);
  void finish_progress();
  // The production loop's question, on standard error (it is for the person at the terminal).
  void ask(std::string_view question);

 private:
  void print(std::string_view text);
  std::FILE* out_;
  std::FILE* err_;
  bool quiet_;
  bool progress_;
  bool progress_shown_ = false;
};

}  // namespace talveros
