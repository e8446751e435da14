#include "app/AppFixture.h"

namespace {
int32_t NWidth(const TFont& Font) {
  TBitmap b;
  b.SetSize(1, 1);
  b.Canvas().Font = Font;
  return b.Canvas().TextWidth("n");
}
}  // namespace

TEST_F(TAppTest, ClockIsTimedFromTheSpeedAndTheWidthOfN) {
  TCorvennaForm& f = Start();
  const int32_t n = NWidth(f.Font);
  ASSERT_GT(n, 0);
  EXPECT_EQ(f.PixelsPerMinute(), uint32_t(n * 300));
  f.SetReadingText(Words(100), 1);
  f.SetPaused(false);
  EXPECT_EQ(f.Clock()->Interval(), 180000 / (n * 300));
  EXPECT_TRUE(f.Clock()->Enabled());

  uint16_t key = VK_RIGHT;
  f.KeyDown(key, 0);
  EXPECT_EQ(f.Speed(), 330);
  EXPECT_EQ(f.Clock()->Interval(), 180000 / (n * 330));
  EXPECT_NE(f.StatusText().find("330 ch/min"), std::string::npos);

  // GoToPosition keeps scrolling on and re-times; SetPosition leaves the clock.
  f.GoToPosition(50);
  EXPECT_FALSE(f.Paused());
  EXPECT_TRUE(f.Clock()->Enabled());
  f.SetPaused(true);
  EXPECT_FALSE(f.Clock()->Enabled());
}

TEST_F(TAppTest, LeftArrowStopsAtThirty) {
  WriteFile("pelvance.ini", "[MAIN]\r\nSpeed=45\r\n");
  TCorvennaForm& f = Start();
  uint16_t left = VK_LEFT;
  f.KeyDown(left, 0);
  EXPECT_EQ(f.Speed(), 15);
  f.KeyDown(left, 0);
  EXPECT_EQ(f.Speed(), 15);
}

// A speed below 1 from a hand-edited file runs the clock as at speed 1
// instead of dividing by zero or wrapping to a period of 0.
TEST_F(TAppTest, SpeedBelowOneKeepsASensibleInterval) {
  UseSystemTimer();
  for (const char* speed : {"0", "-300"}) {
    WriteFile("pelvance.ini", std::string("[MAIN]\r\nSpeed=") + speed + "\r\n");
    TCorvennaForm& f = Start();
    const int32_t n = NWidth(f.Font);
    EXPECT_EQ(f.PixelsPerMinute(), uint32_t(n)) << speed;
    f.SetReadingText(Words(10), 1);
    f.SetPaused(false);
    EXPECT_EQ(f.Clock()->Interval(), uint16_t(180000 / n)) << speed;
    EXPECT_NE(dynamic_cast<TMMTimer00&>(*f.Clock()).TimerID(), 0u);
    f.SetPaused(true);
    Stop();
  }
}

// Speeds beyond one tick a millisecond, up to the largest the settings file
// can hold, keep the line moving at the fastest tick.
TEST_F(TAppTest, TopSpeedsScrollAtTheFastestTick) {
  UseSystemTimer();
  for (const char* speed : {"22501", "536870912", "2147483647"}) {
    WriteFile("pelvance.ini", std::string("[MAIN]\r\nSpeed=") + speed + "\r\n");
    TCorvennaForm& f = Start();
    const uint64_t n = uint64_t(NWidth(f.Font));
    EXPECT_EQ(f.PixelsPerMinute(), std::min<uint64_t>(n * std::stoull(speed), UINT32_MAX)) << speed;
    f.SetReadingText(Words(10), 1);
    f.SetPaused(false);
    EXPECT_EQ(f.Clock()->Interval(), 1) << speed;
    EXPECT_NE(dynamic_cast<TMMTimer00&>(*f.Clock()).TimerID(), 0u) << speed;
    f.SetPaused(true);
    Stop();
  }
}
