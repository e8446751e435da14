#pragma once

// The platform's font engine: turns a TFont into a face rasterised at a pixel
// size, with per-byte glyphs in the font's code page. Internal to the
// platform layer; the canvas is its only client. FreeType and fontconfig stay
// in the .cpp file.
//
// Thread-compatible: everything here runs on the UI thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Font.h"

// One byte's picture. Coverage is Width x Rows bytes, row by row, 0 (none)
// to 255 (full); its top-left pixel lies Left columns right of the pen and
// Top rows above the baseline (the baseline being the top of the first row
// below the ascent).
struct TGlyphImage {
  int32_t Advance = 0;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Rows = 0;
  std::vector<uint8_t> Coverage;
};

// A horizontal decoration line: its first row counted from the baseline
// (0 = the first row below it, negative = above), and its thickness in rows.
struct TFontLine {
  int32_t Offset = 0;
  int32_t Thickness = 1;
};

class TFontRasterizer;

// A resolved font: face, pixel size, synthetic style and code page. Instances
// live until the process ends, so a reference may be kept across calls.
class TFontInstance {
 public:
  TFontInstance(std::unique_ptr<TFontRasterizer> Rasterizer, uint32_t CodePage);
  ~TFontInstance();
  TFontInstance(const TFontInstance&) = delete;
  TFontInstance& operator=(const TFontInstance&) = delete;

  int32_t Ascent() const { return FAscent; }
  int32_t Descent() const { return FDescent; }
  // The cell height: ascent + descent.
  int32_t Height() const { return FAscent + FDescent; }
  TFontLine Underline() const { return FUnderline; }
  TFontLine StrikeOut() const { return FStrikeOut; }

  // The byte's glyph, rendered on first use and kept.
  const TGlyphImage& Glyph(uint8_t Byte) {
    if (!FLoaded[Byte]) Load(Byte);
    return FGlyphs[Byte];
  }
  int32_t Advance(uint8_t Byte) { return Glyph(Byte).Advance; }

 private:
  void Load(uint8_t Byte);

  std::unique_ptr<TFontRasterizer> FRasterizer;
  uint32_t FCodePage;
  int32_t FAscent = 0;
  int32_t FDescent = 0;
  TFontLine FUnderline;
  TFontLine FStrikeOut;
  std::array<bool, 256> FLoaded{};
  std::array<TGlyphImage, 256> FGlyphs;
};

// The instance that shows Font. Never fails: a name that nothing matches
// gives whatever fontconfig offers instead, a face that cannot be opened the
// next of fontconfig's matches that can, and with no usable font at all an
// instance that measures but draws nothing (the user is told once, through
// the font problem reporter).
TFontInstance& ResolveFont(const TFont& Font);

// Where that one report goes. Fonts are resolved while text is measured and
// drawn, where no box may open; the UI layer installs its deferred error box
// here while a host runs. Without one (nullptr, the default) the message goes
// to the terminal.
using TFontProblemReporter = void (*)(const std::string& Message);
void SetFontProblemReporter(TFontProblemReporter Reporter);
