#include "app/AppFixture.h"

// The session is told exactly when the line starts and stops moving by
// itself, and a reader who goes away finds it where they left it.
TEST_F(TAppTest, TheScreenStaysOnOnlyWhileTheLineScrolls) {
  TCorvennaForm& f = Start();
  f.SetReadingText(Words(100), 1);
  EXPECT_TRUE(Host->KeepAwakeCalls.empty());  // starting paused asks nothing
  char space = ' ';
  f.KeyPress(space);
  ASSERT_FALSE(f.Paused());
  EXPECT_EQ(Host->KeepAwakeCalls, std::vector<bool>{true});

  // Re-timing while scrolling is no change of state.
  uint16_t right = VK_RIGHT;
  f.KeyDown(right, 0);
  f.GoToPosition(20);
  EXPECT_EQ(Host->KeepAwakeCalls, std::vector<bool>{true});

  // The session locks, or the window is minimized: the line waits, for good.
  Application().Away();
  EXPECT_TRUE(f.Paused());
  EXPECT_EQ(Host->KeepAwakeCalls, (std::vector<bool>{true, false}));
  const int32_t pos = f.ReadingPos();
  Application().Away();
  Host->ProcessPending();
  EXPECT_TRUE(f.Paused());
  EXPECT_EQ(f.ReadingPos(), pos);
  EXPECT_EQ(Host->KeepAwakeCalls, (std::vector<bool>{true, false}));

  // Exiting while it scrolls lets the screen go too.
  f.KeyPress(space);
  Stop();
  EXPECT_EQ(Host->KeepAwakeCalls, (std::vector<bool>{true, false, true, false}));
}

TEST_F(TAppTest, TheEndOfTheTextLetsTheScreenGo) {
  TCorvennaForm& f = Start();
  f.SetReadingText("short", 1);
  f.SetPaused(false);
  for (int i = 0; i < 200 && !f.Paused(); ++i) f.ScrollStep(3);
  ASSERT_TRUE(f.Paused());
  EXPECT_EQ(Host->KeepAwakeCalls, (std::vector<bool>{true, false}));
}
