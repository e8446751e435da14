// The reading window on a real X server (the test runs under its own Xvfb):
// the rectangles a scroll tick changes go straight from the back buffer to
// the window, exactly and only there, and what Qt paints later agrees.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/Forms.h"
#include "shell/FormWindow.h"
#include "shell/QtWidgetSet.h"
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

class DirectRepaint : public ::testing::Test {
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

TEST_F(DirectRepaint, PresenterCopiesRectanglesClippedToTheBuffer) {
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

TEST_F(DirectRepaint, WindowShowsOnlyTheInvalidatedRectanglesAndQtAgreesLater) {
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

TEST_F(DirectRepaint, ANewNativeWindowGetsTheRepaintsToo) {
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

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  TQtWidgetSet::PrepareEnvironment();
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
