/*
 * Checks how a counter's frequency becomes the engine's tick rate, and how a clock counts those
 * ticks. The parameterized suite calls clockScaleFor directly, while the other tests run an
 * EngineClock on a headless platform and move its virtual time with wait. A clock counts from its
 * construction, so the order of waits and construction matters.
 */
#include "engine/clock.h"
#include "tests/case_names.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"

namespace {

// Each shift halves the frequency and drops the fraction: 10000000 >> 10 is 9765. Such small whole
// numbers are exact in a float, so the test can compare with EXPECT_EQ.
struct ScaleCase {
  uint64_t frequency;
  unsigned shift;
  float ticksPerSecond;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
  *out << c.frequency << " Hz";
}

class ClockScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ClockScaleTest, HalvesTheFrequencyBelow16384) {
  const ClockScale scale = clockScaleFor(GetParam().frequency);
  EXPECT_EQ(scale.shift, GetParam().shift);
  EXPECT_EQ(scale.ticksPerSecond, GetParam().ticksPerSecond);
}

// 16383 and 16384 are the two sides of the limit, and frequency 0 still gives a rate of 1.
INSTANTIATE_TEST_SUITE_P(Frequencies, ClockScaleTest,
                         testing::Values(ScaleCase{3579545, 8, 13982.0f},  // ACPI timer
                                         ScaleCase{1193182, 7, 9321.0f},   // PIT
                                         ScaleCase{10000000, 10, 9765.0f},
                                         ScaleCase{16383, 0, 16383.0f},
                                         ScaleCase{16384, 1, 8192.0f}, ScaleCase{1, 0, 1.0f},
                                         ScaleCase{0, 0, 1.0f}),
                         casenames::byPrintedCase());

TEST(EngineClock, CountsVirtualTimeInTicksFromItsStart) {
  auto platform = platform::createHeadlessPlatform({});
  platform->wait(500);  // time before the clock starts does not count
  EngineClock clock(*platform);
  EXPECT_EQ(clock.ticks(), 0u);
  platform->wait(2000);
  // The tolerance leaves room for whole ticks.
  EXPECT_NEAR(clock.toSeconds(clock.ticks()), 2.0f, 0.001f);
}

TEST(EngineClock, TickDifferencesSurviveThe32BitWrap) {
  auto platform = platform::createHeadlessPlatform({});
  EngineClock clock(*platform);
  // 2^32 ticks at 9765 a second is about 122 hours; wait just past it.
  const uint32_t hours = 123;
  for (uint32_t hour = 0; hour < hours; ++hour) platform->wait(3600u * 1000u);
  // 123 hours are 442800 seconds, about 4.32 billion ticks against 4.29 billion for 2^32, so the
  // counter has wrapped by now.
  const uint32_t before = clock.ticks();
  platform->wait(1000);
  EXPECT_NEAR(clock.toSeconds(clock.ticks() - before), 1.0f, 0.001f);
}

}  // namespace
