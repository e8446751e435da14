#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "app/CorvennaForm.h"
#include "common/Drawing.h"
#include "platform/gfx/Canvas.h"
#include "text/CharTrail.h"
#include "text/OneLineText.h"

namespace {
constexpr int32_t Margin = 3;  // frame line plus two lines of the form's colour
// The boxes at the right end of the status strip.
constexpr int32_t BoxTop = 2;       // rows above a box's outline
constexpr int32_t BoxShrink = 3;    // a box's side is the strip's height less this
constexpr int32_t BoxInset = 2;     // what a box's mark keeps clear of its outline
constexpr int32_t CrossStroke = 7;  // the run of the cross's second stroke
// The status strip's ink where white on the strip would be too faint.
constexpr TColor DimInk = RGB(0x40, 0x40, 0x40);
constexpr double MinStripContrast = 3.0;
// The time left is worked out at most this often while scrolling.
constexpr int64_t TimeLeftPeriodMs = 1000;
// What the reading rate is sampled from: this many runs of the text, spread
// over it, each this long.
constexpr int32_t SampleRuns = 32;
constexpr int32_t SampleRunLength = 128;
// What a cut title ends with (the same in every code page).
const char* const Ellipsis = "...";
// Space kept between the status text and the minimize box.
constexpr int32_t StatusGap = 4;

int64_t MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double RelativeLuminance(TColor C) {
  auto channel = [](uint8_t V) {
    const double c = V / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(C)) + 0.7152 * channel(GetGValue(C)) +
         0.0722 * channel(GetBValue(C));
}

// One channel of a glyph pixel in the line's colours: the glyph's 255
// (paper) gives Back, its 0 (ink) gives Text, greys lie between.
uint32_t Tint(uint32_t Glyph, uint8_t Text, uint8_t Back) {
  return (Back * Glyph + Text * (255 - Glyph) + 127) / 255;
}
}  // namespace

std::string FormatTimeLeft(int64_t Seconds) {
  const int64_t minutes = (std::max<int64_t>(Seconds, 0) + 59) / 60;
  if (minutes < 60) return std::to_string(minutes) + " min left";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min left";
}

double ContrastRatio(TColor A, TColor B) {
  const double a = RelativeLuminance(A);
  const double b = RelativeLuminance(B);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

void SetStatusFont(TCanvas& Canvas, const TFont& LineFont) {
  Canvas.Font.SetColor(clWhite);
  // The strip shows file names converted into the line's code page.
  Canvas.Font.SetCharset(LineFont.Charset());
  Canvas.Font.SetCodePage(LineFont.CodePage());
  Canvas.Font.SetName("Arial");
  Canvas.Font.SetSize(8);
  Canvas.Font.SetStyle(TFontStyles{});
}

int32_t TCorvennaForm::StatusHeight() const {
  return FStatusHeight;
}

int32_t TCorvennaForm::LineWidth() const {
  return ClientWidth() - 2 * Margin;
}

int32_t TCorvennaForm::TrailLength() const {
  // 64-bit: a window a few million pixels wide would overflow the product.
  return int32_t(std::min<int64_t>(int64_t(LineWidth()) * FTrailPercent / 100,
                                   std::numeric_limits<int32_t>::max()));
}

int32_t TCorvennaForm::UnderlineThickness() const {
  int32_t t = Font.Size() / 7;
  return t < 1 ? 1 : t;
}

int32_t TCorvennaForm::UnderlineTop() const {
  int32_t h = FLineBitmap != nullptr ? FLineBitmap->Height() : 0;
  return h - UnderlineThickness();
}

TPoint TCorvennaForm::LineOrigin() const {
  return Point(Margin, StatusHeight() + Margin);
}

TRect TCorvennaForm::StatusRect() const {
  return Rect(0, 0, ClientWidth(), StatusHeight());
}

void TCorvennaForm::InvalidateStatus() {
  InvalidateRect(StatusRect());
}

int32_t TCorvennaForm::ReadPercent() const {
  int32_t n = FTrail->TextLength();
  if (n == 0) return 0;
  int32_t p = std::min(FTrail->CurrentPos(), n);
  // 64-bit: a text of more than 21 million characters would overflow p * 100.
  return int32_t(int64_t(p) * 100 / n);
}

int32_t TCorvennaForm::ColumnDistance(int32_t A, int32_t B) const {
  return B >= A ? B - A : B + LineWidth() - A;
}

void TCorvennaForm::InvalidateLineRect(const TRect& R) {
  TPoint o = LineOrigin();
  InvalidateRect(R.Offset(o.X, o.Y));
}

void TCorvennaForm::UpdateLayoutSize() {
  TCanvas& sc = FStatusBitmap->Canvas();
  SetStatusFont(sc, DrawingFont());
  int32_t s = sc.TextHeight("A");
  FStatusHeight = s;
  FStatusBitmap->SetSize(ClientWidth(), s);
  // A window too narrow for both boxes, a piece of drag zone and a line would
  // leave nothing to draw into; it is widened, which lays everything out again.
  if (ClientWidth() < MinClientWidth()) {
    SetWidth(MinClientWidth());
    if (!FCreating) return;  // the resize event has done the rest
    FStatusBitmap->SetSize(ClientWidth(), s);
  }
  Canvas().Font = DrawingFont();
  MeasureTextSample();
  int32_t h = Canvas().TextHeight("A") + UnderlineThickness();
  FLineBitmap->SetSize(LineWidth(), h);
  SetClientHeight(s + h + 2 * Margin);
  BuildUnderlineBitmap();
  Rebuild();
}

void TCorvennaForm::BuildUnderlineBitmap() {
  int32_t l = FLineBitmap->Width();
  int32_t t = UnderlineThickness();
  FUnderlineBitmap->SetSize(0, 0);
  FUnderlineBitmap->SetSize(l, t);
  TCanvas& c = FUnderlineBitmap->Canvas();
  // The ramp runs from the line's background to the underline colour
  // (white to black as designed).
  const TColor back = FColors.Back;
  const TColor dark = FColors.Underline;
  c.Brush.Color = back;
  c.Brush.Style = bsSolid;
  c.FillRect(Rect(0, 0, l, t));
  for (int32_t i = 0; i < t; ++i) {
    GradientLine(c, Point(l / 3, i), Point(l / 2, i), back, dark, 20);
    GradientLine(c, Point(l / 2, i), Point(l - l / 3, i), dark, back, 20);
  }
}

TRect TCorvennaForm::ClearLineFrom(int32_t X) {
  TCanvas& c = FLineBitmap->Canvas();
  TRect r = Rect(X, 0, FLineBitmap->Width(), FLineBitmap->Height());
  c.Brush.Color = FBackColor;
  c.Brush.Style = bsSolid;
  c.FillRect(r);
  c.Brush.Style = bsClear;
  return r;
}

void TCorvennaForm::Rebuild() {
  ClearLineFrom(0);
  FLineBitmap->Canvas().Font = DrawingFont();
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
  RefreshTimeLeft(true);
  Invalidate();
}

int32_t TCorvennaForm::DrawTrail(TTrailDrawInfo& Info, const TDrawCellEvent& OnCell) {
  TTrailIter it;
  if (!FTrail->First(FLineBitmap->Canvas(), FLineBitmap->Width(), CurrentHyphenator(), it))
    return 0;
  const int32_t a = FTrail->FItems[it.Index].X;
  const int32_t trailLength = TrailLength();
  bool wrapped = false;
  bool first = true;
  bool more = false;
  int32_t clip = 0;
  for (;;) {
    const TTrailCell& cell = FTrail->FItems[it.Index];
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
    if (ColumnDistance(a, FTrail->FItems[it.Index].X) > trailLength) break;
    if (overlap) break;
  }
  Info.Clip = clip;
  return more ? 1 : 2;
}

void TCorvennaForm::DrawCell(int32_t Index, int32_t Clip) {
  const TTrailCell& cell = FTrail->FItems[Index];
  TBitmap& g = *cell.Glyph;
  if (g.Width() < Clip) return;
  CopyGlyph(g, Rect(0, 0, g.Width() - Clip, g.Height()), cell.X);
}

void TCorvennaForm::CopyGlyph(TBitmap& Glyph, const TRect& Source, int32_t X) {
  TBitmap& line = *FLineBitmap;
  const int32_t w = Source.Right - Source.Left;
  const int32_t h = Source.Bottom - Source.Top;
  if (FColors.Text == clBlack && FColors.Back == clWhite) {
    line.Canvas().CopyRect(Rect(X, Source.Top, X + w, Source.Top + h), Glyph.Canvas(), Source);
    return;
  }
  const uint8_t tr = GetRValue(FColors.Text), tg = GetGValue(FColors.Text),
                tb = GetBValue(FColors.Text);
  const uint8_t br = GetRValue(FColors.Back), bg = GetGValue(FColors.Back),
                bb = GetBValue(FColors.Back);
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

bool TCorvennaForm::GetHeadX(int32_t& X) {
  if (FHeadCell < 0 || FHeadCell > FTrail->FCount - 1) return false;
  const TTrailCell& cell = FTrail->FItems[FHeadCell];
  X = cell.X + cell.Width - FHeadRemain;
  return true;
}

void TCorvennaForm::DrawUnderline(int32_t HeadX, int32_t Top, bool Partial) {
  DrawUnderline(UnderlineDrawAt(HeadX, Partial), Top);
}

TCorvennaForm::TUnderlineDraw TCorvennaForm::UnderlineDrawAt(int32_t HeadX, bool Partial) const {
  const int32_t l = FLineBitmap->Width();
  // A word longer than the line can put the head (or the previous line's
  // end) past the right edge; the strip is laid only within the picture.
  return TUnderlineDraw{std::clamp(HeadX, 0, l),
                        std::clamp(Partial ? FTrail->PrevLineEnd() : LineWidth(), 0, l)};
}

void TCorvennaForm::DrawUnderline(const TUnderlineDraw& Draw, int32_t Top) {
  if (!FUnderline) return;
  const int32_t l = FLineBitmap->Width();
  const int32_t t = UnderlineThickness();
  const int32_t hx = Draw.Head;
  const int32_t p = Draw.End;
  TCanvas& line = FLineBitmap->Canvas();
  TCanvas& strip = FUnderlineBitmap->Canvas();
  if (hx > 0) line.CopyRect(Rect(0, Top, hx, Top + t), strip, Rect(l - hx, 0, l, t));
  if (hx < p) line.CopyRect(Rect(hx, Top, p, Top + t), strip, Rect(l - p, 0, l - hx, t));
}

void TCorvennaForm::CopyUnderlineRows(std::vector<uint32_t>& Rows) const {
  const int32_t top = UnderlineTop();
  const int32_t w = FLineBitmap->Width();
  Rows.clear();
  for (int32_t y = std::max(top, 0); y < FLineBitmap->Height(); ++y)
    Rows.insert(Rows.end(), FLineBitmap->ScanLine(y), FLineBitmap->ScanLine(y) + w);
}

void TCorvennaForm::InvalidateUnderlineChanges(const std::vector<uint32_t>& Before, int32_t Top,
                                               int32_t Thickness) {
  const int32_t w = FLineBitmap->Width();
  const int32_t first = std::max(UnderlineTop(), 0);
  const size_t rows = size_t(std::max(FLineBitmap->Height() - first, 0));
  if (rows * size_t(w) != Before.size() || w == 0) {
    InvalidateLineRect(Rect(0, Top, w, Top + Thickness));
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
      InvalidateLineRect(Rect(start, Top, end, Top + Thickness));
      start = -1;
    }
    if (start < 0) start = x;
    end = x + 1;
  }
  if (start >= 0) InvalidateLineRect(Rect(start, Top, end, Top + Thickness));
}

std::string TCorvennaForm::StatusText() const {
  const std::string& title = FNotice.empty() ? FTitle : FNotice;
  if (FTrail == nullptr || FTrail->TextLength() == 0) return title;
  std::string s = title + " " + std::to_string(ReadPercent()) + "% " + SpeedText();
  if (!FTimeLeftText.empty()) s += " " + FTimeLeftText;
  return s;
}

std::string TCorvennaForm::FitStatusText(TCanvas& Canvas) const {
  const std::string full = StatusText();
  const std::string& title = FNotice.empty() ? FTitle : FNotice;
  // Room up to the minimize box, less the text's own indent and a gap.
  const int32_t room = ClientWidth() - 2 * StatusHeight() - 2 - StatusGap;
  if (Canvas.TextWidth(full) <= room || full.compare(0, title.size(), title) != 0) return full;
  const std::string rest = full.substr(title.size());
  // The longest start of the title that fits with the ellipsis and the rest;
  // the rest itself is never cut.
  size_t lo = 0, hi = title.size();
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (Canvas.TextWidth(title.substr(0, mid) + Ellipsis + rest) <= room)
      lo = mid;
    else
      hi = mid - 1;
  }
  return title.substr(0, lo) + Ellipsis + rest;
}

TColor TCorvennaForm::StatusTextColor() const {
  return ContrastRatio(clWhite, FStatusColor) >= MinStripContrast ? clWhite : DimInk;
}

std::string TCorvennaForm::SpeedText() const {
  if (FSpeedInWords && FSample.Words > 0 && FSample.Pixels > 0) {
    // Characters a minute at the real mean advance, over characters a word.
    const double chars = FColumnsPerMinute * double(FSample.Chars) / double(FSample.Pixels);
    const double perWord = double(FSample.Chars) / double(FSample.Words);
    return std::to_string(std::llround(chars / perWord)) + " words/min";
  }
  return std::to_string(FSpeed) + " ch/min";
}

int64_t TCorvennaForm::SecondsLeft() const {
  if (FTrail == nullptr || FSample.Chars == 0 || FColumnsPerMinute <= 0) return -1;
  const int64_t n = FTrail->TextLength();
  const int64_t left = std::max<int64_t>(n - std::min<int64_t>(FTrail->CurrentPos(), n + 1) + 1, 0);
  const double pixels = double(left) * double(FSample.Pixels) / double(FSample.Chars);
  return std::llround(pixels * 60.0 / FColumnsPerMinute);
}

bool TCorvennaForm::RefreshTimeLeft(bool Force) {
  const int64_t now = MonotonicMs();
  if (!Force && now - FTimeLeftAt < TimeLeftPeriodMs) return false;
  FTimeLeftAt = now;
  const int64_t seconds = SecondsLeft();
  std::string text = seconds < 0 ? std::string() : FormatTimeLeft(seconds);
  if (text == FTimeLeftText) return false;
  FTimeLeftText = std::move(text);
  return true;
}

void TCorvennaForm::MeasureTextSample() {
  const uint16_t interval = TickInterval(PixelsPerMinute());
  FColumnsPerMinute = interval == 0 ? 0.0 : 180000.0 / interval;
  FSample = TTextSample{};
  if (FText == nullptr || FLineBitmap == nullptr) return;
  const std::string& line = FText->Line();
  const int64_t n = int64_t(line.size());
  if (n == 0) return;
  TCanvas& c = FLineBitmap->Canvas();
  c.Font = Font;
  // Runs spread evenly over the text, so that a long preface or a table of
  // contents does not stand for the whole book.
  const int64_t runs = std::min<int64_t>(SampleRuns, (n + SampleRunLength - 1) / SampleRunLength);
  bool inWord = false;
  for (int64_t r = 0; r < runs; ++r) {
    const int64_t start = runs == 1 ? 0 : (n - SampleRunLength) * r / (runs - 1);
    std::string run = line.substr(size_t(std::max<int64_t>(start, 0)), SampleRunLength);
    for (char& ch : run) {
      // Line breaks take a space's room in the line.
      if (static_cast<unsigned char>(ch) < ' ') ch = ' ';
      const bool letter = ch != ' ';
      if (letter && !inWord) ++FSample.Words;
      inWord = letter;
    }
    inWord = false;
    FSample.Chars += int64_t(run.size());
    FSample.Pixels += std::max(c.TextWidth(run), 0);
  }
}

void TCorvennaForm::FormPaint(TObject*) {
  if (FLineBitmap == nullptr || FStatusBitmap == nullptr) return;
  TCanvas& c = Canvas();
  TPoint o = LineOrigin();
  c.Draw(o.X, o.Y, *FLineBitmap);
  if (FPaused) {
    int32_t y = o.Y + UnderlineTop();
    // The paused marks take the underline's dark end and the background:
    // black and white as designed.
    c.Pen.Style = psSolid;
    c.Pen.Color = FColors.Underline;
    c.MoveTo(Margin, y);
    c.LineTo(Margin + FLineBitmap->Width(), y);
    int32_t hx;
    if (GetHeadX(hx) && hx != 0) {
      PaintHeadMarker(hx);
      c.Pen.Color = FColors.Back;
      for (int32_t dx : {-1, -2, 1, 2}) PaintHeadMarker(hx + dx);
    }
  }
  PaintStatus();
}

void TCorvennaForm::PaintHeadMarker(int32_t X) {
  TCanvas& c = Canvas();
  TPoint o = LineOrigin();
  c.MoveTo(Margin + X, o.Y);
  c.LineTo(Margin + X, o.Y + UnderlineTop());
}

void TCorvennaForm::PaintStatus() {
  TCanvas& c = Canvas();
  const int32_t s = StatusHeight();
  const int32_t w = ClientWidth();
  const int32_t b = ClientHeight();
  // A scrolling step repaints only the line; the strip's text is then not
  // rendered at all.
  if (!IntersectRect(StatusRect(), c.ClipRect()).IsEmpty()) {
    TCanvas& sc = FStatusBitmap->Canvas();
    sc.Brush.Color = FStatusColor;
    sc.Brush.Style = bsSolid;
    SetStatusFont(sc, DrawingFont());
    const TColor ink = StatusTextColor();
    sc.Font.SetColor(ink);
    sc.FillRect(Rect(0, 0, w, s));
    sc.TextOut(2, 0, FitStatusText(sc));
    sc.Pen.Color = clWhite;
    sc.Pen.Style = psSolid;
    sc.Brush.Style = bsClear;
    // The close box from column W - S, the minimize box from W - 2S: each
    // an outline S - BoxShrink pixels square, BoxTop rows down.
    const int32_t side = s - BoxShrink;
    const int32_t bottom = BoxTop + side;
    const int32_t closeLeft = w - s;
    const int32_t closeRight = closeLeft + side;
    sc.Rectangle(closeLeft, BoxTop, closeRight, bottom);
    // The cross: one stroke from corner to corner, BoxInset inside the
    // outline; the other, CrossStroke pixels long, back from the first's
    // last column (the two are symmetric in the designed 14-pixel strip).
    sc.MoveTo(closeLeft + BoxInset, BoxTop + BoxInset);
    sc.LineTo(closeRight - BoxInset, bottom - BoxInset);
    sc.MoveTo(closeRight - BoxInset - 1, bottom - BoxInset - CrossStroke);
    sc.LineTo(closeRight - BoxInset - 1 - CrossStroke, bottom - BoxInset);
    const int32_t minLeft = w - 2 * s;
    const int32_t minRight = minLeft + side;
    sc.Rectangle(minLeft, BoxTop, minRight, bottom);
    // The minimize bar: one row above the cross's lowest.
    sc.MoveTo(minLeft + BoxInset, bottom - BoxInset - 1);
    sc.LineTo(minRight - BoxInset, bottom - BoxInset - 1);
    c.Draw(0, 0, *FStatusBitmap);
  }
  c.Brush.Style = bsClear;
  c.Pen.Style = psSolid;
  c.Pen.Color = clSilver;
  c.Rectangle(0, s, w, b);
  c.Pen.Color = Color;
  c.Rectangle(1, s + 1, w - 1, b - 1);
  c.Rectangle(2, s + 2, w - 2, b - 2);
}
