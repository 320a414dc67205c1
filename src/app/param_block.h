// The one settings and working record. It is stored byte for byte in PARAME.T21, so its layout is
// fixed: 308 bytes, little-endian, packed, at the offsets asserted below.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace talveros {

#pragma pack(push, 1)
struct ParamBlock {
  int32_t buffer_size;
  int32_t buf_start;
  int32_t buf_end;
  int32_t xfer_dev_start;
  int32_t xfer_send_start;
  int32_t xfer_send_end;
  int32_t xfer_send_len;
  int32_t xfer_recv_dev_start;
  int32_t xfer_recv_dev_end;
  int32_t xfer_recv_len;
  int32_t xfer_recv_buf_start;
  int32_t xfer_entry;
  char input_file[31];
  char output_file[31];
  int32_t intel_offset;
  int32_t s1_offset;
  int32_t s2_offset;
  int32_t s3_offset;
  int32_t edit_top;
  int32_t edit_cursor;
  int16_t edit_format;
  int16_t beep_on;
  int16_t reserved_138;
  int16_t bitop_operand;
  int32_t bitop_copy_start;
  int32_t bitop_copy_len;
  int32_t bitop_copy_dest;
  int16_t com_port;
  int16_t baud_rate;
  char printer_name[6];
  int16_t lines_per_page;
  char command_line[32];
  char response[70];
  int16_t response_from;
  int16_t response_to;
  char param_line[32];
  int16_t param_from;
  int16_t param_to;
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
