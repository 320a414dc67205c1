// The one settings and working record. It is stored byte for byte in PARAME.T21, so its layout is
// fixed: 308 bytes, little-endian, packed, at the offsets asserted below.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace talveros {

// An integer field of the record, stored as its little-endian bytes at whatever offset the file
// layout puts it. Reading converts to T, assignment stores; so a field can never be bound to a
// misaligned reference (take a copy: int32_t v = p.edit_top).
template <typename T>
class Packed {
 public:
  Packed() = default;
  operator T() const {
    T v;
    std::memcpy(&v, bytes_, sizeof v);
    return v;
  }
  Packed& operator=(T v) {
    std::memcpy(bytes_, &v, sizeof v);
    return *this;
  }
  Packed& operator+=(T d) { return *this = static_cast<T>(static_cast<T>(*this) + d); }
  Packed& operator-=(T d) { return *this = static_cast<T>(static_cast<T>(*this) - d); }
  Packed& operator++() { return *this += 1; }
  Packed& operator--() { return *this -= 1; }
  T operator++(int) {
    T old = *this;
    *this += 1;
    return old;
  }
  T operator--(int) {
    T old = *this;
    *this -= 1;
    return old;
  }

 private:
  unsigned char bytes_[sizeof(T)];
};

template <typename T>
std::ostream& operator<<(std::ostream& os, const Packed<T>& v) {
  return os << static_cast<T>(v);
}

using i32 = Packed<int32_t>;
using i16 = Packed<int16_t>;

#pragma pack(push, 1)
struct ParamBlock {
  i32 buffer_size;
  i32 buf_start;
  i32 buf_end;
  i32 xfer_dev_start;
  i32 xfer_send_start;
  i32 xfer_send_end;
  i32 xfer_send_len;
  i32 xfer_recv_dev_start;
  i32 xfer_recv_dev_end;
  i32 xfer_recv_len;
  i32 xfer_recv_buf_start;
  i32 xfer_entry;
  char input_file[31];
  char output_file[31];
  i32 intel_offset;
  i32 s1_offset;
  i32 s2_offset;
  i32 s3_offset;
  i32 edit_top;
  i32 edit_cursor;
  i16 edit_format;
  i16 beep_on;
  i16 reserved_138;
  i16 bitop_operand;
  i32 bitop_copy_start;
  i32 bitop_copy_len;
  i32 bitop_copy_dest;
  i16 com_port;
  i16 baud_rate;
  char printer_name[6];
  i16 lines_per_page;
  char command_line[32];
  char response[70];
  i16 response_from;
  i16 response_to;
  char param_line[32];
  i16 param_from;
  i16 param_to;
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little, "PARAME.T21 is stored in host order");
static_assert(sizeof(ParamBlock) == 308);
static_assert(offsetof(ParamBlock, buf_start) == 4);
static_assert(offsetof(ParamBlock, buf_end) == 8);
static_assert(offsetof(ParamBlock, xfer_dev_start) == 12);
static_assert(offsetof(ParamBlock, xfer_send_len) == 24);
static_assert(offsetof(ParamBlock, xfer_recv_dev_start) == 28);
static_assert(offsetof(ParamBlock, xfer_recv_buf_start) == 40);
static_assert(offsetof(ParamBlock, xfer_entry) == 44);
static_assert(offsetof(ParamBlock, input_file) == 48);
static_assert(offsetof(ParamBlock, output_file) == 79);
static_assert(offsetof(ParamBlock, intel_offset) == 110);
static_assert(offsetof(ParamBlock, s3_offset) == 122);
static_assert(offsetof(ParamBlock, edit_top) == 126);
static_assert(offsetof(ParamBlock, edit_cursor) == 130);
static_assert(offsetof(ParamBlock, edit_format) == 134);
static_assert(offsetof(ParamBlock, beep_on) == 136);
static_assert(offsetof(ParamBlock, reserved_138) == 138);
static_assert(offsetof(ParamBlock, bitop_operand) == 140);
static_assert(offsetof(ParamBlock, bitop_copy_start) == 142);
static_assert(offsetof(ParamBlock, bitop_copy_dest) == 150);
static_assert(offsetof(ParamBlock, com_port) == 154);
static_assert(offsetof(ParamBlock, baud_rate) == 156);
static_assert(offsetof(ParamBlock, printer_name) == 158);
static_assert(offsetof(ParamBlock, lines_per_page) == 164);
static_assert(offsetof(ParamBlock, command_line) == 166);
static_assert(offsetof(ParamBlock, response) == 198);
static_assert(offsetof(ParamBlock, response_from) == 268);
static_assert(offsetof(ParamBlock, response_to) == 270);
static_assert(offsetof(ParamBlock, param_line) == 272);
static_assert(offsetof(ParamBlock, param_from) == 304);
static_assert(offsetof(ParamBlock, param_to) == 306);

void set_defaults(ParamBlock& p);

// The text of a fixed area: up to its first NUL, or the whole area when a loaded record holds no
// NUL there. Never reads past the area.
template <size_t N>
std::string_view field_text(const char (&area)[N]) {
  const void* nul = std::memchr(area, 0, N);
  return std::string_view(area, nul ? static_cast<const char*>(nul) - area : N);
}

// Stores text into a fixed area, cut to N - 1 characters, NUL-terminated, rest of the area zeroed.
template <size_t N>
void set_field_text(char (&area)[N], std::string_view text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memset(area, 0, N);
  std::memcpy(area, text.data(), n);
}

}  // namespace talveros
