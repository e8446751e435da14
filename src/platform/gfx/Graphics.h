#pragma once

#include <cstdint>

// A 24-bit RGB colour with red in the lowest byte, green in the second and
// blue in the third; the top byte is 0.
using TColor = uint32_t;

constexpr TColor RGB(uint8_t R, uint8_t G, uint8_t B) {
  return TColor(R) | (TColor(G) << 8) | (TColor(B) << 16);
}
constexpr uint8_t GetRValue(TColor C) {
  return uint8_t(C);
}
constexpr uint8_t GetGValue(TColor C) {
  return uint8_t(C >> 8);
}
constexpr uint8_t GetBValue(TColor C) {
  return uint8_t(C >> 16);
}

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clSilver = RGB(192, 192, 192);
constexpr TColor clGray = RGB(128, 128, 128);
constexpr TColor CLR_INVALID = 0xFFFFFFFF;

// Pixels of a bitmap are 32-bit 0x00RRGGBB words (the order a screen image
// uses); these convert between that and TColor.
constexpr uint32_t ColorToPixel(TColor C) {
  return (uint32_t(GetRValue(C)) << 16) | (uint32_t(GetGValue(C)) << 8) | GetBValue(C);
}
constexpr TColor PixelToColor(uint32_t P) {
  return RGB(uint8_t(P >> 16), uint8_t(P >> 8), uint8_t(P));
}

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and Bottom are exclusive: the rectangle covers columns Left..Right-1
// and rows Top..Bottom-1.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  TRect Offset(int32_t DX, int32_t DY) const {
    return {Left + DX, Top + DY, Right + DX, Bottom + DY};
  }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int32_t L, int32_t T, int32_t R, int32_t B) {
  return {L, T, R, B};
}
inline TPoint Point(int32_t X, int32_t Y) {
  return {X, Y};
}
TRect IntersectRect(const TRect& A, const TRect& B);
TRect UnionRect(const TRect& A, const TRect& B);  // an empty rectangle adds nothing

// Font styles as a small set.
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
struct TFontStyles {
  uint8_t Bits = 0;
  bool Contains(TFontStyle S) const { return (Bits & S) != 0; }
  TFontStyles& Include(TFontStyle S) {
    Bits |= S;
    return *this;
  }
  TFontStyles& Exclude(TFontStyle S) {
    Bits &= uint8_t(~S);
    return *this;
  }
  bool Empty() const { return Bits == 0; }
  friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

// Character sets of a font, as Windows numbers them.
using TFontCharset = uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset GREEK_CHARSET = 161;
constexpr TFontCharset TURKISH_CHARSET = 162;
constexpr TFontCharset VIETNAMESE_CHARSET = 163;
constexpr TFontCharset HEBREW_CHARSET = 177;
constexpr TFontCharset ARABIC_CHARSET = 178;
constexpr TFontCharset BALTIC_CHARSET = 186;
constexpr TFontCharset RUSSIAN_CHARSET = 204;
constexpr TFontCharset THAI_CHARSET = 222;
constexpr TFontCharset EASTEUROPE_CHARSET = 238;

// A logical palette, kept by handle as the window system does. 0 is no palette.
using HPALETTE = uintptr_t;
struct TPaletteEntry {
  uint8_t peRed = 0;
  uint8_t peGreen = 0;
  uint8_t peBlue = 0;
  uint8_t peFlags = 0;
};
HPALETTE CreatePalette(uint16_t Version, const TPaletteEntry* Entries, uint16_t Count);
// Copies up to Count entries from Start; returns how many were copied (0 for a bad handle).
uint16_t GetPaletteEntries(HPALETTE Palette, uint16_t Start, uint16_t Count,
                           TPaletteEntry* Entries);
uint16_t GetPaletteVersion(HPALETTE Palette);
bool DeletePalette(HPALETTE Palette);
