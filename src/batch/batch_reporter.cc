/*
 * Writes the results of a run to one stream and its progress and questions to another, each text
 * passing through plain_text first. A progress line stays open without a newline, so results and
 * questions close it before they write. The streams are borrowed and are not closed here.
 */
#include "batch/batch_reporter.h"

namespace talveros {
namespace {

constexpr unsigned char MICRO_SIGN_BYTE = 0xE6;  // the FENK's 'd' as the link stores it

}  // namespace

// Works byte by byte: a line break inside the text becomes '?', so one text stays one line, and a
// UTF-8 letter of two bytes gives two marks.
std::string plain_text(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == MICRO_SIGN_BYTE) s += 'd';
    else if (c < 0x20 || c > 0x7E) s += '?';
    else s += ch;
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

BatchReporter::BatchReporter(std::FILE* out, std::FILE* err, bool quiet, bool progress)
    : out_(out), err_(err), quiet_(quiet), progress_(progress) {}

void BatchReporter::print(std::string_view text) {
  finish_progress();
  std::string line = plain_text(text);
  line += '\n';
  std::fputs(line.c_str(), out_);
  // Flushed for each line, so a reader behind a pipe sees a step's result when it is reported.
  std::fflush(out_);
}

void BatchReporter::step_done(std::string_view step, std::string_view text) {
  if (!quiet_) print(std::string(step) + ": " + std::string(text));
}

void BatchReporter::step_failed(std::string_view step, std::string_view text) {
  print(std::string(step) + ": " + std::string(text));
}

void BatchReporter::line(std::string_view text, bool failure) {
  if (failure || !quiet_) print(text);
}

void BatchReporter::progress(std::string_view step, std::string_view text) {
  if (!progress_) return;
  // The carriage return goes to the terminal on standard error only; the padding covers a longer
  // line before.
  std::string line = "\r";
  line += plain_text(std::string(step) + ": " + std::string(text));
  // Cuts as well as pads: after the carriage return exactly 71 columns remain.
  line.resize(72, ' ');
  std::fputs(line.c_str(), err_);
  std::fflush(err_);
  progress_shown_ = true;
}

void BatchReporter::finish_progress() {
  if (!progress_shown_) return;
  std::fputs("\n", err_);
  std::fflush(err_);
  progress_shown_ = false;
}

void BatchReporter::ask(std::string_view question) {
  finish_progress();
  std::fputs((plain_text(question) + "\n").c_str(), err_);
  std::fflush(err_);
}

}  // namespace talveros
