#include "app/LineView.h"

#include <algorithm>
#include <limits>

#include "drawing/Drawing.h"
#include "platform/encoding/CharInfo.h"
#include "platform/gfx/Canvas.h"
#include "text/CharTrail.h"
#include "text/OneLineText.h"

namespace {
// The boxes at the right end of the status strip, as they are drawn in a
// strip of DesignedStrip rows; a strip of about k times that many draws
// them with strokes k pixels thick and k times these distances.
constexpr int32_t DesignedStrip = 14;
constexpr int32_t BoxTop = 2;     // rows above a box's outline
constexpr int32_t BoxShrink = 3;  // a box's side is the strip's height less this
constexpr int32_t BoxInset = 2;   // what a box's mark keeps clear of its outline

// One channel of a glyph pixel in the line's colours: the glyph's 255
// (paper) gives Back, its 0 (ink) gives Text, greys lie between.
uint32_t Tint(uint32_t Glyph, uint8_t Text, uint8_t Back) {
  return (Back * Glyph + Text * (255 - Glyph) + 127) / 255;
}
}  // namespace

void SetStatusFont(TCanvas& Canvas, const TFont& LineFont) {
  Canvas.Font.SetColor(clWhite);
  // The strip shows Unicode (file names of any script); the code page is
  // the line's for the rest of what it draws.
  Canvas.Font.SetCharset(LineFont.Charset());
  Canvas.Font.SetCodePage(LineFont.CodePage());
  Canvas.Font.SetName("Arial");
  Canvas.Font.SetSize(8);
  Canvas.Font.SetStyle(TFontStyles{});
}

TLineView::TLineView(TOneLineText& Text)
    : FTrail(std::make_unique<TCharTrailBuffer>(0, Text)),
      FLineBitmap(std::make_unique<TBitmap>()),
      FStatusBitmap(std::make_unique<TBitmap>()),
      FUnderlineBitmap(std::make_unique<TBitmap>()),
      FMirroredUnderline(std::make_unique<TBitmap>()) {
  FLineBitmap->SetPalette(CreateMonoPalette());
}

TLineView::~TLineView() = default;

void TLineView::FreePictures() {
  FLineBitmap.reset();
  FStatusBitmap.reset();
}

void TLineView::SetLineSize(int32_t Width, int32_t Height) {
  FLineBitmap->SetSize(Width, Height);
}

int32_t TLineView::StatusHeightFor(const TFont& LineFont) {
  TCanvas& sc = FStatusBitmap->Canvas();
  SetStatusFont(sc, LineFont);
  return sc.TextHeight("A");
}

void TLineView::SetStatusSize(int32_t Width, int32_t Height) {
  FStatusBitmap->SetSize(Width, Height);
}

int32_t TLineView::CurrentPos() const {
  return FTrail->CurrentPos();
}

int32_t TLineView::HeadPos() const {
  const TCharTrailBuffer& t = *FTrail;
  if (FHeadCell < 0 || FHeadCell >= t.Count()) return t.CurrentPos();
  const TTrailCell& head = t.Item(FHeadCell);
  // Past a cell that covers several positions (a letter with its marks).
  return FHeadRemain > 0 ? head.TextPos : head.TextPos + std::max(head.Length, 1);
}

int32_t TLineView::TextLength() const {
  return FTrail->TextLength();
}

int32_t TLineView::TrailLength() const {
  // 64-bit: a window a few million pixels wide would overflow the product.
  return int32_t(std::min<int64_t>(int64_t(FLook.LineWidth) * FLook.TrailPercent / 100,
                                   std::numeric_limits<int32_t>::max()));
}

int32_t TLineView::UnderlineTop() const {
  int32_t h = FLineBitmap != nullptr ? FLineBitmap->Height() : 0;
  return h - FLook.Thickness;
}

int32_t TLineView::ColumnDistance(int32_t A, int32_t B) const {
  return B >= A ? B - A : B + FLook.LineWidth - A;
}

void TLineView::BuildUnderlineBitmap() {
  int32_t l = FLineBitmap->Width();
  int32_t t = FLook.Thickness;
  FUnderlineBitmap->SetSize(0, 0);
  FUnderlineBitmap->SetSize(l, t);
  TCanvas& c = FUnderlineBitmap->Canvas();
  // The ramp runs from the line's background to the underline colour
  // (white to black as designed).
  const TColor back = FLook.Colors.Back;
  const TColor dark = FLook.Colors.Underline;
  c.Brush.Color = back;
  c.Brush.Style = bsSolid;
  c.FillRect(Rect(0, 0, l, t));
  for (int32_t i = 0; i < t; ++i) {
    GradientLine(c, Point(l / 3, i), Point(l / 2, i), back, dark, 20);
    GradientLine(c, Point(l / 2, i), Point(l - l / 3, i), dark, back, 20);
  }
  FMirroredUnderline->SetSize(0, 0);
  FMirroredUnderline->SetSize(l, t);
  for (int32_t y = 0; y < t; ++y) {
    const uint32_t* from = FUnderlineBitmap->ScanLine(y);
    std::reverse_copy(from, from + l, FMirroredUnderline->ScanLine(y));
  }
}

int32_t TLineView::PictureLeft(int32_t X, int32_t W) const {
  return Mirrored() ? FLineBitmap->Width() - X - W : X;
}

int32_t TLineView::PictureColumn(int32_t X) const {
  return PictureLeft(X, 1);
}

TRect TLineView::ClearLineFrom(int32_t X) {
  TCanvas& c = FLineBitmap->Canvas();
  const int32_t l = FLineBitmap->Width();
  TRect r = Mirrored() ? Rect(0, 0, std::max(l - X, 0), FLineBitmap->Height())
                       : Rect(X, 0, l, FLineBitmap->Height());
  c.Brush.Color = FLook.Back;
  c.Brush.Style = bsSolid;
  c.FillRect(r);
  c.Brush.Style = bsClear;
  return r;
}

void TLineView::Restart(int32_t Pos, const TFont& DrawingFont) {
  FTrail->Restart(Pos);
  Rebuild(DrawingFont);
}

void TLineView::Rebuild(const TFont& DrawingFont) {
  ClearLineFrom(0);
  FLineBitmap->Canvas().Font = DrawingFont;
  FTrail->SetDirection(FLook.Direction, DrawingFont.CodePage());
  TTrailDrawInfo info;
  auto drawCell = [this](int32_t Index, int32_t Clip) { DrawCell(Index, Clip); };
  int32_t r = DrawTrail(info, drawCell);
  if (r == 0) {
    FTrail->Restart(1);
    r = DrawTrail(info, drawCell);
  }
  if (r != 0) {
    FHeadCell = info.LastCell;
    FHeadRemain = info.Clip;
    FShiftCount = 0;
    int32_t x;
    if (GetHeadX(x)) DrawUnderline(x, UnderlineTop(), false);
  }
}

int32_t TLineView::DrawTrail(TTrailDrawInfo& Info, const TDrawCellEvent& OnCell) {
  TTrailIter it;
  if (!FTrail->First(FLineBitmap->Canvas(), FLineBitmap->Width(), CurrentHyphenator(), it))
    return 0;
  const int32_t a = FTrail->Item(it.Index).X;
  const int32_t trailLength = TrailLength();
  bool wrapped = false;
  bool first = true;
  bool more = false;
  int32_t clip = 0;
  for (;;) {
    const TTrailCell& cell = FTrail->Item(it.Index);
    int32_t x = cell.X;
    int32_t e = x + cell.Width - 1;
    bool overlap;
    if (wrapped && cell.LineStart) {
      overlap = true;
    } else {
      wrapped = wrapped || (!first && cell.LineStart);
      overlap = wrapped && (x >= a || e >= a);
    }
    Info.LastCell = it.Index;
    clip = overlap ? e - a + 1 : 0;
    if (OnCell) OnCell(it.Index, clip);
    more = FTrail->Next(it);
    first = false;
    if (!more) break;
    if (ColumnDistance(a, FTrail->Item(it.Index).X) > trailLength) break;
    if (overlap) break;
  }
  Info.Clip = clip;
  return more ? 1 : 2;
}

void TLineView::DrawCell(int32_t Index, int32_t Clip) {
  const TTrailCell& cell = FTrail->Item(Index);
  TBitmap& g = *cell.Glyph;
  if (g.Width() < Clip) return;
  // The columns left out are those the head has yet to reveal: at the
  // glyph's left in a right-to-left ring.
  if (Mirrored())
    CopyGlyph(g, Rect(Clip, 0, g.Width(), g.Height()), PictureLeft(cell.X, g.Width()) + Clip);
  else
    CopyGlyph(g, Rect(0, 0, g.Width() - Clip, g.Height()), cell.X);
}

void TLineView::CopyGlyph(TBitmap& Glyph, const TRect& Source, int32_t X) {
  TBitmap& line = *FLineBitmap;
  const TLineColors& colors = FLook.Colors;
  const int32_t w = Source.Right - Source.Left;
  const int32_t h = Source.Bottom - Source.Top;
  if (colors.Text == clBlack && colors.Back == clWhite) {
    line.Canvas().CopyRect(Rect(X, Source.Top, X + w, Source.Top + h), Glyph.Canvas(), Source);
    return;
  }
  const uint8_t tr = GetRValue(colors.Text), tg = GetGValue(colors.Text),
                tb = GetBValue(colors.Text);
  const uint8_t br = GetRValue(colors.Back), bg = GetGValue(colors.Back),
                bb = GetBValue(colors.Back);
  for (int32_t y = std::max(Source.Top, 0);
       y < std::min({Source.Bottom, Glyph.Height(), line.Height()}); ++y) {
    const uint32_t* from = Glyph.ScanLine(y);
    uint32_t* to = line.ScanLine(y);
    for (int32_t i = 0; i < w; ++i) {
      const int32_t sx = Source.Left + i;
      const int32_t dx = X + i;
      if (sx < 0 || sx >= Glyph.Width() || dx < 0 || dx >= line.Width()) continue;
      const uint32_t p = from[sx];
      to[dx] = (Tint((p >> 16) & 0xFF, tr, br) << 16) | (Tint((p >> 8) & 0xFF, tg, bg) << 8) |
               Tint(p & 0xFF, tb, bb);
    }
  }
}

bool TLineView::GetHeadX(int32_t& X) const {
  if (FHeadCell < 0 || FHeadCell > FTrail->Count() - 1) return false;
  const TTrailCell& cell = FTrail->Item(FHeadCell);
  X = cell.X + cell.Width - FHeadRemain;
  return true;
}

void TLineView::DrawUnderline(int32_t HeadX, int32_t Top, bool Partial) {
  DrawUnderline(UnderlineDrawAt(HeadX, Partial), Top);
}

TLineView::TUnderlineDraw TLineView::UnderlineDrawAt(int32_t HeadX, bool Partial) const {
  const int32_t l = FLineBitmap->Width();
  // A word longer than the line can put the head (or the previous line's
  // end) past the right edge; the strip is laid only within the picture.
  return TUnderlineDraw{std::clamp(HeadX, 0, l),
                        std::clamp(Partial ? FTrail->PrevLineEnd() : FLook.LineWidth, 0, l)};
}

void TLineView::DrawUnderline(const TUnderlineDraw& Draw, int32_t Top) {
  if (!FLook.Underline) return;
  const int32_t l = FLineBitmap->Width();
  const int32_t t = FLook.Thickness;
  const int32_t hx = Draw.Head;
  const int32_t p = Draw.End;
  TCanvas& line = FLineBitmap->Canvas();
  if (Mirrored()) {
    // Ring column r shows strip column s at picture column l - 1 - r, which
    // the mirrored strip holds at l - 1 - s.
    TCanvas& strip = FMirroredUnderline->Canvas();
    if (hx > 0) line.CopyRect(Rect(l - hx, Top, l, Top + t), strip, Rect(0, 0, hx, t));
    if (hx < p) line.CopyRect(Rect(l - p, Top, l - hx, Top + t), strip, Rect(hx, 0, p, t));
    return;
  }
  TCanvas& strip = FUnderlineBitmap->Canvas();
  if (hx > 0) line.CopyRect(Rect(0, Top, hx, Top + t), strip, Rect(l - hx, 0, l, t));
  if (hx < p) line.CopyRect(Rect(hx, Top, p, Top + t), strip, Rect(l - p, 0, l - hx, t));
}

void TLineView::CopyUnderlineRows(std::vector<uint32_t>& Rows) const {
  const int32_t top = UnderlineTop();
  const int32_t w = FLineBitmap->Width();
  Rows.clear();
  for (int32_t y = std::max(top, 0); y < FLineBitmap->Height(); ++y)
    Rows.insert(Rows.end(), FLineBitmap->ScanLine(y), FLineBitmap->ScanLine(y) + w);
}

void TLineView::InvalidateUnderlineChanges(const std::vector<uint32_t>& Before, int32_t Top,
                                           int32_t Thickness) {
  const int32_t w = FLineBitmap->Width();
  const int32_t first = std::max(UnderlineTop(), 0);
  const size_t rows = size_t(std::max(FLineBitmap->Height() - first, 0));
  if (rows * size_t(w) != Before.size() || w == 0) {
    Invalidate(Rect(0, Top, w, Top + Thickness));
    return;
  }
  // The rows compared in place: the picture as the step left it against
  // the copy from before it.
  auto changed = [&](int32_t x) {
    for (size_t r = 0; r < rows; ++r)
      if (FLineBitmap->ScanLine(first + int32_t(r))[x] != Before[r * size_t(w) + size_t(x)])
        return true;
    return false;
  };
  // Runs of changed columns, joined across short unchanged gaps: the
  // gradient's steps change a column here and there, and a few rectangles
  // cost the window system less than many slivers.
  constexpr int32_t Gap = 8;
  int32_t start = -1;
  int32_t end = -1;  // one past the last changed column of the run
  for (int32_t x = 0; x < w; ++x) {
    if (!changed(x)) continue;
    if (start >= 0 && x - end > Gap) {
      Invalidate(Rect(start, Top, end, Top + Thickness));
      start = -1;
    }
    if (start < 0) start = x;
    end = x + 1;
  }
  if (start >= 0) Invalidate(Rect(start, Top, end, Top + Thickness));
}

void TLineView::DropZeroWidthFront() {
  // Never the head's own cell: the head stays on a cell of the trail.
  while (FHeadCell > 0 && FTrail->Item(0).Width == 0) {
    FTrail->DeleteFirst();
    --FHeadCell;
  }
}

bool TLineView::Step(int32_t Columns, const TStopAfter& StopAfter) {
  bool ok = true;
  bool stop = false;
  TCanvas& lc = FLineBitmap->Canvas();
  const int32_t lw = FLineBitmap->Width();
  const int32_t ut = UnderlineTop();
  const int32_t t = FLook.Thickness;
  // The underline rows as they were, to find the part of them the step
  // moves; the head's new columns are gathered into one rectangle while
  // they stay side by side.
  CopyUnderlineRows(FUnderlineBefore);
  TRect headColumns;
  // The underline is drawn once for the step, as the last column leaves
  // it, since a draw sets every column up to its cover. An earlier one is
  // drawn in its turn only where that would not hold: before anything else
  // writes into the underline rows (a new line's clearing, a glyph reaching
  // down into them), or where the next draw covers less.
  TUnderlineDraw underline{};
  bool underlineWaits = false;
  auto drawWaitingUnderline = [&] {
    if (underlineWaits) DrawUnderline(underline, ut);
    underlineWaits = false;
  };
  while (ok && !stop && Columns > 0) {
    // A cell with no columns (a combining mark whose advance is 0) has
    // nothing to reveal: the head moves on to the next cell in the same step.
    while (ok && FHeadRemain == 0) {
      if (FTrail->LayoutTo(FHeadCell + 1, lc, lw, CurrentHyphenator())) {
        ++FHeadCell;
        const TTrailCell& head = FTrail->Item(FHeadCell);
        FHeadRemain = head.Width;
        if (head.LineStart && FHeadCell > 0) {
          const TTrailCell& prev = FTrail->Item(FHeadCell - 1);
          drawWaitingUnderline();
          Invalidate(ClearLineFrom(prev.X + prev.Width));
        }
      } else {
        ok = false;
      }
    }
    int32_t hx;
    if (ok && GetHeadX(hx)) {
      const TTrailCell& head = FTrail->Item(FHeadCell);
      TBitmap& g = *head.Glyph;
      // The cell's columns in the order the head meets them: from the
      // glyph's right in a right-to-left ring.
      int32_t col = head.Width - FHeadRemain;
      if (Mirrored()) col = head.Width - 1 - col;
      const int32_t px = PictureColumn(hx);
      if (g.Height() > ut) drawWaitingUnderline();
      CopyGlyph(g, Rect(col, 0, col + 1, g.Height()), px);
      const TRect column = Rect(px, 0, px + 1, g.Height());
      const bool beside = column.Left == headColumns.Right || column.Right == headColumns.Left;
      if (!headColumns.IsEmpty() && (!beside || column.Bottom != headColumns.Bottom)) {
        Invalidate(headColumns);
        headColumns = TRect{};
      }
      headColumns = headColumns.IsEmpty() ? column : UnionRect(headColumns, column);
      const TUnderlineDraw next = UnderlineDrawAt(hx, true);
      if (underlineWaits && next.Cover() < underline.Cover()) drawWaitingUnderline();
      underline = next;
      underlineWaits = true;
      --FHeadRemain;
      // Asked before the cell may leave the trail below.
      stop = FHeadRemain == 0 && StopAfter && StopAfter(head.TextPos);
      // Zero-width cells at the front have no columns to shift out and would
      // hold the reading position for good; they leave before the count
      // starts, and so with the cell before them.
      DropZeroWidthFront();
      ++FShiftCount;
      if (FTrail->Count() > 0 && FShiftCount == FTrail->Item(0).Width) {
        FTrail->DeleteFirst();
        --FHeadCell;
        FShiftCount = 0;
        DropZeroWidthFront();
      }
    } else {
      ok = false;
    }
    --Columns;
  }
  drawWaitingUnderline();
  if (!headColumns.IsEmpty()) Invalidate(headColumns);
  InvalidateUnderlineChanges(FUnderlineBefore, ut, t);
  return ok;
}

int32_t TLineView::TextWidth(const TFont& Font, const std::string& Text) {
  TCanvas& c = FLineBitmap->Canvas();
  c.Font = Font;
  return c.TextWidth(Text);
}

int32_t TLineView::TextWidthW(const TFont& Font, std::u32string_view Text) {
  TCanvas& c = FLineBitmap->Canvas();
  c.Font = Font;
  return c.TextWidthW(Text);
}

TBitmap& TLineView::DrawStatus(const TStatusLook& Look, const TFont& LineFont,
                               const std::function<std::string(TCanvas&)>& Text) {
  const int32_t s = Look.Height;
  const int32_t w = Look.Width;
  TCanvas& sc = FStatusBitmap->Canvas();
  sc.Brush.Color = Look.Strip;
  sc.Brush.Style = bsSolid;
  SetStatusFont(sc, LineFont);
  sc.Font.SetColor(Look.Ink);
  sc.FillRect(Rect(0, 0, w, s));
  sc.TextOutW(2, 0, DecodeUtf8(Text(sc)));
  sc.Pen.Color = clWhite;
  sc.Pen.Style = psSolid;
  sc.Brush.Style = bsClear;
  // The close box from column W - S, the minimize box from W - 2S: each
  // an outline S - BoxShrink pixels square, BoxTop rows down (times k).
  const int32_t k = std::max((s + DesignedStrip / 2) / DesignedStrip, 1);
  const int32_t top = BoxTop * k;
  const int32_t side = s - BoxShrink * k;
  const int32_t inset = BoxInset * k;
  const int32_t bottom = top + side;
  // The cross's strokes run from corner to corner of the square inset
  // inside the outline.
  const int32_t run = side - 2 * inset;
  const int32_t closeLeft = w - s;
  const int32_t closeRight = closeLeft + side;
  const int32_t minLeft = w - 2 * s;
  const int32_t minRight = minLeft + side;
  // A thicker stroke is its one-pixel line again, a column (or a row)
  // further in, so that the two strokes of the cross stay mirror images.
  for (int32_t i = 0; i < k; ++i) {
    sc.Rectangle(closeLeft + i, top + i, closeRight - i, bottom - i);
    sc.MoveTo(closeLeft + inset + i, top + inset);
    sc.LineTo(closeLeft + inset + i + run, top + inset + run);
    sc.MoveTo(closeRight - inset - 1 - i, top + inset);
    sc.LineTo(closeRight - inset - 1 - i - run, top + inset + run);
    sc.Rectangle(minLeft + i, top + i, minRight - i, bottom - i);
    // The minimize bar: one row above the cross's lowest.
    sc.MoveTo(minLeft + inset, bottom - inset - 1 - i);
    sc.LineTo(minRight - inset, bottom - inset - 1 - i);
  }
  return *FStatusBitmap;
}
