#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Object.h"

// A menu item: a command, a check item, a radio item or a submenu. Items
// own their children. A caption of "-" is a separator.
class TMenuItem : public TObject {
 public:
  explicit TMenuItem(std::string ACaption = "", std::string AName = "")
      : Caption(std::move(ACaption)), Name(std::move(AName)) {}

  std::string Caption;
  std::string Name;
  int32_t Tag = 0;
  bool RadioItem = false;
  uint8_t GroupIndex = 0;
  bool Enabled = true;
  bool Visible = true;
  // The key that runs the item elsewhere, as the menu shows it ("Ctrl+O").
  std::string ShortCut;
  TNotifyEvent OnClick;

  bool Checked() const { return FChecked; }
  // Checking a radio item unchecks the other radio items of its group
  // among its siblings.
  void SetChecked(bool Value);
  bool IsLine() const { return Caption == "-"; }

  // Runs OnClick with this item as the sender.
  void Click();

  TMenuItem* Parent() const { return FParent; }
  int32_t Count() const { return int32_t(FItems.size()); }
  TMenuItem* Items(int32_t Index) const { return FItems.at(size_t(Index)).get(); }
  // Appends a child and returns it.
  TMenuItem* Add(std::unique_ptr<TMenuItem> Item);
  TMenuItem* Add(const std::string& ACaption, const std::string& AName = "");
  int32_t IndexOf(const TMenuItem* Item) const;
  // Frees every child.
  void Clear() { FItems.clear(); }
  // Finds a descendant by Name, or nullptr.
  TMenuItem* Find(const std::string& AName);

 private:
  bool FChecked = false;
  TMenuItem* FParent = nullptr;
  std::vector<std::unique_ptr<TMenuItem>> FItems;
};

// A popup menu: its root item's children are the menu.
class TPopupMenu : public TObject {
 public:
  TMenuItem Items;
  TNotifyEvent OnPopup;
  // Runs OnPopup, then shows the menu at a screen position (through the host).
  void Popup(int32_t X, int32_t Y);
};
