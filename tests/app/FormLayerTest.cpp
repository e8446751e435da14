/*
 * Tests the menu, form and application layer against a test widget set that records what the layer
 * asks of the host: shown errors, bounds changes, invalidations, popups and registered forms. Most
 * tests create that host first and then drive the layer only through its public calls. They check
 * the layer's own state and the host's records side by side. Exceptions thrown by handlers are
 * expected to end up in the host's error list and not escape the call.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "support/TestWidgetSet.h"

// The portable form, menu and application layer on the headless host.

TEST(MenuItemTest, RadioItemsOfAGroupExcludeEachOther) {
  TPopupMenu menu;
  TMenuItem* check = menu.Items.Add("Check");
  TMenuItem* a = menu.Items.Add("A");
  TMenuItem* b = menu.Items.Add("B");
  TMenuItem* other = menu.Items.Add("Other group");
  TMenuItem* sub = menu.Items.Add("Sub");
  TMenuItem* nested = sub->Add("Nested", "Nested1");
  // a and b share a parent and a group index, so checking b unchecks a; other differs only by
  // GroupIndex and nested only by parent, so neither is touched.
  for (TMenuItem* r : {a, b, other, nested}) r->RadioItem = true;
  other->GroupIndex = 1;
  check->SetChecked(true);
  other->SetChecked(true);
  nested->SetChecked(true);
  // The order matters: the last radio item checked in a group wins, here b.
  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(check->Checked());   // not a radio item
  EXPECT_TRUE(other->Checked());   // another group
  EXPECT_TRUE(nested->Checked());  // another parent
  EXPECT_EQ(menu.Items.Find("Nested1"), nested);
  // Indexes count from zero among top-level items: Check 0, A 1, B 2.
  EXPECT_EQ(menu.Items.IndexOf(b), 2);
  EXPECT_EQ(nested->Parent(), sub);
  EXPECT_TRUE(menu.Items.Add("-")->IsLine());
}

TEST(MenuItemTest, ClickRunsEnabledItemsAndReportsFailures) {
  TTestWidgetSet host;
  TMenuItem item("Go");
  TObject* sender = nullptr;
  item.OnClick = [&](TObject* S) { sender = S; };
  item.Click();
  EXPECT_EQ(sender, &item);
  item.Enabled = false;
  sender = nullptr;
  // A disabled item's Click skips OnClick, so sender stays null.
  item.Click();
  EXPECT_EQ(sender, nullptr);
  item.Enabled = true;
  item.OnClick = [](TObject*) { throw std::runtime_error("boom"); };
  // Click returns normally although the handler throws; the message lands in host.Errors.
  item.Click();
  EXPECT_EQ(host.Errors, std::vector<std::string>{"boom"});
}

TEST(FormTest, PaintingIsClippedToTheInvalidatedRectangles) {
  TTestWidgetSet host;
  TForm* form = nullptr;
  Application().CreateForm(form);
  form->SetBounds(10, 20, 40, 30);
  EXPECT_EQ(form->BackBuffer().Width(), 40);
  EXPECT_EQ(host.BoundsCalls.back().ClientWidth, 40);
  // Clears the area that SetBounds left dirty, so the first Paint below finds nothing waiting.
  form->TakeDirtyRect();
  form->Canvas().Brush.Color = clBlack;
  // Black everywhere first: pixels the clipped paint leaves alone stay black.
  form->Canvas().FillRect(form->ClientRect());
  TRect seen;
  form->OnPaint = [&](TObject*) {
    seen = form->Canvas().ClipRect();
    form->Canvas().Brush.Color = clWhite;
    form->Canvas().FillRect(form->ClientRect());
  };
  EXPECT_EQ(form->Paint(), TRect{});  // nothing waiting
  const int32_t before = host.InvalidateCount;
  form->InvalidateRect(Rect(2, 3, 5, 6));
  // Right edge 60 is clipped to 40; joined with (2,3,5,6) this gives (2,3,40,6).
  form->InvalidateRect(Rect(30, 3, 60, 4));  // clipped to the client area
  EXPECT_EQ(host.InvalidateCount, before + 2);
  EXPECT_EQ(form->DirtyRect(), Rect(2, 3, 40, 6));
  EXPECT_EQ(form->Paint(), Rect(2, 3, 40, 6));
  EXPECT_EQ(seen, Rect(2, 3, 40, 6));
  EXPECT_TRUE(form->DirtyRect().IsEmpty());
  EXPECT_EQ(form->Canvas().Pixel(2, 3), clWhite);
  // Column 1 lies left of the clip and row 6 is its exclusive bottom, so both stay black.
  EXPECT_EQ(form->Canvas().Pixel(1, 3), clBlack);
  EXPECT_EQ(form->Canvas().Pixel(2, 6), clBlack);
  // The host moving the window does not ask the host again.
  const size_t calls = host.BoundsCalls.size();
  // Client (1,2) maps to (101,202) from the new origin.
  form->HostMoved(100, 200);
  EXPECT_EQ(form->ClientToScreen(Point(1, 2)), Point(101, 202));
  EXPECT_EQ(host.BoundsCalls.size(), calls);
}

TEST(FormTest, HandlerFailuresAreShownAndDefaultsAnswer) {
  TTestWidgetSet host;
  TForm* form = nullptr;
  Application().CreateForm(form);
  form->OnKeyDown = [](TObject*, uint16_t&, TShiftState) { throw std::runtime_error("key"); };
  uint16_t key = VK_SPACE;
  form->KeyDown(key, 0);
  EXPECT_EQ(host.Errors, std::vector<std::string>{"key"});
  TMessage hit;
  // Without a handler the hit test answers HTCLIENT.
  hit.Msg = WM_NCHITTEST;
  form->Dispatch(hit);
  EXPECT_EQ(hit.Result, HTCLIENT);
  // A dialog closed without a result counts as cancelled.
  host.OnShowModal = [](TForm&) { return mrNone; };
  // A host result of mrNone becomes mrCancel, both returned and stored in ModalResult.
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(form->ModalResult, mrCancel);
}

TEST(ApplicationTest, FormsGoInReverseOrderOfCreation) {
  TTestWidgetSet host;
  std::vector<std::string> events;
  struct TNamed : TForm {};
  TNamed* first = nullptr;
  TNamed* second = nullptr;
  Application().CreateForm(first);
  Application().CreateForm(second);
  // The first form created is the main form.
  EXPECT_EQ(Application().MainForm(), first);
  EXPECT_EQ(host.Forms.size(), 2u);
  first->OnDestroy = [&](TObject*) { events.push_back("first"); };
  second->OnDestroy = [&](TObject*) { events.push_back("second"); };
  Application().Terminate();
  EXPECT_TRUE(Application().Terminated());
  // Forms are destroyed newest first; the host's list, the main form and the terminated flag are
  // all reset.
  Application().DestroyForms();
  EXPECT_EQ(events, (std::vector<std::string>{"second", "first"}));
  EXPECT_TRUE(host.Forms.empty());
  EXPECT_EQ(Application().MainForm(), nullptr);
  EXPECT_FALSE(Application().Terminated());
}
