#include "buffer/bit_operations.h"

#include <cstring>

#include "model/app_state.h"
#include "screen/screen.h"

namespace talveros {
namespace {

constexpr char WAIT_MESSAGE[] = "Operation wird ausgefuehrt...";
constexpr char DONE_MESSAGE[] = "Operation ausgefuehrt.";

// The operation is a template argument, so that each one compiles to its own plain pass.
template <BitOp OP>
void apply_to(uint8_t* first, uint8_t* last, uint8_t operand) {
  for (uint8_t* b = first; b != last; ++b) *b = apply_bit_op(OP, *b, operand);
}

}  // namespace

void apply_operand_bounds(ParamBlock& p) {
  // Copied out first: the record is packed, its fields cannot be bound to references.
  int32_t size = p.buffer_size;
  int32_t start = p.bitop_copy_start;
  int32_t len = p.bitop_copy_len;
  int32_t dest = p.bitop_copy_dest;
  if (start < 0) start = 0;
  if (len < 0) len = 0;
  if (dest < 0) dest = 0;
  if (start >= size) start = size - 1;
  // Compared as len > size - start, so that a huge stored length cannot overflow start + len.
  if (len > size - start) len = size - start;
  if (dest >= size) dest = size - 1;
  p.bitop_copy_start = start;
  p.bitop_copy_len = len;
  p.bitop_copy_dest = dest;
}

void bitops_apply(ParamBlock& p, BitOp op) {
  show_message(WAIT_MESSAGE);
  int32_t from = p.buf_start;
  int32_t to = p.buf_end;
  if (from < 0) from = 0;
  if (to > pc_buffer.size() - 1) to = pc_buffer.size() - 1;
  if (from <= to) {
    uint8_t* first = pc_buffer.data() + from;
    uint8_t* last = pc_buffer.data() + to + 1;
    auto operand = static_cast<uint8_t>(p.bitop_operand & 0xFF);
    switch (op) {
      case BitOp::ADD: apply_to<BitOp::ADD>(first, last, operand); break;
      case BitOp::SHL: apply_to<BitOp::SHL>(first, last, operand); break;
      case BitOp::OR: apply_to<BitOp::OR>(first, last, operand); break;
      case BitOp::XOR: apply_to<BitOp::XOR>(first, last, operand); break;
      case BitOp::FILL: apply_to<BitOp::FILL>(first, last, operand); break;
      case BitOp::SUB: apply_to<BitOp::SUB>(first, last, operand); break;
      case BitOp::SHR: apply_to<BitOp::SHR>(first, last, operand); break;
      case BitOp::AND: apply_to<BitOp::AND>(first, last, operand); break;
      case BitOp::INV: apply_to<BitOp::INV>(first, last, operand); break;
    }
  }
  show_message(DONE_MESSAGE);
}

void bitops_copy(ParamBlock& p) {
  show_message(WAIT_MESSAGE);
  apply_operand_bounds(p);  // the operands as painted, whatever was stored meanwhile
  int32_t size = pc_buffer.size();
  int32_t start = p.bitop_copy_start;
  int32_t dest = p.bitop_copy_dest;
  int32_t n = p.bitop_copy_len;
  if (n > size - dest) n = size - dest;
  if (n > size - start) n = size - start;
  if (n > 0 && start >= 0 && dest >= 0) {
    // memmove picks the direction that reads every source byte before it is overwritten.
    std::memmove(pc_buffer.data() + dest, pc_buffer.data() + start, static_cast<size_t>(n));
  }
  show_message(DONE_MESSAGE);
}

}  // namespace talveros
