#pragma once

// The platform's font engine: turns a TFont into a face rasterised at a pixel
// size, with glyphs by code point and, for 8-bit text, per byte in the font's
// code page. Characters the face lacks are drawn from installed faces that
// have them. Internal to the platform layer; the canvas is its only client.
// FreeType and fontconfig stay in the .cpp file.
//
// Thread-compatible: everything here runs on the UI thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Font.h"

// One character's picture. Coverage is Width x Rows bytes, row by row, 0 (none)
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

// How far a line's glyphs reach above and below the baseline.
struct TLineMetrics {
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t Height() const { return Ascent + Descent; }
};

class TFontRasterizer;
class TFallbackFaces;
struct TFaceHandle;

// A resolved font: face, pixel size, synthetic style and code page. Instances
// live until the process ends, so a reference may be kept across calls.
//
// Two ways in. 8-bit text asks by byte: each byte is the chosen face's glyph
// of the code page's character (or, in a symbol face, of the byte itself),
// exactly as a face shows its own code page; no other face ever stands in.
// Unicode text asks by code point: a character the chosen face lacks is drawn
// from the best installed face that has it. Faces are numbered: 0 is the
// chosen one, 1 and up the faces that stand in for it.
class TFontInstance {
 public:
  // Fallback may be null: then no face stands in. Reach: the least ascent
  // and descent the instance's lines take (see TFont::SetLineReach).
  TFontInstance(std::unique_ptr<TFontRasterizer> Rasterizer, uint32_t CodePage,
                TFallbackFaces* Fallback, TLineMetrics Reach = {});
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
    if (FByteGlyphs[Byte] == nullptr) LoadByte(Byte);
    return *FByteGlyphs[Byte];
  }
  int32_t Advance(uint8_t Byte) { return Glyph(Byte).Advance; }

  // The face that draws Ch: 0 when the chosen face has it (and for the
  // default-ignorable characters, which draw nothing), the first face that
  // has it otherwise (the faces preferred for its script first), -1 when no
  // installed face has it (it is then drawn as the chosen face's missing
  // glyph).
  int32_t FaceOf(char32_t Ch);
  // The first face that has every character of Text, so a word is drawn in
  // one face where one can draw it all: 0 when the chosen face can, else
  // the faces in FaceOf's order for its first character the chosen face
  // lacks; -1 when no face has them all.
  int32_t FaceOfRun(std::u32string_view Text);
  // Ch's glyph in face Face (-1 being the chosen face). A default-ignorable
  // character has an empty glyph with no advance in every face.
  const TGlyphImage& GlyphIn(int32_t Face, char32_t Ch);
  // Ch's glyph in the face that draws it.
  const TGlyphImage& CharGlyph(char32_t Ch) { return GlyphIn(FaceOf(Ch), Ch); }
  // Ascent and descent covering the chosen face and every face that draws
  // one of Text's characters: the cell height a line of that text needs.
  TLineMetrics MetricsFor(std::u32string_view Text);
  // Glyph number Id of face Face (-1 being the chosen face), as a shaper
  // names it; the face's missing glyph for a number it lacks.
  const TGlyphImage& GlyphById(int32_t Face, uint32_t Id);

  friend TFaceHandle FaceHandleOf(TFontInstance& Font, int32_t Face);

 private:
  void LoadByte(uint8_t Byte);
  // The face's rasterizer, opened on first use; null when it cannot be.
  TFontRasterizer* Face(int32_t Index);
  const TGlyphImage& LoadGlyph(int32_t Face, char32_t Ch);

  std::unique_ptr<TFontRasterizer> FRasterizer;
  uint32_t FCodePage;
  TFallbackFaces* FFallback;
  int32_t FAscent = 0;
  int32_t FDescent = 0;
  TFontLine FUnderline;
  TFontLine FStrikeOut;
  // What each byte shows: a glyph of the chosen face's table below, or of
  // FSymbolGlyphs for a symbol face's byte.
  std::array<const TGlyphImage*, 256> FByteGlyphs{};
  std::array<TGlyphImage, 256> FSymbolGlyphs;
  // The chosen face's glyphs of U+0000 to U+00FF, the characters nearly
  // every text is mostly made of, and every other glyph by face and code
  // point (references stay valid as the map grows).
  std::array<bool, 256> FLatinLoaded{};
  std::array<TGlyphImage, 256> FLatin;
  std::unordered_map<uint64_t, TGlyphImage> FGlyphs;
  std::unordered_map<uint64_t, TGlyphImage> FGlyphsById;
  std::unordered_map<char32_t, int32_t> FFaceOf;
  // Faces 1 and up, opened as the text needs them.
  std::vector<std::unique_ptr<TFontRasterizer>> FFallbackFaces;
  std::vector<bool> FFallbackTried;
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
