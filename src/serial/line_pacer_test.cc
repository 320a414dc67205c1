// The pacing arithmetic: how long output waits so that it runs no more than a little ahead of the
// line, at the speed that is set.
#include "serial/line_pacer.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

using std::chrono::nanoseconds;

TEST(LinePacer, OutputWaitsUntilTheLineIsNearlyFree) {
  const LinePacer::Clock::time_point t0{std::chrono::hours(1)};
  const struct {
    int baud;
    nanoseconds char_time;
  } rates[] = {{19200, nanoseconds(468750)}, {9600, nanoseconds(937500)}, {300, nanoseconds(30000000)},
               {0, nanoseconds(468750)}};
  for (const auto& r : rates) {
    LinePacer pacer;
    pacer.set_rate(r.baud);
    EXPECT_EQ(pacer.char_time(), r.char_time) << r.baud;
    EXPECT_EQ(pacer.wait_before_write(t0), nanoseconds(0));  // an idle line takes bytes at once
    pacer.written(41, t0);
    EXPECT_EQ(pacer.line_free_at(), t0 + 41 * r.char_time);
    EXPECT_EQ(pacer.wait_before_write(t0), 41 * r.char_time - LinePacer::AHEAD) << r.baud;
    EXPECT_EQ(pacer.wait_before_write(pacer.line_free_at() - LinePacer::AHEAD), nanoseconds(0));
    // Bytes handed over before the line is free queue up behind the others.
    pacer.written(2, t0 + r.char_time);
    EXPECT_EQ(pacer.line_free_at(), t0 + 43 * r.char_time);
    // After a pause the line starts afresh from the moment of the write.
    auto later = t0 + std::chrono::seconds(100);
    pacer.written(1, later);
    EXPECT_EQ(pacer.line_free_at(), later + r.char_time);
  }
}

}  // namespace
}  // namespace talveros
