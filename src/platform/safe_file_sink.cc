#include "platform/safe_file_sink.h"

#include "platform/safe_file.h"

namespace talveros {
namespace {

// A regular file (or a new one): replaced only once the whole content is written.
class SafeFileSink final : public ByteSink {
 public:
  bool begin(const char* path) { return writer_.begin(path); }
  // Without a finish the old file stays.
  ~SafeFileSink() override { writer_.discard(); }
  bool finish() override {
    if (!finished_) {
      finished_ = true;
      committed_ = flush() && writer_.commit();
      if (!committed_) writer_.discard();
    }
    return committed_;
  }
  void discard() override {
    if (!finished_) writer_.discard();
    finished_ = true;
  }

 private:
  void store(const uint8_t* data, size_t n) override {
    if (!writer_.write(data, n)) failed_ = true;
  }
  SafeFileWriter writer_;
  bool finished_ = false;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<ByteSink> open_safe_file_sink(const char* path) {
  auto sink = std::make_unique<SafeFileSink>();
  if (!sink->begin(path)) return nullptr;
  return sink;
}

}  // namespace talveros
