#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Object.h"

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
