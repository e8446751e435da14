#include <gtest/gtest.h>

#include <cstdint>

#include "app/ScrollClock.h"
#include "timer/MMTimer.h"

TEST(TickIntervalTest, ThreeColumnsPerTickInSixteenBits) {
  struct {
    uint32_t P;
    uint16_t Interval;
  } rows[] = {
      {2400, 75},                    // 300 characters a minute with an "n" 8 pixels wide
      {2100, 85},                    // ... 7 pixels wide
      {180000, 1},     {180001, 1},  // faster than the timer ticks: as fast as it ticks
      {UINT32_MAX, 1}, {1, 48928},   // 180000 keeps its low 16 bits
      {2, 24464},      {0, 0},       // no pixel rate, no timer
  };
  for (const auto& r : rows) EXPECT_EQ(TScrollClock::TickInterval(r.P), r.Interval) << r.P;
}

// Speeds below 1 count as 1; the product saturates instead of wrapping.
TEST(ScrollClockTest, PixelsPerMinuteNeverWrapsOrStops) {
  struct {
    int32_t Speed, CharWidth;
    uint32_t Pixels;
  } rows[] = {
      {300, 8, 2400}, {0, 8, 8}, {-5, 8, 8}, {INT32_MAX, 8, UINT32_MAX}, {300, 0, 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(TScrollClock::PixelsPerMinute(r.Speed, r.CharWidth), r.Pixels) << r.Speed;
}

// Up without overflow; down by a step as far as it goes, a bigger step no
// lower than one step; nothing at one step or below.
TEST(ScrollClockTest, SpeedStepsKeepTheirLimits) {
  struct {
    int32_t From, Delta, To;
    bool Changed;
  } rows[] = {
      {300, 30, 330, true}, {45, -30, 15, true},   {30, -30, 30, false},
      {15, -30, 15, false}, {100, -300, 30, true}, {INT32_MAX - 10, 30, INT32_MAX - 10, true},
  };
  for (const auto& r : rows) {
    TScrollClock clock;
    clock.SetSpeed(r.From);
    EXPECT_EQ(clock.StepSpeed(r.Delta, 30), r.Changed) << r.From << " " << r.Delta;
    EXPECT_EQ(clock.Speed(), r.To) << r.From << " " << r.Delta;
  }
}

// The timer runs only while not paused, at the period of the rate; the
// shown rate leaves the timer's period alone.
TEST(ScrollClockTest, TheTimerFollowsThePauseAndTheRate) {
  TScrollClock clock;
  EXPECT_TRUE(clock.Paused());
  clock.SetPaused(false);  // no timer yet: nothing to start
  clock.Start([](TObject*) {});
  ASSERT_NE(clock.Timer(), nullptr);
  EXPECT_FALSE(clock.Timer()->Enabled());
  clock.SetRate(2400);
  EXPECT_EQ(clock.Timer()->Interval(), 75);
  EXPECT_DOUBLE_EQ(clock.ColumnsPerMinute(), 2400.0);
  clock.SetShownRate(2100);
  EXPECT_EQ(clock.Timer()->Interval(), 75);
  EXPECT_NEAR(clock.ColumnsPerMinute(), 180000.0 / 85, 1e-9);
  clock.SetPaused(false);
  EXPECT_TRUE(clock.Timer()->Enabled());
  clock.SetPaused(true);
  EXPECT_FALSE(clock.Timer()->Enabled());
  clock.Stop();
  EXPECT_EQ(clock.Timer(), nullptr);
}
