// The reading window on a real X server (the test runs under its own Xvfb):
// the rectangles a scroll tick changes reach the window exactly and only
// there, and whatever the window system asks Qt to show again (an expose)
// is the form's latest picture. Ticks whose wakeup is held back to the next
// frame show the same pictures as ticks that each woke the loop, and input
// finds them run.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/os/MMSystem.h"
#include "platform/os/Messages.h"
#include "platform/ui/Forms.h"
#include "shell/FormWindow.h"
#include "shell/QtWidgetSet.h"
#include "shell/TickPump.h"
#include "shell/X11Present.h"

namespace {

constexpr uint32_t Blue = 0x336699, Green = 0x20C040, Red = 0xFF0000;

xcb_connection_t* Connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The window's pixels as 0x00RRGGBB, row after row. A reply comes after
// every request sent before it, so it shows all of them carried out.
std::vector<uint32_t> WindowPixels(QWidget& Window, int32_t Width, int32_t Height) {
  xcb_connection_t* c = Connection();
  auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(Window.winId()), 0, 0,
                              uint16_t(Width), uint16_t(Height), ~0u);
  std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
      xcb_get_image_reply(c, cookie, nullptr), &std::free);
  std::vector<uint32_t> pixels;
  if (reply == nullptr) return pixels;
  const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply.get()));
  for (int32_t i = 0; i < Width * Height; ++i) pixels.push_back(data[i] & 0xFFFFFF);
  return pixels;
}

// Runs Qt's events until Done() holds; false after ten seconds.
template <typename F>
bool ProcessEventsUntil(F Done) {
  QElapsedTimer t;
  t.start();
  while (!Done()) {
    if (t.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void Fill(TBitmap& B, const TRect& R, uint32_t Color) {
  for (int32_t y = R.Top; y < R.Bottom; ++y)
    for (int32_t x = R.Left; x < R.Right; ++x) B.ScanLine(y)[x] = Color;
}

bool Inside(const TRect& R, int32_t X, int32_t Y) {
  return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// Counts the expose events Qt delivers to a window; Qt has answered one
// (from its backing store) by the time control is back in the event loop.
class TExposeCounter : public QObject {
 public:
  explicit TExposeCounter(QWindow& Window) { Window.installEventFilter(this); }
  int Count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Expose) ++Count;
    return false;
  }
};

// How the window system takes the window's pixels away and asks for them
// again.
enum TExposeKind { ekClearArea, ekCoverWindow };

void Expose(QWidget& Window, TExposeKind Kind) {
  xcb_connection_t* c = Connection();
  const auto window = xcb_window_t(Window.winId());
  if (Kind == ekClearArea) {
    xcb_clear_area(c, 1, window, 0, 0, 0, 0);  // 0 x 0: the whole window
  } else {
    // A window without a frame mapped right over the reader, then taken
    // away: as when another program's window is moved off it.
    const QRect g = Window.geometry();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t cover = xcb_generate_id(c);
    const uint32_t values[] = {0xFF00FF, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, screen->root, int16_t(g.x() - 4),
                      int16_t(g.y() - 4), uint16_t(g.width() + 8), uint16_t(g.height() + 8), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, cover);
    xcb_clear_area(c, 0, cover, 0, 0, 0, 0);
    // A round trip: the cover is on the screen before it goes.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_destroy_window(c, cover);
  }
  xcb_flush(c);
}

class Repaint : public ::testing::Test {
 protected:
  static constexpr int32_t W = 96, H = 24;

  void SetUp() override {
    Form.SetBounds(20, 30, W, H);
    Window = std::make_unique<TFormWindow>(Form);
    Window->ApplyBounds(20, 30, W, H);
    Window->ShowAsMainWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Window->windowHandle()->isExposed(); }));
    // All blue, through Qt's own paint cycle.
    Fill(Form.BackBuffer(), Form.ClientRect(), Blue);
    Form.Invalidate();
    Window->ScheduleRepaint(false);
    ASSERT_TRUE(ProcessEventsUntil([&] {
      return Form.DirtyRects().empty() &&
             WindowPixels(*Window, W, H) == std::vector<uint32_t>(size_t(W * H), Blue);
    }));
  }

  TQtWidgetSet WidgetSet;
  TWidgetSetScope Scope{WidgetSet};
  TForm Form;
  std::unique_ptr<TFormWindow> Window;
};

TEST_F(Repaint, PresenterCopiesRectanglesClippedToTheBuffer) {
  std::unique_ptr<TX11Presenter> presenter = TX11Presenter::Create(*Window);
  // Xvfb at 24 bits is the layout the presenter serves.
  ASSERT_NE(presenter, nullptr);
  TBitmap& buffer = Form.BackBuffer();
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) buffer.ScanLine(y)[x] = uint32_t(x << 16 | y << 8 | (x ^ y));
  // A column, a strip of whole rows, and a rectangle reaching past the edge.
  const std::vector<TRect> rects = {Rect(5, 0, 6, H), Rect(0, 20, W, 22), Rect(90, 2, 200, 4)};
  ASSERT_TRUE(presenter->Present(buffer, rects));
  const std::vector<uint32_t> shown = WindowPixels(*Window, W, H);
  ASSERT_EQ(shown.size(), size_t(W * H));
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      bool sent = false;
      for (const TRect& r : rects) sent = sent || Inside(r, x, y);
      ASSERT_EQ(shown[size_t(y * W + x)], sent ? buffer.ScanLine(y)[x] : Blue)
          << "at " << x << "," << y;
    }
}

TEST_F(Repaint, WindowShowsOnlyTheInvalidatedRectanglesAndQtAgreesLater) {
  const TRect column = Rect(7, 2, 8, 20), underline = Rect(10, 21, 40, 23);
  Fill(Form.BackBuffer(), column, Green);
  Fill(Form.BackBuffer(), underline, Green);
  // Changed but not invalidated: must not reach the window yet.
  Fill(Form.BackBuffer(), Rect(60, 5, 61, 6), Red);
  Form.InvalidateRect(column);
  Form.InvalidateRect(underline);
  // As after a scroll tick; within a refresh of the last repaint it waits
  // for the frame timer, which takes the same way.
  Window->ScheduleRepaint(true);
  ASSERT_TRUE(ProcessEventsUntil([&] { return Form.DirtyRects().empty(); }));
  std::vector<uint32_t> shown = WindowPixels(*Window, W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const uint32_t want = Inside(column, x, y) || Inside(underline, x, y) ? Green : Blue;
      ASSERT_EQ(shown[size_t(y * W + x)], want) << "at " << x << "," << y;
    }

  // A repaint of the whole window through Qt shows the back buffer as it is.
  Window->repaint();
  shown = WindowPixels(*Window, W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      ASSERT_EQ(shown[size_t(y * W + x)], Form.BackBuffer().ScanLine(y)[x])
          << "at " << x << "," << y;
}

TEST_F(Repaint, ANewNativeWindowGetsTheRepaintsToo) {
  auto repaintRect = [&](const TRect& R, uint32_t Color) {
    Fill(Form.BackBuffer(), R, Color);
    Form.InvalidateRect(R);
    Window->ScheduleRepaint(true);
    return ProcessEventsUntil([&] { return Form.DirtyRects().empty(); });
  };
  auto showsBuffer = [&] {
    const std::vector<uint32_t> shown = WindowPixels(*Window, W, H);
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x)
        if (shown.size() != size_t(W * H) ||
            shown[size_t(y * W + x)] != Form.BackBuffer().ScanLine(y)[x])
          return false;
    return true;
  };
  ASSERT_TRUE(repaintRect(Rect(3, 3, 4, 20), Green));
  ASSERT_TRUE(showsBuffer());

  // The widget gets a new native window.
  const WId before = Window->winId();
  Window->hide();
  Window->windowHandle()->destroy();
  Window->show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return Window->windowHandle()->isExposed(); }));
  ASSERT_NE(Window->winId(), before);
  ASSERT_TRUE(ProcessEventsUntil(showsBuffer));

  ASSERT_TRUE(repaintRect(Rect(30, 3, 31, 20), Red));
  EXPECT_TRUE(showsBuffer());
}

// The window's pixels after a tick and an expose are the back buffer's,
// paused (the tick was the last repaint) and while ticks go on.
TEST_F(Repaint, AnExposeShowsTheLatestTick) {
  TExposeCounter exposes(*Window->windowHandle());
  auto showsBuffer = [&] {
    const std::vector<uint32_t> shown = WindowPixels(*Window, W, H);
    if (shown.size() != size_t(W * H)) return false;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x)
        if (shown[size_t(y * W + x)] != Form.BackBuffer().ScanLine(y)[x]) return false;
    return true;
  };
  int32_t column = 4;
  auto tick = [&](uint32_t Color) {
    const TRect r = Rect(column, 2, column + 3, 20);
    column += 3;
    Fill(Form.BackBuffer(), r, Color);
    Form.InvalidateRect(r);
    Window->ScheduleRepaint(true);
    return ProcessEventsUntil([&] { return Form.DirtyRects().empty(); });
  };
  for (TExposeKind kind : {ekClearArea, ekCoverWindow}) {
    for (bool scrolling : {false, true}) {
      SCOPED_TRACE(testing::Message() << (kind == ekClearArea ? "cleared" : "covered")
                                      << (scrolling ? ", scrolling" : ", paused"));
      ASSERT_TRUE(tick(Green));
      ASSERT_TRUE(ProcessEventsUntil(showsBuffer));
      const int before = exposes.Count;
      Expose(*Window, kind);
      // Another tick on the way, changed in the buffer but not yet shown.
      if (scrolling) {
        Fill(Form.BackBuffer(), Rect(column, 2, column + 3, 20), Red);
        Form.InvalidateRect(Rect(column, 2, column + 3, 20));
        column += 3;
      }
      ASSERT_TRUE(ProcessEventsUntil([&] { return exposes.Count > before; }));
      if (scrolling) {
        ASSERT_TRUE(tick(Green));
      }
      EXPECT_TRUE(showsBuffer());
    }
  }
}

int64_t NowNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The main form of a scrolling reader in small: a periodic timer posts a
// message, as the scroll clock does, and each one handled paints the next
// column. The host repaints after the messages of a wakeup are handled.
class TTickForm : public TForm {
 public:
  static constexpr uint32_t WM_TICK = WM_USER + 1;
  int32_t Handled = 0;
  int64_t LastHandledAt = 0;

 protected:
  void DefaultHandler(TMessage& Message) override {
    if (Message.Msg != WM_TICK) return TForm::DefaultHandler(Message);
    const int32_t x = Handled % ClientWidth();
    Fill(BackBuffer(), Rect(x, 0, x + 1, ClientHeight()), Handled % 2 ? Green : Red);
    InvalidateRect(Rect(x, 0, x + 1, ClientHeight()));
    ++Handled;
    LastHandledAt = NowNanos();
  }
};

// A repaint that reached the window: how many ticks it showed, and a moment
// before and after the repaint began (the last tick handled; the observer's
// call).
struct TPresent {
  int32_t Ticks;
  int64_t Before, After;
};
std::vector<TPresent> GPresents;
TTickForm* GTickForm = nullptr;

void ObservePresent(long long) {
  TTickForm& f = *GTickForm;
  GPresents.push_back({f.Handled, f.LastHandledAt, NowNanos()});
}

class HeldTicks : public ::testing::Test {
 protected:
  static constexpr uint32_t Period = 5;  // ms: three or four ticks a refresh
  static constexpr int64_t P = Period * 1'000'000;

  void SetUp() override {
    Application().CreateForm(FForm);
    GTickForm = FForm;
    FForm->SetBounds(20, 30, 64, 16);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* fw = dynamic_cast<TFormWindow*>(w)) FWindow = fw;
    ASSERT_NE(FWindow, nullptr);
    FWindow->ShowAsMainWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return FWindow->windowHandle()->isExposed(); }));
    const QScreen* screen = FWindow->screen();
    FFrame = int64_t(1e9 / std::clamp<qreal>(screen ? screen->refreshRate() : 60, 24, 240));
    GPresents.clear();
    SetRepaintObserver(ObservePresent);
    FStartMin = NowNanos();
    FTimer = timeSetEvent(
        Period, 0,
        [](uint32_t, uint32_t, uintptr_t User, uintptr_t, uintptr_t) {
          PostMessage(HWND(User), TTickForm::WM_TICK, 0, 0);
        },
        uintptr_t(FForm->Handle()), TIME_PERIODIC);
    FStartMax = NowNanos();
    ASSERT_NE(FTimer, 0u);
  }

  void TearDown() override {
    if (FTimer != 0) timeKillEvent(FTimer);
    SetRepaintObserver(nullptr);
    Application().DestroyForms();
    GTickForm = nullptr;
  }

  TQtWidgetSet FWidgetSet;
  TWidgetSetScope FScope{FWidgetSet};
  TTickForm* FForm = nullptr;
  TFormWindow* FWindow = nullptr;
  int64_t FFrame = 0;
  // Tick k falls due at the timer's start plus k periods; the start lies
  // between these two.
  int64_t FStartMin = 0, FStartMax = 0;
  uint32_t FTimer = 0;
};

TEST_F(HeldTicks, NoFrameShowsATickBeforeTheRefresh) {
  // Without the hold every tick woke the loop, and a repaint went out with
  // the first tick at or after a refresh past the last repaint. Held ticks
  // must not show earlier: the last tick a repaint shows came due at or
  // after the refresh (the previous repaint began after the last tick it
  // showed was handled). How late a loop wakes is the machine's business,
  // so only this side is a rule; that the wakeup comes with the first tick
  // after the refresh is the timer's own test.
  ASSERT_TRUE(ProcessEventsUntil([&] { return GPresents.size() >= 40; }));
  for (size_t j = 1; j < GPresents.size(); ++j) {
    const TPresent& last = GPresents[j - 1];
    const int32_t n = GPresents[j].Ticks;
    if (n < 2 || last.Ticks == n) continue;
    EXPECT_GE(FStartMax + n * P, last.Before + FFrame) << "repaint " << j;
  }
}

TEST_F(HeldTicks, AKeyFindsTheTicksDueBeforeItRun) {
  // A Space that pauses must stop the line where it stood when it was
  // pressed, not a tick or two earlier because their wakeup was held back.
  int32_t seenAtKey = -1;
  class TKeyWatch : public QObject {
   public:
    explicit TKeyWatch(std::function<void()> Seen) : FSeen(std::move(Seen)) {}
    bool eventFilter(QObject*, QEvent* Event) override {
      if (Event->type() == QEvent::KeyPress) FSeen();
      return false;
    }

   private:
    std::function<void()> FSeen;
  } watch([&] { seenAtKey = FForm->Handled; });
  FWindow->installEventFilter(&watch);
  xcb_connection_t* c = Connection();
  const xcb_window_t window = xcb_window_t(FWindow->winId());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Right after a repaint the ticks of the coming frame are held. A
    // repaint's hold lasts a frame, which a busy machine may sleep through;
    // the same hold taken here for seconds is surely still on when the key
    // comes, after two ticks fell due while the loop ran on.
    const size_t presents = GPresents.size();
    ASSERT_TRUE(ProcessEventsUntil([&] { return GPresents.size() > presents; }));
    const int64_t repaint = NowNanos();
    FWidgetSet.Ticks().Hold(int64_t(5e9), int64_t(6e9));
    ASSERT_TRUE(ProcessEventsUntil([&] { return NowNanos() >= repaint + 2 * P; }));
    ASSERT_TRUE(FWidgetSet.Ticks().Held()) << "attempt " << attempt;
    const int64_t pressed = NowNanos();
    const int32_t due = int32_t((pressed - FStartMax) / P);
    seenAtKey = -1;
    for (uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
      xcb_key_press_event_t key{};
      key.response_type = type;
      key.detail = 38;
      key.root = root;
      key.event = window;
      key.same_screen = 1;
      xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&key));
    }
    xcb_flush(c);
    ASSERT_TRUE(ProcessEventsUntil([&] { return seenAtKey >= 0; }));
    EXPECT_GE(seenAtKey, due) << "attempt " << attempt;
  }
  FWindow->removeEventFilter(&watch);
}

TEST(TickPump, HoldsOnlyTicksThatWaitForALaterOneSoonEnough) {
  // A 10 s timer: its ticks fall due at 10 s, 20 s, ... from now. The
  // margins are whole seconds, so only a stall of that length could move a
  // case to another answer.
  constexpr int64_t S = 1'000'000'000;
  const struct {
    int64_t After, Limit;
    bool Held;
    const char* Why;
  } cases[] = {
      {5 * S, 30 * S, false, "the first tick comes after the hold point: nothing waits for it"},
      {15 * S, 30 * S, true, "the tick at 10 s waits for the one at 20 s"},
      {15 * S, 19 * S, false, "the tick at 20 s comes too late: nothing is held"},
      {25 * S, 45 * S, true, "two ticks wait for the one at 30 s"},
  };
  int32_t runs = 0;
  TTickPump pump([&] {
    ++runs;
    DispatchTimers(0);
  });
  pump.Hold(15 * S, 30 * S);
  EXPECT_FALSE(pump.Held()) << "no timer";
  const uint32_t id = timeSetEvent(
      10000, 0, [](uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {}, 0, TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  for (const auto& c : cases) {
    pump.Hold(c.After, c.Limit);
    EXPECT_EQ(pump.Held(), c.Held) << c.Why;
  }
  // Input ends the hold and runs what is due; without a hold it runs nothing.
  pump.Hold(15 * S, 30 * S);
  ASSERT_TRUE(pump.Held());
  pump.CatchUp();
  EXPECT_FALSE(pump.Held());
  EXPECT_EQ(runs, 1);
  pump.CatchUp();
  EXPECT_EQ(runs, 1);
  // A frame that took longer than a refresh: the tick it would wait for is
  // due already, and the loop goes on watching for ticks.
  auto nothing = [](uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {};
  const uint32_t fast = timeSetEvent(1, 0, nothing, 0, TIME_PERIODIC);
  ASSERT_NE(fast, 0u);
  const int64_t overdue = NowNanos() + 8'000'000;
  while (NowNanos() < overdue) {
  }
  pump.Hold(-5'000'000, 30 * S);
  EXPECT_FALSE(pump.Held());
  EXPECT_TRUE(ProcessEventsUntil([&] { return runs > 1; }));
  EXPECT_EQ(timeKillEvent(fast), TIMERR_NOERROR);
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
}

TEST(PreferredPlatform, XcbWhereThereIsAnXServerUnlessTheUserChose) {
  const struct {
    const char* Qpa;
    const char* Display;
    const char* Want;
  } cases[] = {
      {nullptr, ":0", "xcb"}, {"", ":1", "xcb"},     {nullptr, nullptr, ""},
      {nullptr, "", ""},      {"wayland", ":0", ""}, {"offscreen", nullptr, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PreferredPlatform(c.Qpa, c.Display), c.Want)
        << (c.Qpa ? c.Qpa : "unset") << " " << (c.Display ? c.Display : "unset");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  TQtWidgetSet::PrepareEnvironment();
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
