#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/Font.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Shaper.h"

class TBitmap;

enum TPenStyle : uint8_t { psSolid, psClear };
struct TPen {
  TColor Color = clBlack;
  TPenStyle Style = psSolid;
};

enum TBrushStyle : uint8_t { bsSolid, bsClear };
struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

// Drawing on a bitmap with the semantics of the window system's device
// context: lines exclude their end point, rectangles cover Left..Right-1 and
// Top..Bottom-1, text is placed by the top-left corner of its cell.
// Nothing is ever written outside the bitmap or outside ClipRect.
//
// Text is 8-bit: each byte is shown as the Unicode character of the font's
// code page (FontCodePage of its character set), measured and drawn on its own
// (no kerning between bytes), anti-aliased and blended over what the bitmap
// holds. The ...W operations take Unicode text, character by character in
// the same way.
class TCanvas {
 public:
  explicit TCanvas(TBitmap& Target);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;
  TFont Font;
  TPoint PenPos;

  TBitmap& Bitmap() { return FTarget; }

  void MoveTo(int32_t X, int32_t Y);
  // Draws from PenPos up to but not including (X, Y) in Pen.Color, then
  // PenPos := (X, Y). Any direction; nothing with psClear.
  void LineTo(int32_t X, int32_t Y);
  // Outline in the pen, inside filled with a solid brush; a clear brush
  // draws the outline only.
  void Rectangle(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  // Fills with Brush.Color (whatever the brush style).
  void FillRect(const TRect& R);

  // CLR_INVALID outside the bitmap.
  TColor Pixel(int32_t X, int32_t Y) const;
  void SetPixel(int32_t X, int32_t Y, TColor Color);

  // With a solid brush the text cell [X, X + TextWidth) x [Y, Y + TextHeight)
  // is filled with Brush.Color first; with a clear brush only the glyphs are
  // drawn. PenPos becomes (X + TextWidth, Y). Underline and strike-out follow
  // the font's style.
  void TextOut(int32_t X, int32_t Y, const std::string& Text);
  // The sum of the bytes' advances; 0 for an empty string.
  int32_t TextWidth(const std::string& Text);
  // The font's cell height (ascent + descent), the same for every non-empty
  // string; 0 for an empty one.
  int32_t TextHeight(const std::string& Text);

  // Unicode text: each character drawn from the font's face, or where that
  // face lacks it, from an installed face that has it; each word (a run
  // between spaces) in one face where one face has all of it, so its letters
  // match. Default-ignorable characters draw nothing and have no width.
  // Placed, filled and decorated as TextOut does, with the font's own cell.
  void TextOutW(int32_t X, int32_t Y, std::u32string_view Text);
  int32_t TextWidthW(std::u32string_view Text);
  // The cell height covering every face that draws Text (the font's own
  // when it draws it all); 0 for an empty text.
  int32_t TextHeightW(std::u32string_view Text);
  // How many of Text's characters no installed face can draw.
  int32_t MissingGlyphs(std::u32string_view Text);

  // Complex text (see Shaper.h): the UTF-8 characters Text[Start, End)
  // (byte offsets) shaped in the first face that draws all of them (the
  // font's own where it can), read in Direction, the rest of Text serving as
  // context: a letter joins a neighbour outside the run, and a run cut out
  // of a word on its own takes the forms of a word's end. Language is a
  // BCP 47 tag, empty for none; the same text shapes the same on every
  // desktop.
  TShapedRun ShapeText(std::string_view Text, uint32_t Start, uint32_t End,
                       TTextDirection Direction, std::string_view Language = {});
  // Draws a run this canvas's font shaped as one strip [X, X + Run.Width())
  // with the top of the font's cell at Y, filled and decorated as TextOutW.
  void ShapedOut(int32_t X, int32_t Y, const TShapedRun& Run);

  // Copies Source's rectangle SourceRect to this canvas's rectangle Dest of
  // the same size (the smaller of the two sizes is used). Both rectangles
  // are clipped to their bitmaps (and Dest to ClipRect), so a copy never
  // reads or writes outside a buffer.
  void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect);
  // The whole of Source with its top-left corner at (X, Y).
  void Draw(int32_t X, int32_t Y, TBitmap& Source);

  // Drawing is limited to this rectangle (and always to the bitmap).
  TRect ClipRect() const;
  void SetClipRect(const TRect& R);
  void ResetClipRect();

 private:
  TBitmap& FTarget;
  TRect FClip;
  bool FClipSet = false;
};
