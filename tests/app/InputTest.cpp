#include "app/AppFixture.h"

namespace {
LRESULT HitTestAt(TCorvennaForm& F, int32_t X, int32_t Y) {
  TMessage m;
  m.Msg = WM_NCHITTEST;
  TPoint p = F.ClientToScreen(Point(X, Y));
  m.LParam = MakeLParam(p.X, p.Y);
  F.Dispatch(m);
  return m.Result;
}
}  // namespace

TEST_F(TAppTest, HitTestZones) {
  TCorvennaForm& f = Start();
  const int32_t s = f.StatusHeight();
  const int32_t w = f.ClientWidth();
  const int32_t y = s + 5;
  struct {
    int32_t X, Y;
    LRESULT Answer;
  } rows[] = {
      {0, 0, HTCAPTION},        {w - 2 * s - 1, s - 1, HTCAPTION},
      {w - 2 * s, 0, HTCLIENT},  // between drag zone and minimize box
      {w - s, 0, HTCLIENT},      // minimize box
      {w - 3, 0, HTCLIENT},      // close box
      {w - 2, 0, HTRIGHT},      {w - 1, s - 1, HTRIGHT},
      {0, s, HTLEFT},           {2, y, HTLEFT},
      {3, y, HTCLIENT},         {w - 3, y, HTCLIENT},
      {w - 2, y, HTRIGHT},      {w - 1, f.ClientHeight() - 1, HTRIGHT},
  };
  for (const auto& r : rows) EXPECT_EQ(HitTestAt(f, r.X, r.Y), r.Answer) << r.X << "," << r.Y;
  // Erasing is refused: painting covers everything.
  TMessage erase;
  erase.Msg = WM_ERASEBKGND;
  f.Dispatch(erase);
  EXPECT_NE(erase.Result, 0);
}

TEST_F(TAppTest, CloseBoxActsOnThePressOfAnyButton) {
  TCorvennaForm& f = Start();
  const int32_t s = f.StatusHeight();
  f.MouseDown(mbLeft, 0, f.ClientWidth() - s, 3);  // the column left of the close box
  EXPECT_EQ(Host->TerminateCount, 0);
  f.MouseDown(mbRight, 0, f.ClientWidth() - s + 1, 3);
  EXPECT_EQ(Host->TerminateCount, 1);
  EXPECT_TRUE(Application().Terminated());
}

TEST_F(TAppTest, MinimizeBoxActsOnTheRelease) {
  TCorvennaForm& f = Start();
  const int32_t s = f.StatusHeight();
  const int32_t w = f.ClientWidth();
  f.MouseDown(mbLeft, 0, w - s, 3);
  f.MouseUp(mbLeft, 0, 5, s + 5);  // released outside
  Paint();
  EXPECT_EQ(Host->MinimizeCount, 0);
  // Press on the text (toggles scrolling), release in the box: minimizes,
  // after the mouse event has returned.
  f.MouseDown(mbLeft, 0, 50, s + 5);
  EXPECT_FALSE(f.Paused());
  f.MouseUp(mbMiddle, 0, w - s, 3);
  EXPECT_EQ(Host->MinimizeCount, 0);
  ProcessPostedMessages();
  EXPECT_EQ(Host->MinimizeCount, 1);
  f.MouseUp(mbLeft, 0, w - 2 * s, 3);  // the column between the zones
  ProcessPostedMessages();
  EXPECT_EQ(Host->MinimizeCount, 1);
  f.SetPaused(true);
}

TEST_F(TAppTest, MouseOnTheTextAndTheMenu) {
  TCorvennaForm& f = Start();
  const int32_t s = f.StatusHeight();
  f.SetReadingText(Words(20), 1);
  f.MouseDown(mbMiddle, 0, 50, s + 5);
  EXPECT_TRUE(f.Paused());
  f.MouseDown(mbLeft, 0, 50, s + 5);
  EXPECT_FALSE(f.Paused());
  f.MouseDown(mbLeft, 0, 50, s + 5);
  EXPECT_TRUE(f.Paused());
  f.MouseDown(mbLeft, 0, 50, s + 5);
  EXPECT_FALSE(f.Paused());

  // A right click on the text opens the menu, which pauses.
  f.MouseDown(mbRight, 0, 60, s + 4);
  f.MouseUp(mbRight, 0, 60, s + 4);
  ASSERT_EQ(Host->Popups.size(), 1u);
  EXPECT_EQ(Host->Popups[0].Menu, &f.PopupMenu1);
  EXPECT_EQ(Host->Popups[0].X, f.Left() + 60);
  EXPECT_EQ(Host->Popups[0].Y, f.Top() + s + 4);
  EXPECT_TRUE(f.Paused());

  // In the drag zone the right press comes as a non-client message.
  TMessage m;
  m.Msg = WM_NCRBUTTONDOWN;
  m.LParam = MakeLParam(f.Left() + 10, f.Top() + 2);
  f.Dispatch(m);
  ASSERT_EQ(Host->Popups.size(), 2u);
  EXPECT_EQ(Host->Popups[1].X, f.Left() + 10);
  m.LParam = MakeLParam(f.Left() + f.ClientWidth() - 2, f.Top() + 2);  // right edge
  f.Dispatch(m);
  EXPECT_EQ(Host->Popups.size(), 2u);
}

TEST_F(TAppTest, KeysThatDoNothing) {
  TCorvennaForm& f = Start();
  f.SetReadingText(Words(100), 1);
  // Keys without a use, and the letters of the shortcuts without Ctrl.
  for (uint16_t key : {VK_END, VK_RETURN, uint16_t('A'), uint16_t('O'), uint16_t('F'), VK_F10}) {
    uint16_t k = key;
    f.KeyDown(k, key == VK_F10 ? TShiftState(ssCtrl) : TShiftState(ssShift));
  }
  EXPECT_TRUE(Host->OpenDialogs.empty());
  EXPECT_TRUE(Host->Popups.empty());
  char c = 'x';
  f.KeyPress(c);
  EXPECT_EQ(f.Speed(), 300);
  EXPECT_EQ(f.ReadingPos(), 1);
  EXPECT_TRUE(f.Paused());
  c = ' ';
  f.KeyPress(c);
  EXPECT_FALSE(f.Paused());
  f.KeyPress(c);
  EXPECT_TRUE(f.Paused());
}

TEST_F(TAppTest, PageKeysStayAPageBeforeTheEnd) {
  TCorvennaForm& f = Start();
  std::string text(1000, 'x');
  for (size_t i = 5; i < text.size(); i += 6) text[i] = ' ';
  f.SetReadingText(text, 1);
  const int32_t n = f.Text()->Length();
  struct {
    int32_t From;
    uint16_t Key;
    int32_t To;
  } rows[] = {
      {1, VK_PRIOR, 1},
      {50, VK_PRIOR, 1},
      {500, VK_PRIOR, 400},
      {500, VK_NEXT, 600},
      {n - 150, VK_NEXT, n - 100},
      {n - 50, VK_NEXT, n - 100},
      {n - 50, VK_PRIOR, n - 150},
  };
  for (const auto& r : rows) {
    f.SetPosition(r.From);
    ASSERT_EQ(f.ReadingPos(), r.From);
    uint16_t key = r.Key;
    f.KeyDown(key, 0);
    EXPECT_EQ(f.ReadingPos(), r.To) << r.From << " " << r.Key;
  }
  // Short texts and no text: always the first character.
  f.SetReadingText(std::string(101, 'y'), 1);
  uint16_t next = VK_NEXT;
  f.KeyDown(next, 0);
  EXPECT_EQ(f.ReadingPos(), 1);
  f.SetReadingText("", 1);
  f.KeyDown(next, 0);
  EXPECT_EQ(f.ReadingPos(), 1);
}

TEST_F(TAppTest, ResizingLaysTheLineOutAgainFromTheReadingPosition) {
  TCorvennaForm& f = Start();
  f.SetReadingText(Words(200), 1);
  f.SetPosition(101);
  f.HostResized(300, f.ClientHeight());
  EXPECT_EQ(f.LineWidth(), 294);
  EXPECT_EQ(PaintedLineWidth(), 294);
  EXPECT_EQ(f.UnderlineBitmap()->Width(), 294);
  EXPECT_EQ(f.ReadingPos(), 101);
  // The line shows what a window started at that width shows from there:
  // laid out anew, nothing of it cut at the old width.
  const TShownPixels resized = ShownLine();
  Stop();
  WriteFile("pelvance.ini", "[MAIN]\r\nWidth=300\r\n");
  TCorvennaForm& g = Start();
  ASSERT_EQ(g.LineWidth(), 294);
  g.SetReadingText(Words(200), 1);
  g.SetPosition(101);
  EXPECT_TRUE(ShownLine() == resized);
}

// Narrower than the boxes and a line need: the window widens itself.
TEST_F(TAppTest, TooNarrowAWindowIsWidened) {
  TCorvennaForm& f = Start();
  f.SetReadingText(Words(50), 1);
  f.HostResized(4, f.ClientHeight());
  EXPECT_EQ(f.ClientWidth(), f.MinClientWidth());
  EXPECT_GE(f.LineWidth(), 1);
  EXPECT_GT(f.ClientWidth() - 2 * f.StatusHeight(), 0);  // some drag zone is left
  ASSERT_FALSE(Host->BoundsCalls.empty());
  EXPECT_EQ(Host->BoundsCalls.back().ClientWidth, f.MinClientWidth());
  Paint();
  f.ScrollStep(3);
  Paint();
  EXPECT_TRUE(Host->Errors.empty());
}

TEST_F(TAppTest, StayOnTopIsTheFormStyle) {
  TCorvennaForm& f = Start();
  EXPECT_FALSE(f.GetOnTop());
  f.SetOnTop(true);
  EXPECT_TRUE(f.GetOnTop());
  ASSERT_FALSE(Host->StayOnTopCalls.empty());
  EXPECT_EQ(Host->StayOnTopCalls.back(), std::make_pair(static_cast<TForm*>(&f), true));
}
