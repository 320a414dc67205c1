// The command exchange and the views of its replies, against a FENK that answers any command of
// the catalogue with any bytes, of any length, at any moment.
//
// Input: which command (and, for a window read, whether the window comes from a settings file
// instead), whether CTS is held off, then the replies: pieces of bytes with their delays.
// Must hold: line_state ends as one of the state words; nothing of the record outside the reply's
// window changes (the record is a heap object of its own, so ASan sees any write past it);
// the screen painted from the reply holds no control character.
#include <cstring>

#include "fuzz_support.h"
#include "protocol/commands.h"
#include "protocol/replies.h"
#include "remote/error_details.h"
#include "remote/function_run.h"
#include "remote/status_query.h"
#include "screen/screen.h"
#include "serial/command_exchange.h"
#include "serial/uart.h"

namespace talveros {
namespace {

using fuzz::TimedFenk;

enum class Kind {
  SHORT,          // exchange_short
  SHORT_WAIT,     // exchange_short_wait
  WINDOW,         // a memory read into a window
  UNTIL_MARK,     // send_command, receive_until_mark
  NO_REPLY,       // send_command only
  PARAM_LINE,     // send_param_line
  STATUS_QUERY,   // the status query and the chip status painted from it
  CHECKSUM,       // fetch_checksum and show_checksum
  ERROR_DETAILS,  // show_error_details
  FUNCTION_RUN,   // "N", "N", "X" and the error report
};

struct Command {
  Kind kind;
  const char* text;
  int window_end = 0;  // WINDOW: the last index; PARAM_LINE: the first index sent
};

const Command CATALOGUE[] = {
    {Kind::SHORT, CMD_LIST_SELECT},
    {Kind::SHORT, CMD_ROUTE_LIST_TO_PC},
    {Kind::SHORT, CMD_ROUTE_LIST_TO_PRINTER},
    {Kind::SHORT, CMD_ROUTE_TRANSFER},
    {Kind::SHORT, CMD_OUTPUT},
    {Kind::SHORT, CMD_USER_LIST},
    {Kind::SHORT, CMD_EXECUTE},
    {Kind::SHORT, CMD_DEVICE_PARAMS},
    {Kind::SHORT, CMD_USER_LIST_DEFINE},
    {Kind::SHORT, CMD_NEXT},
    {Kind::SHORT, "C"},
    {Kind::SHORT_WAIT, CMD_EXECUTE},
    {Kind::UNTIL_MARK, CMD_NEXT},
    {Kind::NO_REPLY, CMD_EXECUTE},
    {Kind::WINDOW, CMD_READ_STATUS_BLOCK, STATUS_BLOCK_WINDOW_END},
    {Kind::WINDOW, CMD_READ_SPLIT_CAPABILITY, SPLIT_CAPABILITY_WINDOW_END},
    {Kind::WINDOW, CMD_READ_CHECKSUM, CHECKSUM_WINDOW_END},
    {Kind::WINDOW, CMD_READ_USER_LIST_FLAG, USER_LIST_FLAG_WINDOW_END},
    {Kind::WINDOW, CMD_READ_DEVICE_PARAMS, DEVICE_PARAMS_WINDOW_END},
    {Kind::WINDOW, CMD_READ_ERROR_DETAILS, ERROR_DETAILS_WINDOW_END},
    {Kind::PARAM_LINE, LINE_SELECT_TYPE.data(), 0},
    {Kind::PARAM_LINE, LINE_SELECT_USER.data(), 0},
    {Kind::PARAM_LINE, LINE_DEFINE_USER.data(), 0},
    {Kind::PARAM_LINE, LINE_FUNCTION.data(), 0},
    {Kind::PARAM_LINE, LINE_FUNCTION.data(), FUNCTION_SHORT_FIRST},
    {Kind::PARAM_LINE, LINE_DEVICE_PARAMS.data(), 0},
    {Kind::PARAM_LINE, LINE_TRANSFER_TO_FENK.data(), 0},
    {Kind::PARAM_LINE, LINE_TRANSFER_FROM_FENK.data(), 0},
    {Kind::STATUS_QUERY, "C"},
    {Kind::STATUS_QUERY, "P"},
    {Kind::CHECKSUM, CMD_READ_CHECKSUM},
    {Kind::ERROR_DETAILS, CMD_READ_ERROR_DETAILS},
    {Kind::FUNCTION_RUN, CMD_NEXT},
    // The other function letters (after the entries above, so that the seeds keep their meaning).
    {Kind::STATUS_QUERY, "B"},
    {Kind::STATUS_QUERY, "V"},
    {Kind::STATUS_QUERY, "E"},
    {Kind::STATUS_QUERY, "F"},
    {Kind::STATUS_QUERY, "A"},
    {Kind::STATUS_QUERY, "K"},
};

// The slots of response an exchange may write: [first, last]; in_order: one reply read straight
// into them, so after LINE_OK they hold the reply's first characters.
struct Slots {
  int first;
  int last;
  bool in_order = false;
};

Slots run(const Command& c, ParamBlock& p, FuzzedDataProvider& in) {
  constexpr Slots NONE{0, -1};
  constexpr Slots SHORT{0, 2};
  constexpr Slots SHORT_READ{0, 2, true};
  constexpr Slots ALL{0, RESPONSE_SIZE - 1};
  switch (c.kind) {
    case Kind::SHORT:
      set_field_text(p.command_line, c.text);
      exchange_short(p);
      return SHORT_READ;
    case Kind::SHORT_WAIT:
      set_field_text(p.command_line, c.text);
      exchange_short_wait(p);
      return SHORT;
    case Kind::WINDOW: {
      set_field_text(p.command_line, c.text);
      int16_t from = 0, to = static_cast<int16_t>(c.window_end);
      if (in.ConsumeBool()) {  // a window as a settings file may leave it
        from = in.ConsumeIntegral<int16_t>();
        to = in.ConsumeIntegral<int16_t>();
      } else {
        p.response[to] = 0;
      }
      p.response_from = from;
      p.response_to = to;
      exchange_command(p);
      return {std::max<int>(from, 0), std::min<int>(to, RESPONSE_SIZE - 1), true};
    }
    case Kind::UNTIL_MARK:
      set_field_text(p.command_line, c.text);
      send_command(p);
      if (line_state == LINE_OK) receive_until_mark(p);
      return ALL;
    case Kind::NO_REPLY:
      set_field_text(p.command_line, c.text);
      send_command(p);
      return NONE;
    case Kind::PARAM_LINE: {
      put_line_template(p, c.text);
      p.param_from = static_cast<int16_t>(c.window_end);
      p.param_to = static_cast<int16_t>(std::strlen(c.text) - 1);
      if (in.ConsumeBool()) {
        p.param_from = in.ConsumeIntegral<int16_t>();
        p.param_to = in.ConsumeIntegral<int16_t>();
      }
      send_param_line(p);
      return SHORT;
    }
    case Kind::STATUS_QUERY:
      status_query(p, c.text[0]);
      if (line_state == LINE_OK) paint_chip_status(p);
      return ALL;
    case Kind::CHECKSUM:
      fetch_checksum(p);
      remote_notice = in.ConsumeBool() ? 2 : 3;
      if (line_state == LINE_OK) show_checksum(p);
      return ALL;
    case Kind::ERROR_DETAILS:
      show_error_details(p);
      return ALL;
    case Kind::FUNCTION_RUN: {
      function_run(p);
      RunOutcome outcome = classify_error_report(p.response);
      FUZZ_REQUIRE(outcome >= RunOutcome::ADDRESSES_REFUSED && outcome <= RunOutcome::UNKNOWN);
      run_outcome_message(outcome);
      return ALL;
    }
  }
  return NONE;
}

// The views read only inside the reply area, whatever it holds.
void read_views(const ParamBlock& p) {
  const char* begin = p.response;
  const char* end = p.response + RESPONSE_SIZE;
  auto inside = [&](std::string_view v) { FUZZ_REQUIRE(v.data() >= begin && v.data() + v.size() <= end); };
  StatusBlockReply status(p);
  inside(status.split_name());
  inside(status.ram_start());
  inside(status.chip_name());
  inside(status.chip_start());
  inside(status.chip_end());
  ErrorDetailsReply details(p);
  inside(details.first_data());
  inside(details.first_address());
  inside(details.second_data());
  inside(details.second_address());
  inside(checksum_digits(p));
  paint_error_details(p);
}

}  // namespace
}  // namespace talveros

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talveros;
  fuzz::Environment& env = fuzz::environment();
  FuzzedDataProvider in(data, size);
  // A record of its own on the heap: a write past it is an ASan report.
  auto p = std::make_unique<ParamBlock>();
  env.reset(*p);
  std::memset(p->response, '.', sizeof p->response);
  const Command& command = CATALOGUE[in.ConsumeIntegralInRange<size_t>(0, std::size(CATALOGUE) - 1)];
  bool cts_off = in.ConsumeIntegralInRange(0, 15) == 0;
  TimedFenk fenk(env.line);
  fenk.script(in, 6, 96);
  std::string first_reply;
  if (!fenk.replies.empty())
    for (const TimedFenk::Piece& piece : fenk.replies.front()) first_reply += piece.bytes;
  if (cts_off) env.line.set_cts(false);

  ParamBlock before;
  std::memcpy(&before, p.get(), sizeof before);
  Slots written = run(command, *p, in);
  if (cts_off) env.line.set_cts(true);

  FUZZ_REQUIRE(fuzz::is_state_word(line_state));
  // Outside the response only the exchange's own working fields may change.
  for (int i = 0; i < std::min(written.first, RESPONSE_SIZE); ++i) FUZZ_REQUIRE(p->response[i] == before.response[i]);
  for (int i = std::max(written.last + 1, 0); i < RESPONSE_SIZE; ++i) FUZZ_REQUIRE(p->response[i] == before.response[i]);
  FUZZ_REQUIRE(std::memcmp(p.get(), &before, offsetof(ParamBlock, command_line)) == 0);
  if (written.in_order && !cts_off) {
    // The window holds the reply as it came (7 bits, 'd' as the micro sign), or the reply was too
    // short for it and the exchange timed out.
    size_t needed = written.last >= written.first ? static_cast<size_t>(written.last - written.first + 1) : 0;
    if (first_reply.size() < needed) FUZZ_REQUIRE(line_state == LINE_BREAK);
    if (line_state == LINE_OK) {
      for (size_t k = 0; k < needed; ++k) {
        auto c = static_cast<uint8_t>(first_reply[k] & 0x7F);
        FUZZ_REQUIRE(static_cast<uint8_t>(p->response[written.first + static_cast<int>(k)]) == (c == 'd' ? MICRO_SIGN : c));
      }
    }
  }
  read_views(*p);
  console().flush();
  FUZZ_REQUIRE(env.terminal.output.between_sequences());
  return 0;
}
