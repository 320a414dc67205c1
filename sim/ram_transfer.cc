/*
 * Runs one transfer at a time: starting a receive drops the encoder, starting a send drops the
 * decoder, and whichever pointer is set tells the direction. take() passes the PC's bytes to the
 * decoder, produce() pulls records from the encoder, and both end through break_off() when the key
 * was pressed.
 */
#include "ram_transfer.h"

namespace fenk {
namespace {

// Records a break-off lets through before it acts when START/STOP was pressed in advance.
constexpr int RECORDS_BEFORE_PRESSED_STOP = 2;

bool line_end(uint8_t b) { return b == '\r' || b == '\n' || b == 0; }

}  // namespace

// start_stop_ is left as it is, so a key pressed beforehand still counts against this transfer.
void RamTransfer::start_receive() {
  encoder_.reset();
  decoder_ = std::make_unique<RecordDecoder>(ram_);
  discarding_ = false;
  records_ = 0;
  stored_ = 0;
  completed_ = false;
}

void RamTransfer::start_send(uint32_t first, uint32_t last, uint32_t pc_start) {
  decoder_.reset();
  discarding_ = false;
  encoder_ = std::make_unique<RecordEncoder>(ram_, first, last, pc_start);
  records_ = 0;
  completed_ = false;
}

// The count must be saved before the decoder goes, because stored() reads only stored_. Discarding
// starts only after a receive; a broken-off send has nothing incoming to drop.
void RamTransfer::break_off(std::string& out) {
  start_stop_ = false;
  out += '!';
  if (decoder_) {
    stored_ = decoder_->stored();
    decoder_.reset();
    discarding_ = true;
    in_discarded_record_ = false;
  }
  encoder_.reset();
}

void RamTransfer::release_start_stop() {
  start_stop_ = false;
  encoder_.reset();
}

bool RamTransfer::take(uint8_t byte, std::string& out) {
  if (discarding_) {
    if (byte == ':') {
      in_discarded_record_ = true;
      return true;
    }
    if (line_end(byte)) {
      in_discarded_record_ = false;
      return true;
    }
    if (in_discarded_record_) return true;
    // The first byte that belongs to no record ends the discarding and is handed back, so the
    // command it begins loses nothing.
    discarding_ = false;
    return false;
  }
  if (!decoder_) return false;
  switch (decoder_->feed(byte)) {
    case RecordDecoder::Status::MORE:
      if (start_stop_ && decoder_->records() >= RECORDS_BEFORE_PRESSED_STOP) break_off(out);
      return true;
    case RecordDecoder::Status::DONE:
      stored_ = decoder_->stored();
      completed_ = true;
      decoder_.reset();
      return true;
    case RecordDecoder::Status::FAILED:
      break_off(out);
      return true;
  }
  return true;
}

void RamTransfer::produce(std::string& out, size_t budget) {
  // The budget is checked between records, so the last one may run past it.
  size_t limit = out.size() + budget;
  while (encoder_ && out.size() < limit) {
    if (start_stop_ && records_ >= RECORDS_BEFORE_PRESSED_STOP) {
      break_off(out);
      return;
    }
    // False comes one call after the end record, so '*' may have to wait for the next produce();
    // until then sending() stays true.
    if (!encoder_->next(out)) {
      encoder_.reset();
      completed_ = true;
      out += '*';
      return;
    }
    ++records_;
  }
}

}  // namespace fenk
