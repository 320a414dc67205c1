// Fixtures of the format tests: records built with correct checksums, and a buffer compared as a
// whole so that a stray byte anywhere shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/byte_stream.h"
#include "model/pc_buffer.h"

namespace talveros::testing {

using Bytes = std::vector<uint8_t>;
// Bytes expected at an address; everything else in the buffer stays zero.
using Stored = std::vector<std::pair<uint32_t, Bytes>>;

inline std::string hex_bytes(const Bytes& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// An Intel-Hex record with its checksum and CR LF.
inline std::string ihex(int type, uint16_t address, const Bytes& data) {
  Bytes all = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
               static_cast<uint8_t>(type)};
  all.insert(all.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (uint8_t b : all) sum = static_cast<uint8_t>(sum + b);
  all.push_back(static_cast<uint8_t>(-sum));
  // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about the operator+ chain.
  std::string record(1, ':');
  record += hex_bytes(all);
  record += "\r\n";
  return record;
}

// An S-record of kind '0'..'9' with an address of address_bytes bytes, its count and checksum.
inline std::string srec(char kind, uint32_t address, int address_bytes, const Bytes& data) {
  Bytes all = {static_cast<uint8_t>(address_bytes + data.size() + 1)};
  for (int shift = 8 * (address_bytes - 1); shift >= 0; shift -= 8) all.push_back(static_cast<uint8_t>(address >> shift));
  all.insert(all.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (uint8_t b : all) sum = static_cast<uint8_t>(sum + b);
  all.push_back(static_cast<uint8_t>(0xFF - sum));
  std::string record{'S', kind};
  record += hex_bytes(all);
  record += "\r\n";
  return record;
}

inline Bytes counting(size_t n, uint8_t first = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}

// The buffer holds exactly the stored bytes and zeros elsewhere.
inline ::testing::AssertionResult holds_only(const PcBuffer& buffer, const Stored& stored) {
  std::vector<uint8_t> expected(static_cast<size_t>(buffer.size()), 0);
  for (const auto& [address, bytes] : stored)
    for (size_t i = 0; i < bytes.size(); ++i) expected.at(address + i) = bytes[i];
  for (int32_t a = 0; a < buffer.size(); ++a) {
    if (buffer.data()[a] != expected[static_cast<size_t>(a)]) {
      char text[80];
      std::snprintf(text, sizeof text, "at %05X: %02X, expected %02X", a, buffer.data()[a], expected[static_cast<size_t>(a)]);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

// A source that delivers some bytes and then fails as a broken disk does.
class FailingSource final : public ByteSource {
 public:
  explicit FailingSource(std::string bytes) : bytes_(std::move(bytes)) {
    pos_ = reinterpret_cast<const uint8_t*>(bytes_.data());
    end_ = pos_ + bytes_.size();
  }

 private:
  int refill_and_get() override {
    failed_ = true;
    return END_OF_STREAM;
  }
  std::string bytes_;
};

// What a record decoder says about text, each event written by describe(decoder, event): fed one
// character at a time (DATA left out, as runs take the data pairs silently), or in runs of run
// characters as a reader feeds its blocks.
template <class Decoder, class Describe>
std::string fed_by_characters(std::string_view text, Describe describe) {
  Decoder d;
  std::string seen;
  for (char c : text) {
    auto event = d.feed(static_cast<uint8_t>(c));
    if (event != Decoder::Event::DATA) seen += describe(d, event);
  }
  return seen;
}
template <class Decoder, class Describe>
std::string fed_in_runs(std::string_view text, size_t run, Describe describe) {
  Decoder d;
  std::string seen;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t at = 0; at < text.size(); at += run) {
    const uint8_t* p = bytes + at;
    const uint8_t* end = bytes + std::min(text.size(), at + run);
    while (p != end) {
      typename Decoder::Event event;
      p = d.feed(p, end, event);
      seen += describe(d, event);
    }
  }
  return seen;
}

// A source that hands its bytes over in blocks of block bytes, as a file or a pipe may, so that
// records and pairs are cut at any place.
class BlockSource final : public ByteSource {
 public:
  BlockSource(std::string bytes, size_t block) : bytes_(std::move(bytes)), block_(block) {}

 private:
  int refill_and_get() override {
    if (given_ == bytes_.size()) {
      at_end_ = true;
      return END_OF_STREAM;
    }
    size_t n = std::min(block_, bytes_.size() - given_);
    pos_ = reinterpret_cast<const uint8_t*>(bytes_.data()) + given_;
    end_ = pos_ + n;
    given_ += n;
    return *pos_++;
  }
  std::string bytes_;
  size_t block_;
  size_t given_ = 0;
};

// A sink that takes limit bytes and then fails (a full disk).
class FullSink final : public ByteSink {
 public:
  explicit FullSink(size_t limit) : limit_(limit) {}
  std::string taken;

 private:
  void store(const uint8_t* data, size_t n) override {
    size_t room = limit_ - taken.size();
    taken.append(reinterpret_cast<const char*>(data), std::min(n, room));
    if (n > room) failed_ = true;
  }
  size_t limit_;
};

}  // namespace talveros::testing
