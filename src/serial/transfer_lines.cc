/*
 * Builds each command line by copying its template to the start of param_line, then laying
 * five-digit addresses over fixed places in it. The template must go first, as it covers those
 * places too.
 */
#include "serial/transfer_lines.h"

#include <cstring>

#include "formats/hex_pairs.h"

namespace talveros {
namespace {

// Adds no terminator and checks no bounds: at plus the length must fit in param_line.
void put(ParamBlock& p, int at, std::string_view text) {
  std::memcpy(p.param_line + at, text.data(), text.size());
}

void put(ParamBlock& p, int at, const AddressDigits& digits) {
  std::memcpy(p.param_line + at, digits.data(), digits.size());
}

}  // namespace

AddressDigits address_digits(int32_t value) {
  AddressDigits d;
  put_hex_digits(d.data(), static_cast<uint32_t>(value), static_cast<int>(d.size()));
  return d;
}

AddressDigits typed_digits(std::string_view typed) {
  // Keeps 5 - typed.size() below from wrapping around; "1F" then lands at offset 3, giving 0001F.
  if (typed.size() > 5) typed = typed.substr(typed.size() - 5);
  AddressDigits d;
  d.fill('0');
  std::memcpy(d.data() + (5 - typed.size()), typed.data(), typed.size());
  return d;
}

void build_input_line(ParamBlock& p, const AddressDigits& device_start) {
  put(p, 0, LINE_TRANSFER_TO_FENK);
  put(p, TO_FENK_START_AT, device_start);
}

void build_output_line(ParamBlock& p, const AddressDigits& device_start,
                       const AddressDigits& device_end, const AddressDigits& buffer_start) {
  put(p, 0, LINE_TRANSFER_FROM_FENK);
  put(p, FROM_FENK_START_AT, device_start);
  put(p, FROM_FENK_END_AT, device_end);
  put(p, FROM_FENK_BUFFER_START_AT, buffer_start);
}

// Relies on build_output_line having written the rest of the line.
void put_output_buffer_start(ParamBlock& p, const AddressDigits& buffer_start) {
  put(p, FROM_FENK_BUFFER_START_AT, buffer_start);
}

}  // namespace talveros
