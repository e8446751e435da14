#include <climits>

#include "app/AppFixture.h"
#include "platform/os/Exceptions.h"

namespace {

// Whatever place and width the settings file holds, the window comes up
// whole: on a screen, no wider than the desktop, its timer made, and
// resizing and scrolling working.
struct TPlaceCase {
  const char* Ini;           // lines of section MAIN
  int32_t Left, Top, Width;  // expected; a width of 0 is the smallest the window allows
};
// The expected Left that leaves just 16 columns of the drag zone (the strip
// left of its two boxes) on the screen's left edge.
constexpr int32_t LeftmostGrip = INT_MIN;

class TWindowPlaceTest : public TAppTest {
 protected:
  void CheckWorkingWindow(const TPlaceCase& C) {
    WriteFile("pelvance.ini", std::string("[MAIN]\r\n") + C.Ini);
    TCorvennaForm& f = Start();
    const int32_t width = C.Width != 0 ? C.Width : f.MinClientWidth();
    const int32_t left =
        C.Left != LeftmostGrip ? C.Left : 16 - std::max(width - 2 * f.StatusHeight(), 16);
    EXPECT_TRUE(Host->Errors.empty()) << C.Ini << Host->Errors.front();
    EXPECT_EQ(f.Left(), left) << C.Ini;
    EXPECT_EQ(f.Top(), C.Top) << C.Ini;
    EXPECT_EQ(f.Width(), width) << C.Ini;
    EXPECT_EQ(PaintedLineWidth(), width - 6) << C.Ini;
    ASSERT_NE(f.Clock(), nullptr) << C.Ini;

    f.HostResized(600, f.ClientHeight());
    EXPECT_EQ(PaintedLineWidth(), 594) << C.Ini;
    char space = ' ';
    f.KeyPress(space);
    EXPECT_TRUE(f.Clock()->Enabled()) << C.Ini;
    f.KeyPress(space);
    Stop();
    EXPECT_NE(ReadFile("pelvance.ini").find("\r\nWidth=600\r\n"), std::string::npos) << C.Ini;
  }
};

TEST_F(TWindowPlaceTest, BadPlacesAndWidthsGiveAWorkingWindowOnTheScreen) {
  // One 1920 x 1080 screen; 16 x 16 pixels of the drag zone must be on it.
  const TPlaceCase cases[] = {
      {"Width=2000000000\r\n", 49, 122, 1920},
      {"Width=2147483647\r\n", 49, 122, 1920},
      {"Width=-409\r\n", 49, 122, 0},
      {"Width=-2147483648\r\n", 49, 122, 0},
      {"Width=4o9\r\n", 49, 122, 409},
      {"Left=2147483647\r\n", 1904, 122, 409},
      {"Left=-2147483648\r\n", LeftmostGrip, 122, 409},
      {"Left=-300\r\nTop=-5\r\n", -300, 0, 409},
      {"Left=-2000\r\nWidth=-1\r\n", LeftmostGrip, 122, 0},
      {"Left=2000000000\r\nTop=2000000000\r\n", 1904, 1064, 409},
      {"Top=-2147483648\r\n", 49, 0, 409},
      {"Left=0x\r\nTop=$$\r\n", 49, 122, 409},
      {"Left=2147483647\r\nTop=2147483647\r\nWidth=2147483647\r\n", 1904, 1064, 1920},
      {"Left=1500\r\nTop=1000\r\nWidth=1000\r\n", 1500, 1000, 1000},
  };
  for (const TPlaceCase& c : cases) CheckWorkingWindow(c);
}

TEST_F(TWindowPlaceTest, TheGripGoesToTheNearestScreenAndTheWidthToTheWholeDesktop) {
  // A second screen to the right, less high, with its top where the first's is.
  Host->ScreenRects = {Rect(0, 0, 1920, 1080), Rect(1920, 0, 3200, 1024)};
  const TPlaceCase cases[] = {
      {"Left=2000\r\nTop=1050\r\n", 2000, 1008, 409},
      {"Left=1000\r\nTop=1050\r\n", 1000, 1050, 409},
      {"Left=1917\r\nTop=50\r\n", 1917, 50, 409},  // on both: kept
      {"Left=3300\r\nTop=500\r\nWidth=5000\r\n", 3184, 500, 3200},
  };
  for (const TPlaceCase& c : cases) CheckWorkingWindow(c);
}

// Only a place the window system reported is saved: one that keeps places
// to itself (a Wayland compositor), or a window never shown, leaves the
// stored place as it was, whatever the program asked for meanwhile.
TEST_F(TAppTest, APlaceNeverReportedIsNotSaved) {
  for (bool reported : {true, false}) {
    WriteFile("pelvance.ini", "[MAIN]\r\nLeft=3000\r\nTop=2000\r\nOnTop=1\r\n");
    Host->ReportsPlaces = reported;
    TCorvennaForm& f = Start();
    EXPECT_EQ(f.Left(), 1904);  // kept on the screen
    Stop();
    const std::string ini = ReadFile("pelvance.ini");
    const char* place = reported ? "Left=1904\r\nTop=1064\r\n" : "Left=3000\r\nTop=2000\r\n";
    EXPECT_NE(ini.find(place), std::string::npos) << reported << ini;
    EXPECT_NE(ini.find("OnTop=1\r\n"), std::string::npos) << reported << ini;
  }
}

// A window system that cannot make the window as wide as the settings say
// (here a desktop without bounds, and a picture beyond what a bitmap may
// have): the error is shown, the window opens at the designed place and
// width, and the rest of the settings still apply.
TEST_F(TAppTest, AWidthThatCannotBeShownFallsBackToTheDesignedWidth) {
  Host->ScreenRects = {Rect(0, 0, INT_MAX, INT_MAX)};
  WriteFile("book.txt", Words(50));
  WriteFile("pelvance.ini", "[MAIN]\r\nLeft=5\r\nWidth=2000000000\r\nSpeed=450\r\nLastText=" + Dir +
                                "/book.txt\r\n");
  TCorvennaForm& f = Start();
  ASSERT_EQ(Host->Errors.size(), 1u);
  EXPECT_EQ(Host->Errors[0], "Out of system resources");
  EXPECT_EQ(f.Left(), TCorvennaForm::DesignedLeft);
  EXPECT_EQ(f.Width(), TCorvennaForm::DesignedWidth);
  EXPECT_EQ(f.Speed(), 450);
  EXPECT_EQ(f.TextFile(), Dir + "/book.txt");
  ASSERT_NE(f.Clock(), nullptr);
  f.HostResized(500, f.ClientHeight());
  EXPECT_EQ(PaintedLineWidth(), 494);
}

// A window system that fails every move and resize the window asks for at
// start: the errors are shown, and the window still works when the host
// comes round.
TEST_F(TAppTest, AHostThatFailsToSizeTheWindowStillLeavesAWorkingWindow) {
  WriteFile("pelvance.ini", "[MAIN]\r\nSpeed=450\r\nWidth=500\r\n");
  Host->OnSetFormBounds = [](TForm& Form) {
    if (&Form == Application().MainForm()) throw EOutOfResources("Out of system resources");
  };
  TCorvennaForm& f = Start();
  Host->OnSetFormBounds = nullptr;
  EXPECT_FALSE(Host->Errors.empty());
  EXPECT_EQ(f.Speed(), 450);
  ASSERT_NE(f.Clock(), nullptr);
  EXPECT_EQ(PaintedLineWidth(), f.ClientWidth() - 6);
  f.HostResized(520, f.ClientHeight());
  EXPECT_EQ(PaintedLineWidth(), 514);
  char space = ' ';
  f.KeyPress(space);
  EXPECT_TRUE(f.Clock()->Enabled());
}

}  // namespace
