#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/os/Object.h"

// The state of the simple controls that dialog forms are made of. The
// portable form holds them; the host's dialog shows them and writes the
// user's edits back before the dialog returns.
struct TLabel {
  std::string Caption;
};

struct TCheckBox {
  std::string Caption;
  bool Checked = false;
};

struct TSpinEdit {
  int32_t MinValue = 0;
  int32_t MaxValue = 100;
  int32_t Value = 0;
  // Keeps Value inside MinValue..MaxValue, as the control does.
  void SetValue(int32_t V) { Value = V < MinValue ? MinValue : (V > MaxValue ? MaxValue : V); }
};

struct TGroupBox {
  std::string Caption;
  bool Visible = true;
};

struct TButton {
  std::string Caption;
  int32_t ModalResult = 0;  // closes the dialog with this result when non-zero
  TNotifyEvent OnClick;
};

struct TMemo {
  std::vector<std::string> Lines;
  bool ReadOnly = true;
  bool WordWrap = false;
};

// A dialog form's controls as the host lays them out: each item places one
// control at Bounds inside its parent, in pixels at 96 pixels per inch (the
// host scales them for its screen). Parent is the index of an earlier panel
// or group box, or -1 for the dialog itself; items are made in their order,
// which is also the order of the focus.
struct TSunkenPanel {};  // a frame that only groups the items inside it

enum TLayoutStyle : uint8_t {
  lsPlain,
  lsTitle,          // a label in large, blue, centred type
  lsDefaultButton,  // the button that Enter presses
};

struct TLayoutItem {
  std::variant<TSunkenPanel, TLabel*, TGroupBox*, TCheckBox*, TSpinEdit*, TMemo*, TButton*> Control;
  int32_t Parent = -1;
  TRect Bounds;
  TLayoutStyle Style = lsPlain;
};

// Bounds from a position and a size.
inline TRect LayoutRect(int32_t X, int32_t Y, int32_t W, int32_t H) {
  return {X, Y, X + W, Y + H};
}
