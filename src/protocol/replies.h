// Typed views of the FENK's replies as they stand in ParamBlock::response: what a field means is
// said here once, where it lies follows from the FENK memory of remote/commands.h.
#pragma once

#include <string_view>

#include "model/param_block.h"
#include "protocol/commands.h"

namespace talveros {

// The status character of a short command's reply (and the first byte of a memory read).
inline char reply_status(const ParamBlock& p) { return p.response[2]; }

// The reply of a memory read from FENK address FIRST on.
template <int FIRST>
class MemoryReply {
 public:
  explicit MemoryReply(const ParamBlock& p) : p_(p) {}

 protected:
  std::string_view field(int address, size_t length) const { return {p_.response + reply_index(FIRST, address), length}; }
  uint8_t byte(int address) const { return static_cast<uint8_t>(p_.response[reply_index(FIRST, address)]); }

 private:
  const ParamBlock& p_;
};

// After CMD_READ_STATUS_BLOCK.
class StatusBlockReply : public MemoryReply<FENK_STATUS_BLOCK_FIRST> {
 public:
  using MemoryReply::MemoryReply;
  std::string_view split_name() const { return field(FENK_SPLIT_NAME, SPLIT_NAME_LENGTH); }
  std::string_view ram_start() const { return field(FENK_RAM_START, ADDRESS_LENGTH); }
  std::string_view chip_name() const { return field(FENK_CHIP_NAME, CHIP_NAME_LENGTH); }
  std::string_view chip_start() const { return field(FENK_CHIP_START, ADDRESS_LENGTH); }
  std::string_view chip_end() const { return field(FENK_CHIP_END, ADDRESS_LENGTH); }

  static constexpr size_t SPLIT_NAME_LENGTH = 9;
  static constexpr size_t CHIP_NAME_LENGTH = 11;
  static constexpr size_t ADDRESS_LENGTH = 5;
};

// After CMD_READ_ERROR_DETAILS: the byte expected and the byte found with their addresses, or,
// when the first data field starts with ':', only the chip's byte there.
class ErrorDetailsReply : public MemoryReply<FENK_ERROR_DETAILS_FIRST> {
 public:
  using MemoryReply::MemoryReply;
  bool chip_only() const { return first_data()[0] == ':'; }
  std::string_view first_data() const { return field(FENK_ERROR_FIRST_DATA, DATA_LENGTH); }
  std::string_view first_address() const { return field(FENK_ERROR_FIRST_ADDRESS, ADDRESS_LENGTH); }
  std::string_view second_data() const { return field(FENK_ERROR_SECOND_DATA, DATA_LENGTH); }
  std::string_view second_address() const { return field(FENK_ERROR_SECOND_ADDRESS, ADDRESS_LENGTH); }

  static constexpr size_t DATA_LENGTH = 4;
  static constexpr size_t ADDRESS_LENGTH = 5;
};

// After CMD_READ_DEVICE_PARAMS: the three settings bytes.
class DeviceParamsReply : public MemoryReply<FENK_DEVICE_PARAMS_FIRST> {
 public:
  using MemoryReply::MemoryReply;
  uint8_t insertion_test() const { return byte(FENK_DEVICE_PARAMS_FIRST); }
  uint8_t identification() const { return byte(FENK_DEVICE_PARAMS_FIRST + 1); }
  uint8_t vcc_limit_test() const { return byte(FENK_DEVICE_PARAMS_FIRST + 2); }
};

// After CMD_READ_CHECKSUM: the sum as four hexadecimal digits.
inline std::string_view checksum_digits(const ParamBlock& p) {
  return {p.response + reply_index(FENK_CHECKSUM_FIRST, FENK_CHECKSUM_FIRST),
          static_cast<size_t>(FENK_CHECKSUM_LAST - FENK_CHECKSUM_FIRST + 1)};
}

// After CMD_READ_SPLIT_CAPABILITY: the byte that says which splits the chip allows.
inline char split_capability(const ParamBlock& p) {
  return p.response[reply_index(FENK_SPLIT_CAPABILITY, FENK_SPLIT_CAPABILITY)];
}

// After CMD_READ_USER_LIST_FLAG: whether the FENK holds no user list yet.
inline bool user_list_is_new(const ParamBlock& p) {
  return p.response[reply_index(FENK_USER_LIST_FLAG, FENK_USER_LIST_FLAG)] == USER_LIST_NEW;
}

// The error report read after an unsuccessful run.
class ErrorReport {
 public:
  explicit ErrorReport(const char* response) : r_(response) {}
  char kind() const { return r_[REPORT_KIND]; }
  bool chip_failed() const { return r_[REPORT_CHIP_FAILED] == '!'; }
  char failure_letter() const { return r_[REPORT_FAILURE_LETTER]; }

 private:
  const char* r_;
};

// Copies a parameter line template into param_line, its fields to be filled in.
void put_line_template(ParamBlock& p, std::string_view line_template);

}  // namespace talveros
