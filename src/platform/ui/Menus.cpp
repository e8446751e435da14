/*
 * Menu items form a tree: each parent owns its children through unique_ptr, and each child keeps a
 * raw pointer back. Checking a radio item clears the other radio items of its parent that share
 * its GroupIndex.
 */
#include "platform/ui/Menus.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/WidgetSet.h"

void TMenuItem::SetChecked(bool Value) {
  FChecked = Value;
  // Unchecking, a non-radio item, or an item with no parent leaves the siblings untouched.
  if (!Value || !RadioItem || FParent == nullptr) return;
  for (auto& sibling : FParent->FItems) {
    if (sibling.get() != this && sibling->RadioItem && sibling->GroupIndex == GroupIndex)
      sibling->FChecked = false;
  }
}

void TMenuItem::Click() {
  if (!Enabled || !OnClick) return;
  RunGuarded([&] { OnClick(this); });
}

TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> Item) {
  // The parent is set before SetChecked runs, so that it can find the siblings to clear.
  Item->FParent = this;
  FItems.push_back(std::move(Item));
  TMenuItem* added = FItems.back().get();
  // A checked radio item joining a group takes the check from the others.
  if (added->FChecked) added->SetChecked(true);
  return added;
}

TMenuItem* TMenuItem::Add(const std::string& ACaption, const std::string& AName) {
  return Add(std::make_unique<TMenuItem>(ACaption, AName));
}

int32_t TMenuItem::IndexOf(const TMenuItem* Item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Item) return int32_t(i);
  return -1;
}

// The search is depth-first: each item's subtree is searched before the next sibling, and the
// first match wins.
TMenuItem* TMenuItem::Find(const std::string& AName) {
  for (auto& item : FItems) {
    if (item->Name == AName) return item.get();
    if (TMenuItem* found = item->Find(AName)) return found;
  }
  return nullptr;
}

void TPopupMenu::Popup(int32_t X, int32_t Y) {
  // OnPopup runs unguarded before the host shows the menu, so an exception from it stops the
  // popup.
  if (OnPopup) OnPopup(this);
  if (TWidgetSet* ws = WidgetSet()) ws->PopupMenu(*this, X, Y);
}
