#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/CorvennaForm.h"
#include "app/Program.h"
#include "app/ScrollClock.h"
#include "dialogs/AboutForm.h"
#include "dialogs/PrefForm.h"
#include "platform/encoding/Nls.h"
#include "platform/gfx/Canvas.h"
#include "platform/os/VersionApi.h"
#include "support/Paths.h"
#include "support/TestWidgetSet.h"
#include "text/CharTrail.h"
#include "text/OneLineText.h"
#include "timer/MMTimer.h"
#include "version/VerInfo.h"

// A rectangle of the window's pixels as colours, rows top to bottom.
struct TShownPixels {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<TColor> Bits;
  TColor Pixel(int32_t X, int32_t Y) const { return Bits[size_t(Y) * size_t(Width) + size_t(X)]; }
  bool operator==(const TShownPixels&) const = default;
};

// The reading window on the headless host, running as if the program file
// were <temp>/pelvance: the settings file and the pattern files live in the
// test's own folder. The scrolling clock ticks only when the test runs
// Tick(): no system timer races what a test checks.
class TAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = TestPaths::MakeTempDir();
    OverrideModuleFileName(Dir + "/pelvance");
    SetUserAnsiCodePage(1252);
    TScrollClock::SetTimerMaker([] { return std::make_unique<TTimerORG>(); });
    Host = std::make_unique<TTestWidgetSet>();
  }
  void TearDown() override {
    Host.reset();  // destroys any forms left
    TScrollClock::SetTimerMaker(nullptr);
    SetUserAnsiCodePage(0);
    OverrideModuleFileName("");
  }
  // The forms started from now on scroll on the system's timer.
  static void UseSystemTimer() { TScrollClock::SetTimerMaker(nullptr); }

  // One tick of the scrolling clock, as the timer delivers it, handled as
  // the window's queue handles it; false (and nothing done) when the clock
  // is stopped.
  bool Tick() {
    TTimerORG* clock = Form->Clock();
    if (clock == nullptr || !clock->IsActive()) return false;
    clock->DoTimer();
    ProcessPostedMessages();
    return true;
  }
  // Up to N ticks, then the window painted; how many ran before the clock
  // stopped (at the text's end).
  int32_t Ticks(int32_t N) {
    int32_t i = 0;
    while (i < N && Tick()) ++i;
    Paint();
    return i;
  }

  // Program start without the message loop, once the last text is shown.
  TCorvennaForm& Start() {
    StartOpening();
    WaitForOpen();
    return *Form;
  }
  // Program start, the last text still being read.
  TCorvennaForm& StartOpening() {
    CreatePelvanceForms();
    Form = CorvennaForm;
    return *Form;
  }
  // Program end: the forms are destroyed and the settings written.
  void Stop() {
    Application().DestroyForms();
    Form = nullptr;
  }

  std::string IniPath() const { return Dir + "/pelvance.ini"; }
  void WriteFile(const std::string& Name, const std::string& Content) const {
    std::ofstream(Dir + "/" + Name, std::ios::binary) << Content;
  }
  std::string ReadFile(const std::string& Name) const {
    std::ifstream f(Dir + "/" + Name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // A text several lines long at the designed width: "w000 w001 ...".
  static std::string Words(int Count) {
    std::string s;
    char buf[16];
    for (int i = 0; i < Count; ++i) {
      std::snprintf(buf, sizeof buf, "w%03d ", i);
      s += buf;
    }
    return s;
  }

  TColor ScreenPixel(int32_t X, int32_t Y) { return Form->Canvas().Pixel(X, Y); }
  // The window's pixels in R, once painted.
  TShownPixels Shown(const TRect& R) {
    Paint();
    TShownPixels p{R.Width(), R.Height(), {}};
    p.Bits.reserve(size_t(p.Width) * size_t(p.Height));
    const TBitmap& window = Form->BackBuffer();
    for (int32_t y = R.Top; y < R.Bottom; ++y)
      for (int32_t x = R.Left; x < R.Right; ++x)
        p.Bits.push_back(PixelToColor(window.ScanLine(y)[x]));
    return p;
  }
  // What the window shows of the line: from its origin, as wide as the line
  // and down to the underline's last row.
  TShownPixels ShownLine() {
    const TPoint o = Form->LineOrigin();
    return Shown(Rect(o.X, o.Y, o.X + Form->LineWidth(),
                      o.Y + Form->UnderlineTop() + Form->UnderlineThickness()));
  }
  // How wide the window draws the line, measured on the rule it shows
  // along the underline's top row while paused.
  int32_t PaintedLineWidth() {
    Paint();
    const TPoint o = Form->LineOrigin();
    const int32_t y = o.Y + Form->UnderlineTop();
    const TColor rule = Form->LineColors().Underline;
    int32_t x = o.X;
    while (x < Form->ClientWidth() && ScreenPixel(x, y) == rule) ++x;
    return x - o.X;
  }
  // The width of Text in the line's font.
  int32_t TextWidth(const std::string& Text) const {
    TBitmap b;
    b.SetSize(1, 1);
    b.Canvas().Font = Form->DrawingFont();
    return b.Canvas().TextWidth(Text);
  }
  // Whether the window, once painted, shows anything but the background
  // above the underline of its line: some text is on screen.
  bool LineShowsInk(TCorvennaForm& F) {
    Paint();
    const TPoint o = F.LineOrigin();
    for (int32_t y = 0; y < F.UnderlineTop(); ++y)
      for (int32_t x = 0; x < F.LineWidth(); ++x)
        if (ScreenPixel(o.X + x, o.Y + y) != F.BackColor()) return true;
    return false;
  }
  // Paints what is waiting, as the host would.
  void Paint() { Host->ProcessPending(); }
  // Runs the message loop until the file being read in the background is
  // shown (or refused).
  void WaitForOpen() {
    while (Form->Opening()) {
      Host->ProcessPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Host->ProcessPending();
  }

  std::string Dir;
  std::unique_ptr<TTestWidgetSet> Host;
  TCorvennaForm* Form = nullptr;
};
