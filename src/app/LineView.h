#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/LineColors.h"
#include "platform/encoding/TextDirection.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Font.h"

class TOneLineText;
class TCharTrailBuffer;
class TAbstractHyphenator;

// Where a walk of the trail around the ring stopped.
struct TTrailDrawInfo {
  int32_t LastCell = 0;  // index of the last cell visited
  int32_t Clip = 0;      // columns at its right that were not drawn
};
// Called for each cell the walk visits, with the columns to leave out at its right.
using TDrawCellEvent = std::function<void(int32_t Index, int32_t Clip)>;

// The status strip's font: "Arial", 8 points, white, no style, in the line
// font's character set and code page, so that the strip draws in the same
// code page.
void SetStatusFont(TCanvas& Canvas, const TFont& LineFont);

// How the line is to look; the window decides it, the view draws by it.
struct TLineLook {
  int32_t LineWidth = 0;       // L: the ring's width in columns
  int32_t TrailPercent = 100;  // how much of the ring the text may fill
  int32_t Thickness = 1;       // t: the underline's rows
  bool Underline = true;
  TColor Back = clWhite;  // what a cleared part of the line shows
  TLineColors Colors;
  // The ring's direction: a right-to-left book's head moves from the
  // right edge to the left and wraps there.
  TTextDirection Direction = tdLeftToRight;
};

// What the status strip shows and in which colours.
struct TStatusLook {
  int32_t Width = 0;
  int32_t Height = 0;  // S
  TColor Strip = clSilver;
  TColor Ink = clWhite;
};

// The line as pictures: the trail of laid-out cells over the open text, the
// line picture that shows it as a ring of columns, the head that scrolling
// reveals, the underline strip and the status strip's picture. It knows no
// window: what changes in the line picture is reported through
// OnInvalidate, in the picture's own coordinates.
//
// Columns of the ring (the trail's X, the head, the underline's ends,
// ClearLineFrom) count from the ring's start side: the left edge, or the
// right edge of a right-to-left ring, where the layout columns [X, X + W)
// of a cell land on the picture's columns [L - X - W, L - X). Glyphs are
// never mirrored: a cell keeps its picture, and the head reveals it from
// the side it enters by. Everything else here is the same for both.
class TLineView {
 public:
  explicit TLineView(TOneLineText& Text);
  ~TLineView();
  TLineView(const TLineView&) = delete;
  TLineView& operator=(const TLineView&) = delete;

  // The pattern set layout uses now; asked for each time a cell is laid out.
  std::function<TAbstractHyphenator*()> Hyphenator;
  std::function<void(const TRect&)> OnInvalidate;

  void SetLook(const TLineLook& Look) { FLook = Look; }
  const TLineLook& Look() const { return FLook; }

  // The pictures go before the trail at the end of a window's life.
  void FreePictures();
  bool HasPictures() const { return FLineBitmap != nullptr && FStatusBitmap != nullptr; }
  void SetLineSize(int32_t Width, int32_t Height);
  // The strip's height for a line font: its text height.
  int32_t StatusHeightFor(const TFont& LineFont);
  void SetStatusSize(int32_t Width, int32_t Height);

  // Restarts the trail at Pos and draws the line anew from there.
  void Restart(int32_t Pos, const TFont& DrawingFont);
  // Draws the line anew from the trail's first cell in DrawingFont.
  void Rebuild(const TFont& DrawingFont);
  void BuildUnderlineBitmap();
  // Walks the trail once around the ring from its first cell: 0 when not
  // even the first cell can be laid out, 1 when the walk stopped with a next
  // cell available, 2 when the text ended.
  int32_t DrawTrail(TTrailDrawInfo& Info, const TDrawCellEvent& OnCell);
  void DrawCell(int32_t Index, int32_t Clip);
  // Copies columns of a glyph into the line picture, in the line's colours
  // (glyphs are drawn black on white).
  void CopyGlyph(TBitmap& Glyph, const TRect& Source, int32_t X);
  // Reveals Columns more columns at the head; false when the text has no
  // more to show. StopAfter, when given, is asked with a cell's text
  // position each time the head has revealed that cell's last column; true
  // ends the step there, with the columns left unrevealed.
  using TStopAfter = std::function<bool(int32_t TextPos)>;
  bool Step(int32_t Columns, const TStopAfter& StopAfter = nullptr);

  // The underline with the head at Head: the strip's dark part ends there,
  // and it runs on to End (the previous line's end, or the line's); a draw
  // sets columns 0 to the greater of the two.
  struct TUnderlineDraw {
    int32_t Head, End;
    int32_t Cover() const { return Head > End ? Head : End; }
  };
  TUnderlineDraw UnderlineDrawAt(int32_t HeadX, bool Partial) const;
  void DrawUnderline(int32_t HeadX, int32_t Top, bool Partial);
  void DrawUnderline(const TUnderlineDraw& Draw, int32_t Top);
  // Clears the ring from its column X to its end; returns the picture's
  // rectangle that changed.
  TRect ClearLineFrom(int32_t X);
  // The head's ring column: the next one to be revealed.
  bool GetHeadX(int32_t& X) const;
  // The picture column of ring column X.
  int32_t PictureColumn(int32_t X) const;
  int32_t ColumnDistance(int32_t A, int32_t B) const;
  int32_t TrailLength() const;
  int32_t UnderlineTop() const;

  // The reading position and the text's length, as the trail has them.
  int32_t CurrentPos() const;
  // The text position of the next character the head reveals: that of the
  // head cell while columns of it are still to come, else the one after it.
  int32_t HeadPos() const;
  int32_t TextLength() const;
  // Where the head stands: the cell it reveals, that cell's columns still
  // hidden, and the columns revealed since the first cell was last dropped.
  int32_t HeadCell() const { return FHeadCell; }
  int32_t HeadRemain() const { return FHeadRemain; }
  int32_t ShiftCount() const { return FShiftCount; }

  // The width of Text in Font, measured on the line picture's canvas.
  int32_t TextWidth(const TFont& Font, const std::string& Text);
  int32_t TextWidthW(const TFont& Font, std::u32string_view Text);
  // Paints the status strip: Text is asked for with the canvas in the
  // strip's font, to fit it to the room there is.
  TBitmap& DrawStatus(const TStatusLook& Look, const TFont& LineFont,
                      const std::function<std::string(TCanvas&)>& Text);

  TCharTrailBuffer& Trail() const { return *FTrail; }
  TBitmap* LineBitmap() const { return FLineBitmap.get(); }
  TBitmap* StatusBitmap() const { return FStatusBitmap.get(); }
  TBitmap* UnderlineBitmap() const { return FUnderlineBitmap.get(); }

 private:
  TAbstractHyphenator* CurrentHyphenator() const { return Hyphenator ? Hyphenator() : nullptr; }
  bool Mirrored() const { return FLook.Direction == tdRightToLeft; }
  // The picture's left column for the ring's columns [X, X + W).
  int32_t PictureLeft(int32_t X, int32_t W) const;
  void Invalidate(const TRect& R) const {
    if (OnInvalidate) OnInvalidate(R);
  }
  // Drops the zero-width cells at the front of the trail, short of the head.
  void DropZeroWidthFront();
  // The line picture's underline rows, row after row, into Rows (whose
  // room is kept from one step to the next).
  void CopyUnderlineRows(std::vector<uint32_t>& Rows) const;
  // Invalidates the columns of the underline rows that differ from Before.
  void InvalidateUnderlineChanges(const std::vector<uint32_t>& Before, int32_t Top,
                                  int32_t Thickness);

  TLineLook FLook;
  std::unique_ptr<TCharTrailBuffer> FTrail;
  std::unique_ptr<TBitmap> FLineBitmap;
  std::unique_ptr<TBitmap> FStatusBitmap;
  std::unique_ptr<TBitmap> FUnderlineBitmap;
  // The strip read from its right end, for a right-to-left ring.
  std::unique_ptr<TBitmap> FMirroredUnderline;
  std::vector<uint32_t> FUnderlineBefore;  // the underline rows before a step
  int32_t FHeadCell = 0;
  int32_t FHeadRemain = 0;
  int32_t FShiftCount = 0;
};
