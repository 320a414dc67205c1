// The bulk byte operations of the bit manipulation menu: one operation with the operator byte over
// every byte of the working range, and the block COPY with its own start, length and destination.
#pragma once

#include <cstdint>

#include "model/param_block.h"

namespace talveros {

// In the order of the keys F2 to F10.
enum class BitOp : uint8_t { ADD, SHL, OR, XOR, FILL, SUB, SHR, AND, INV };

// The new value of byte b; all arithmetic on 8 bits, shifts by 8 or more give 0.
constexpr uint8_t apply_bit_op(BitOp op, uint8_t b, uint8_t operand) {
  switch (op) {
    case BitOp::ADD: return static_cast<uint8_t>(b + operand);
    case BitOp::SHL: return operand >= 8 ? 0 : static_cast<uint8_t>(b << operand);
    case BitOp::OR: return static_cast<uint8_t>(b | operand);
    case BitOp::XOR: return static_cast<uint8_t>(b ^ operand);
    case BitOp::FILL: return operand;
    case BitOp::SUB: return static_cast<uint8_t>(b - operand);
    case BitOp::SHR: return operand >= 8 ? 0 : static_cast<uint8_t>(b >> operand);
    case BitOp::AND: return static_cast<uint8_t>(b & operand);
    case BitOp::INV: return static_cast<uint8_t>(~b);
  }
  return b;
}

// Keeps the COPY operands inside the buffer: negative values (only a foreign settings record can
// hold them) become 0; the start at most buffer_size - 1; the length at most what lies between the
// start and the end of the buffer; the destination at most buffer_size - 1.
void apply_operand_bounds(ParamBlock& p);

// The operation over buf_start..buf_end (the part of it inside the buffer), with the wait and the
// done message on the message line.
void bitops_apply(ParamBlock& p, BitOp op);

// Copies bitop_copy_len bytes from bitop_copy_start to bitop_copy_dest, cut at the end of the
// buffer. Overlapping blocks come out as if copied through a separate buffer.
void bitops_copy(ParamBlock& p);

}  // namespace talveros
