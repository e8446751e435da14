#pragma once

#include "platform/gfx/Graphics.h"

// The three colours of the text line.
struct TLineColors {
  TColor Text = clBlack;
  TColor Back = clWhite;
  TColor Underline = clBlack;  // the dark end of the underline's ramp
  friend bool operator==(const TLineColors&, const TLineColors&) = default;
};

// Black on white, as the window was designed, and a scheme for the night.
constexpr TLineColors LightColors{clBlack, clWhite, clBlack};
constexpr TLineColors DarkColors{RGB(0xD8, 0xD4, 0xCC), RGB(0x1C, 0x1C, 0x1E),
                                 RGB(0xE0, 0x9A, 0x3C)};
