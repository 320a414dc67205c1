// The control lines for CTS: which ones are taken, what they do to the core at once, and what
// they leave to the driver (a drop that ends by itself, or one inside the next record).
#include "control.h"

#include <gtest/gtest.h>

namespace fenk {
namespace {

TEST(Control, CtsLines) {
  using std::chrono::milliseconds;
  const struct {
    const char* line;
    ControlResult result;
    bool cts_after;
    std::optional<milliseconds> lasting;
    bool in_next_record;
  } cases[] = {
      {"cts off", ControlResult::DONE, false, {}, false},
      {"cts on", ControlResult::DONE, true, {}, false},
      {"cts off 500", ControlResult::DONE, false, milliseconds(500), false},
      {"cts off record", ControlResult::DONE, true, {}, true},  // not yet
      {"cts off 0", ControlResult::UNKNOWN, true, {}, false},
      {"cts off 5x", ControlResult::UNKNOWN, true, {}, false},
      {"cts off 500 600", ControlResult::UNKNOWN, true, {}, false},
      {"cts on 500", ControlResult::UNKNOWN, true, {}, false},
  };
  for (const auto& c : cases) {
    FenkCore core;
    EXPECT_EQ(apply_control(core, c.line), c.result) << c.line;
    EXPECT_EQ(core.cts(), c.cts_after) << c.line;
    auto drop = cts_drop(c.line);
    EXPECT_EQ(drop && drop->lasting, c.lasting.has_value()) << c.line;
    if (drop && c.lasting) {
      EXPECT_EQ(*drop->lasting, *c.lasting) << c.line;
    }
    EXPECT_EQ(drop && drop->in_next_record, c.in_next_record) << c.line;
  }
}

}  // namespace
}  // namespace fenk
