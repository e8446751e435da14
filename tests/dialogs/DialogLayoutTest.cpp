/*
 * Checks the layout items each dialog reports through DialogLayout. A shared helper walks the item
 * list and requires several things of it: no item is empty; an item's parent is an earlier sunken
 * panel or group box; each item stays within its parent, or within the dialog's client rect when
 * Parent is negative; a control referred to by pointer appears at most once; and there is exactly
 * one default button. The tests run the helper on the preferences and about dialogs and confirm
 * that a bare form reports no items. They also measure the colour label's width against sample
 * text in the dialog's own font.
 */
#include <gtest/gtest.h>

#include <set>
#include <type_traits>
#include <variant>
#include <vector>

#include "dialogs/AboutForm.h"
#include "dialogs/PrefForm.h"
#include "platform/gfx/Bitmap.h"
#include "support/TestWidgetSet.h"

namespace {

// What any host needs of a layout: each item inside the dialog and inside
// its parent, which comes earlier and can hold others, and no control
// placed twice.
void CheckLayout(TForm& Form, size_t Controls) {
  SCOPED_TRACE(Form.Caption);
  const std::vector<TLayoutItem> layout = Form.DialogLayout();
  ASSERT_EQ(layout.size(), Controls);
  const TRect dialog = Form.ClientRect();
  std::set<const void*> placed;
  size_t defaults = 0;
  for (size_t i = 0; i < layout.size(); ++i) {
    const TLayoutItem& item = layout[i];
    EXPECT_FALSE(item.Bounds.IsEmpty()) << "item " << i;
    TRect outer = dialog;
    if (item.Parent >= 0) {
      // A parent must come earlier in the list, so the list never refers forward and the parent's
      // bounds are read from an item already checked.
      ASSERT_LT(size_t(item.Parent), i) << "item " << i;
      const auto& parent = layout[size_t(item.Parent)].Control;
      EXPECT_TRUE(std::holds_alternative<TSunkenPanel>(parent) ||
                  std::holds_alternative<TGroupBox*>(parent))
          << "item " << i;
      // Child bounds are relative to the parent, so the limit is the parent's size placed at the
      // origin rather than its place in the dialog.
      outer = LayoutRect(0, 0, layout[size_t(item.Parent)].Bounds.Width(),
                         layout[size_t(item.Parent)].Bounds.Height());
    }
    EXPECT_GE(item.Bounds.Left, outer.Left) << "item " << i;
    EXPECT_GE(item.Bounds.Top, outer.Top) << "item " << i;
    EXPECT_LE(item.Bounds.Right, outer.Right) << "item " << i;
    EXPECT_LE(item.Bounds.Bottom, outer.Bottom) << "item " << i;
    std::visit(
        [&](auto control) {
          // Only pointer alternatives are checked for duplicates; value alternatives such as
          // TSunkenPanel are not counted in the set.
          if constexpr (std::is_pointer_v<decltype(control)>) {
            EXPECT_TRUE(placed.insert(control).second) << "item " << i;
          }
        },
        item.Control);
    defaults += item.Style == lsDefaultButton;
  }
  EXPECT_EQ(defaults, 1u);
}

TEST(DialogLayoutTest, EveryControlIsPlacedOnceInsideItsParent) {
  TTestWidgetSet host;
  TPrefForm* pref = nullptr;
  TAboutForm* about = nullptr;
  Application().CreateForm(pref);
  Application().CreateForm(about);
  CheckLayout(*pref, 21);
  CheckLayout(*about, 3);
  EXPECT_TRUE(TForm().DialogLayout().empty());
}

// The colour label names three colours of its own in full.
TEST(DialogLayoutTest, TheColourLabelHoldsThreeColours) {
  TTestWidgetSet host;
  TPrefForm* pref = nullptr;
  Application().CreateForm(pref);
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas().Font = pref->Font;
  // Three six-digit hex colours in the label's text shape are the width the label has to fit.
  const int32_t needed = measure.Canvas().TextWidth("#FFFFFF on #FFFFFF, #FFFFFF");
  bool found = false;
  for (const TLayoutItem& item : pref->DialogLayout()) {
    const auto* label = std::get_if<TLabel*>(&item.Control);
    if (label == nullptr || *label != &pref->ColorLabel) continue;
    found = true;
    EXPECT_GE(item.Bounds.Width(), needed);
  }
  EXPECT_TRUE(found);
  Application().DestroyForms();
}

}  // namespace
