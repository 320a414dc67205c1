/*
 * Hands the code under test a printer that records its output, in place of the opener the program
 * normally uses. Scope and streams share the log through a shared_ptr, so a stream that outlives
 * the scope still writes into live memory.
 */
#include "testing/test_printer.h"

namespace talveros::testing {

void TestPrinter::write(std::string_view bytes) {
  if (error_) return;
  std::string piece(bytes);
  // A piece that would pass the limit is dropped whole: with fail_after 10 and 8 bytes logged, a
  // 3-byte write sets the error and the log stays at 8.
  if (log_->bytes.size() + piece.size() > fail_after_) {
    error_ = true;
    return;
  }
  log_->bytes += piece;
  if (on_write_) on_write_(log_->bytes);
}

TestPrinterScope::TestPrinterScope(size_t fail_after, std::function<void(const std::string&)> on_write)
    : log_(std::make_shared<TestPrinterLog>()) {
  auto log = log_;
  set_printer_opener([log, fail_after, on_write](std::string_view name) -> std::unique_ptr<PrinterStream> {
    log->opened_as = std::string(name);
    ++log->opens;
    return std::make_unique<TestPrinter>(log, fail_after, on_write);
  });
}

TestPrinterScope::~TestPrinterScope() { set_printer_opener({}); }

std::string dump_outline(const std::string& printout) {
  std::string out;
  size_t i = 0;
  while (i < printout.size()) {
    if (printout[i] == '\f') {
      out += '|';
      ++i;
    } else if (printout.size() - i >= 77 && printout.compare(i + 75, 2, "\r\n") == 0 &&
               printout.find_first_of("\r\n\f", i) == i + 75) {
      out += printout.substr(i, 5) + ' ';
      i += 77;
    } else {
      return out + "<bad:" + printout.substr(i, 20) + ">";
    }
  }
  return out;
}

}  // namespace talveros::testing
