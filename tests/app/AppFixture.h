#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/CorvennaForm.h"
#include "app/Program.h"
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

// The reading window on the headless host, running as if the program file
// were <temp>/pelvance: the settings file and the pattern files live in the
// test's own folder.
class TAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = TestPaths::MakeTempDir();
    OverrideModuleFileName(Dir + "/pelvance");
    SetUserAnsiCodePage(1252);
    Host = std::make_unique<TTestWidgetSet>();
  }
  void TearDown() override {
    Host.reset();  // destroys any forms left
    SetUserAnsiCodePage(0);
    OverrideModuleFileName("");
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
