// A printer for tests: it keeps what it is given, can fail from a chosen byte on, and can run a
// callback on every write (to press a key in the middle of a printout).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/printer_device.h"

namespace talveros::testing {

struct TestPrinterLog {
  std::string bytes;
  std::string opened_as;
  int opens = 0;
  bool closed = false;
};

class TestPrinter final : public PrinterStream {
 public:
  TestPrinter(std::shared_ptr<TestPrinterLog> log, size_t fail_after, std::function<void(const std::string&)> on_write)
      : log_(std::move(log)), fail_after_(fail_after), on_write_(std::move(on_write)) {}
  void write(std::string_view bytes) override;
  void flush() override {}
  void close() override { log_->closed = true; }
  bool error() const override { return error_; }

 private:
  std::shared_ptr<TestPrinterLog> log_;
  size_t fail_after_;
  std::function<void(const std::string&)> on_write_;
  bool error_ = false;
};

// Puts a TestPrinter in place of the real printers for its lifetime; every open gets one that
// writes into log (and fails once log holds fail_after bytes).
class TestPrinterScope {
 public:
  explicit TestPrinterScope(size_t fail_after = SIZE_MAX, std::function<void(const std::string&)> on_write = {});
  ~TestPrinterScope();
  TestPrinterLog& log() { return *log_; }

 private:
  std::shared_ptr<TestPrinterLog> log_;
};

// The printout of a buffer dump in short: each 75-character line with its CR LF as its address
// and a blank, each form feed as '|'. Anything else shows as "<bad:...>".
std::string dump_outline(const std::string& printout);

}  // namespace talveros::testing
