/*
 * Runs the Direction submenu, with three radio items: a click sets the form's direction choice,
 * checks the matching item, lays the text out again at the current reading position, and stores
 * the choice in the settings file's Directions section, keyed by the open file's name.
 * TextDirection turns the choice into a layout direction, and ReadFileDirection reads a file's
 * stored choice back.
 */
#include <string>

#include "app/CorvennaForm.h"
#include "app/OpenText.h"
#include "app/PositionStore.h"

namespace {
// Kept in the file's slot, as its encoding is; no entry (or a value this
// version does not know) is Auto.
const char* const Directions = "Directions";

// Auto is stored as an empty string, which ChoiceFromStored maps back to Auto, as it does any text
// other than "ltr" or "rtl".
const char* StoredName(TDirectionChoice Choice) {
  switch (Choice) {
    case dcLeftToRight:
      return "ltr";
    case dcRightToLeft:
      return "rtl";
    case dcAuto:
      break;
  }
  return "";
}

TDirectionChoice ChoiceFromStored(const std::string& Value) {
  if (Value == "ltr") return dcLeftToRight;
  if (Value == "rtl") return dcRightToLeft;
  return dcAuto;
}
}  // namespace

void TCorvennaForm::BuildDirectionMenu() {
  Direction1 = PopupMenu1.Items.Add("Direction", "Direction1");
  auto add = [this](const std::string& Caption, const std::string& Name) {
    TMenuItem* item = Direction1->Add(Caption, Name);
    item->RadioItem = true;
    item->OnClick = [this](TObject* Sender) { DirectionItemClick(Sender); };
    return item;
  };
  DirectionAuto1 = add("Auto", "DirectionAuto1");
  Direction1->Add("-");
  DirectionLeftToRight1 = add("Left to right", "DirectionLeftToRight1");
  DirectionRightToLeft1 = add("Right to left", "DirectionRightToLeft1");
  CheckDirectionItem();
}

void TCorvennaForm::DirectionItemClick(TObject* Sender) {
  // Any other sender, DirectionAuto1 included, selects Auto.
  if (Sender == DirectionLeftToRight1)
    SetFileDirection(dcLeftToRight);
  else if (Sender == DirectionRightToLeft1)
    SetFileDirection(dcRightToLeft);
  else
    SetFileDirection(dcAuto);
}

void TCorvennaForm::CheckDirectionItem() {
  // The items are null until BuildDirectionMenu has made them.
  if (Direction1 == nullptr) return;
  TMenuItem* item = FDirectionChoice == dcLeftToRight   ? DirectionLeftToRight1
                    : FDirectionChoice == dcRightToLeft ? DirectionRightToLeft1
                                                        : DirectionAuto1;
  item->SetChecked(true);
}

TTextDirection TCorvennaForm::TextDirection() const {
  switch (FDirectionChoice) {
    case dcLeftToRight:
      return tdLeftToRight;
    case dcRightToLeft:
      return tdRightToLeft;
    case dcAuto:
      break;
  }
  // Auto takes the open text's own direction, or left to right when no text object exists.
  return FOpenText != nullptr ? FOpenText->Direction() : tdLeftToRight;
}

TDirectionChoice TCorvennaForm::ReadFileDirection(const std::string& FileName) const {
  // A file with no entry reads as "", which gives Auto.
  return ChoiceFromStored(TPositionStore(GetIniFileName()).Read(Directions, FileName, ""));
}

void TCorvennaForm::SetFileDirection(TDirectionChoice Choice) {
  FDirectionChoice = Choice;
  CheckDirectionItem();
  // The same place, laid out for the other ring.
  Relayout();
  // Pasted text has no file to keep the choice for.
  if (!TextFile().empty())
    TPositionStore(GetIniFileName()).Write(Directions, TextFile(), StoredName(Choice));
}
