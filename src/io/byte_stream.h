// Buffered byte streams for the file formats: a source the readers take one byte at a time and a
// sink the writers append to. Both work on a block buffer, so a file costs one system call per
// block, never one per byte; a memory source lets the readers run without any file at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talveros {

inline constexpr int END_OF_STREAM = -1;

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // The next byte (0..255), or END_OF_STREAM at the end or after a read error.
  int get() {
    if (pos_ < end_) return *pos_++;
    return refill_and_get();
  }
  bool at_end() const { return at_end_; }
  bool failed() const { return failed_; }

  // For a reader that takes the bytes of a block in runs: fill() refills the block once all of it
  // is taken (false at the end or after a read error), [next(), block_end()) are the bytes not
  // taken yet, and take_to(p) takes those before p.
  bool fill() {
    if (pos_ < end_) return true;
    if (refill_and_get() == END_OF_STREAM) return false;
    --pos_;  // the block's first byte was taken with the refill: it is given back
    return true;
  }
  const uint8_t* next() const { return pos_; }
  const uint8_t* block_end() const { return end_; }
  void take_to(const uint8_t* p) { pos_ = p; }

 protected:
  // Refills [pos_, end_) and returns its first byte, or sets at_end_ / failed_ and returns
  // END_OF_STREAM.
  virtual int refill_and_get() = 0;

  const uint8_t* pos_ = nullptr;
  const uint8_t* end_ = nullptr;
  bool at_end_ = false;
  bool failed_ = false;
};

// Reads from memory the caller keeps alive.
class MemorySource final : public ByteSource {
 public:
  MemorySource(const void* data, size_t size) {
    pos_ = static_cast<const uint8_t*>(data);
    end_ = pos_ + size;
  }
  explicit MemorySource(std::string_view text) : MemorySource(text.data(), text.size()) {}

 private:
  int refill_and_get() override {
    at_end_ = true;
    return END_OF_STREAM;
  }
};

class ByteSink {
 public:
  static constexpr size_t BLOCK = 64 * 1024;
  virtual ~ByteSink() = default;

  void put(uint8_t c) {
    if (used_ == BLOCK) drain();
    block_[used_++] = c;
  }
  void write(std::string_view text) {
    for (char c : text) put(static_cast<uint8_t>(c));
  }
  // Hands everything buffered on; false once any write has failed.
  bool flush() {
    drain();
    return !failed_;
  }
  bool failed() const { return failed_; }
  // Flushes and releases the destination (closes the file); false when anything was lost.
  virtual bool finish() { return flush(); }
  // Gives the output up unfinished: a file that was to be replaced keeps its old content.
  virtual void discard() {}

 protected:
  // Takes the bytes [data, data + n); sets failed_ when they cannot be stored.
  virtual void store(const uint8_t* data, size_t n) = 0;
  bool failed_ = false;

 private:
  void drain() {
    if (used_ && !failed_) store(block_, used_);
    used_ = 0;
  }
  uint8_t block_[BLOCK];
  size_t used_ = 0;
};

// Collects the bytes in a string (tests, benchmarks).
class StringSink final : public ByteSink {
 public:
  ~StringSink() override { flush(); }
  const std::string& text() {
    flush();
    return text_;
  }

 private:
  void store(const uint8_t* data, size_t n) override { text_.append(reinterpret_cast<const char*>(data), n); }
  std::string text_;
};

}  // namespace talveros
