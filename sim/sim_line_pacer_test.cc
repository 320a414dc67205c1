#include "sim_line_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace fenk {
namespace {

using namespace std::chrono_literals;
using Clock = SimLinePacer::Clock;

// At 9000 bit/s a character (9 bits) takes exactly 1 ms.
constexpr int ONE_MS_A_CHAR = 9000;
const Clock::time_point t0 = Clock::time_point{} + 1h;

TEST(SimLinePacer, UnpacedLetsEverythingGoAtOnce) {
  SimLinePacer pacer(0);
  EXPECT_FALSE(pacer.paced());
  pacer.output_starts(t0);
  pacer.output_sent(5000);
  EXPECT_EQ(pacer.output_allowed(t0), SIZE_MAX);
  pacer.input_shows_up(t0);
  pacer.input_taken(5000);
  EXPECT_EQ(pacer.input_allowed(t0), SIZE_MAX);
}

TEST(SimLinePacer, OutputGoesOneCharacterTimeApartAndAnIdleLineGivesNoCredit) {
  SimLinePacer pacer(ONE_MS_A_CHAR);
  EXPECT_TRUE(pacer.paced());
  pacer.output_starts(t0);
  EXPECT_EQ(pacer.output_allowed(t0), 1u);
  pacer.output_sent(1);
  EXPECT_EQ(pacer.output_allowed(t0), 0u);
  EXPECT_EQ(pacer.output_due(), t0 + 1ms);
  EXPECT_EQ(pacer.output_allowed(t0 + 1ms), 1u);
  // A late wake-up catches up with the characters that were due meanwhile.
  EXPECT_EQ(pacer.output_allowed(t0 + 3500us), 3u);
  pacer.output_sent(3);
  EXPECT_EQ(pacer.output_due(), t0 + 4ms);

  // The queue ran empty; output after 100 ms of quiet starts afresh, not with 96 characters.
  pacer.output_starts(t0 + 100ms);
  EXPECT_EQ(pacer.output_allowed(t0 + 100ms), 1u);
  // Output that starts again before its due time waits for it.
  pacer.output_sent(1);
  pacer.output_starts(t0 + 100ms);
  EXPECT_EQ(pacer.output_allowed(t0 + 100ms), 0u);

  // The PC took nothing for a while: once it takes again, one character now and then the pace.
  pacer.output_resumes(t0 + 500ms);
  EXPECT_EQ(pacer.output_allowed(t0 + 500ms), 1u);
  pacer.output_sent(1);
  EXPECT_EQ(pacer.output_allowed(t0 + 500ms), 0u);
}

TEST(SimLinePacer, InputArrivesOneCharacterTimeApartAfterItShowsUp) {
  SimLinePacer pacer(ONE_MS_A_CHAR);
  // After a quiet line the first character has arrived one character time after it shows up.
  pacer.input_shows_up(t0);
  EXPECT_EQ(pacer.input_allowed(t0), 0u);
  EXPECT_EQ(pacer.input_due(), t0 + 1ms);
  EXPECT_EQ(pacer.input_allowed(t0 + 1ms), 1u);
  pacer.input_taken(1);
  pacer.input_drained();
  EXPECT_EQ(pacer.input_allowed(t0 + 1500us), 0u);
  EXPECT_EQ(pacer.input_due(), t0 + 2ms);

  // Waking up to four character times late is no pause: what arrived meanwhile may be taken.
  pacer.input_shows_up(t0 + 5ms);
  EXPECT_EQ(pacer.input_allowed(t0 + 5ms), 4u);
  pacer.input_taken(4);
  pacer.input_drained();

  // A longer quiet spell is a pause: the count starts again.
  pacer.input_shows_up(t0 + 50ms);
  EXPECT_EQ(pacer.input_allowed(t0 + 50ms), 0u);
  EXPECT_EQ(pacer.input_due(), t0 + 51ms);
}

// The PC's data waited in the pty all along while the simulator woke late: that is a busy line, not
// a quiet one, so the characters that had their time meanwhile have arrived.
TEST(SimLinePacer, DataWaitingUntakenKeepsItsCreditWhenTheWakeUpIsLate) {
  SimLinePacer pacer(19200);
  pacer.input_shows_up(t0);
  EXPECT_EQ(pacer.input_allowed(t0), 0u);
  pacer.input_shows_up(t0 + 10ms);  // nothing taken, and the wake-up comes 10 ms on
  // 10 ms at 468.75 us a character: 21 characters have had their time.
  EXPECT_EQ(pacer.input_allowed(t0 + 10ms), 21u);
  pacer.input_taken(21);
  EXPECT_EQ(pacer.input_allowed(t0 + 10ms), 0u);

  // Taken to the last byte, then quiet: the next data starts the count afresh.
  pacer.input_drained();
  pacer.input_shows_up(t0 + 50ms);
  EXPECT_EQ(pacer.input_allowed(t0 + 50ms), 0u);
  EXPECT_EQ(pacer.input_allowed(t0 + 50ms + 468750ns), 1u);
}

TEST(SimLinePacer, TheCharacterTimeFollowsTheRate) {
  const struct {
    int baud;
    std::chrono::nanoseconds char_time;
  } cases[] = {{19200, 468750ns}, {9600, 937500ns}, {50, 180ms}};
  for (const auto& c : cases) {
    SimLinePacer pacer(c.baud);
    pacer.output_starts(t0);
    pacer.output_sent(10);
    EXPECT_EQ(pacer.output_due(), t0 + c.char_time * 10) << c.baud;
  }
}

}  // namespace
}  // namespace fenk
