#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "app/ReadingFigures.h"

namespace {

constexpr int32_t Max = std::numeric_limits<int32_t>::max();

// Up and Down keep round figures: the next multiple of 300 on the way, then
// 300 at a time; Down stops at 30, and leaves a speed at or under it alone.
TEST(ReadingFiguresTest, FastStepsKeepRoundFigures) {
  const struct {
    int32_t Speed;
    int32_t Up, Down;
  } rows[] = {
      {300, 600, 30},
      {30, 300, 30},
      {330, 600, 300},
      {630, 900, 600},
      {600, 900, 300},
      {45, 300, 30},
      {299, 300, 30},
      {15, 300, 15},
      {1, 300, 1},
      {0, 300, 0},
      {-40, 300, -40},
      {1200, 1500, 900},
      {Max, Max, Max - Max % 300},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(RoundSpeedStep(r.Speed, true), r.Up) << r.Speed;
    EXPECT_EQ(RoundSpeedStep(r.Speed, false), r.Down) << r.Speed;
  }
  // Down from 300 and Up again lands on 300, not 330.
  EXPECT_EQ(RoundSpeedStep(RoundSpeedStep(300, false), true), 300);
}

// Every step of 30 characters a minute shows in words a minute.
TEST(ReadingFiguresTest, WordsPerMinuteFollowTheSetSpeed) {
  // Six characters a word with its space.
  EXPECT_EQ(WordsPerMinute(300, 600, 100), 50);
  EXPECT_EQ(WordsPerMinute(330, 600, 100), 55);
  EXPECT_EQ(WordsPerMinute(270, 600, 100), 45);
  int64_t last = -1;
  for (int32_t speed = 30; speed <= 3000; speed += SpeedStep) {
    const int64_t wpm = WordsPerMinute(speed, 5731, 1000);  // 5.731 characters a word
    EXPECT_GT(wpm, last) << speed;
    last = wpm;
  }
  EXPECT_EQ(WordsPerMinute(300, 0, 0), -1);
  EXPECT_EQ(WordsPerMinute(300, 10, 0), -1);
}

TEST(ReadingFiguresTest, WhatIsLeftAndWhatIsRead) {
  EXPECT_EQ(CharsLeft(1, 1000), 1000);
  EXPECT_EQ(CharsLeft(1000, 1000), 1);
  EXPECT_EQ(CharsLeft(1001, 1000), 0);
  EXPECT_EQ(CharsLeft(5000, 1000), 0);
  EXPECT_EQ(PercentRead(870, 1000, false), 87);
  EXPECT_EQ(PercentRead(870, 1000, true), 100);
  EXPECT_EQ(PercentRead(1, 0, true), 0);
  EXPECT_EQ(PercentRead(Max, Max, false), 100);
}

// A width set on a normal screen looks as wide on a denser one; a file
// without the resolution was written at 96 dots per inch.
TEST(ReadingFiguresTest, TheWidthFollowsTheResolution) {
  const struct {
    int32_t Width, StoredDpi, Dpi, Expected;
  } rows[] = {
      {409, 0, 96, 409},    {409, 0, 192, 818},  {409, 0, 144, 614},  {818, 192, 96, 409},
      {600, 144, 144, 600}, {500, 96, 120, 625}, {Max, 96, 192, Max}, {409, 96, 0, 409},
  };
  for (const auto& r : rows)
    EXPECT_EQ(WidthAtDpi(r.Width, r.StoredDpi, r.Dpi), r.Expected)
        << r.Width << " at " << r.StoredDpi << " -> " << r.Dpi;
}

}  // namespace
