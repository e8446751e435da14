#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/Graphics.h"

// A font description. Height is in pixels: negative is the em height
// (character height without internal leading), positive the cell height.
// Size is in points: Height = -MulDiv(Size, PixelsPerInch(), 72).
// The face is resolved through fontconfig when the font is used on a canvas.
class TFont {
 public:
  // The screen's logical resolution, shared by every font: 96 unless the
  // desktop says otherwise at start-up (before any form is made), so that a
  // size in points becomes more pixels on a denser screen.
  static int32_t PixelsPerInch();
  // Values below 1 are ignored.
  static void SetPixelsPerInch(int32_t Value);

  TFont() = default;
  TFont(std::string Name, int32_t Height) : FName(std::move(Name)), FHeight(Height) {}

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value) { FHeight = Value; }
  int32_t Size() const;
  void SetSize(int32_t Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value) { FStyle = Value; }
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value) { FCharset = Value; }
  // The code page the font shows bytes in when it is not its character
  // set's (a text in its own code page while the script is the default); 0:
  // the character set's.
  uint32_t CodePage() const { return FCodePage; }
  void SetCodePage(uint32_t Value) { FCodePage = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // How far, at least, the font's lines reach above and below the baseline,
  // in pixels: a line whose characters are partly drawn from other faces
  // is made tall enough for their glyphs too. 0: the face's own metrics.
  int32_t LineAscent() const { return FLineAscent; }
  int32_t LineDescent() const { return FLineDescent; }
  void SetLineReach(int32_t Ascent, int32_t Descent) {
    FLineAscent = Ascent > 0 ? Ascent : 0;
    FLineDescent = Descent > 0 ? Descent : 0;
  }

  void Assign(const TFont& Source) { *this = Source; }
  friend bool operator==(const TFont&, const TFont&) = default;

 private:
  std::string FName = "Arial";
  int32_t FHeight = -11;  // 8 points
  TFontStyles FStyle;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TColor FColor = clBlack;
  uint32_t FCodePage = 0;
  int32_t FLineAscent = 0;
  int32_t FLineDescent = 0;
};

// Number * Numerator / Denominator rounded to nearest, halves away from zero;
// -1 when Denominator is 0 or the result does not fit 32 bits.
int32_t MulDiv(int32_t Number, int32_t Numerator, int32_t Denominator);

// The code page in which a font of this character set shows bytes.
uint32_t FontCodePage(TFontCharset Charset);
// The code page a font shows bytes in: its own, else its character set's.
uint32_t FontCodePage(const TFont& Font);
