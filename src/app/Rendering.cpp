#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "app/CorvennaForm.h"
#include "app/ReadingFigures.h"
#include "platform/encoding/CharInfo.h"
#include "platform/gfx/Canvas.h"
#include "text/OneLineText.h"
#include "text/WideLine.h"

namespace {
constexpr int32_t Margin = 3;  // frame line plus two lines of the form's colour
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

int32_t TCorvennaForm::StatusHeight() const {
  return FStatusHeight;
}

int32_t TCorvennaForm::LineWidth() const {
  return ClientWidth() - 2 * Margin;
}

int32_t TCorvennaForm::TrailLength() const {
  return FLineView->TrailLength();
}

int32_t TCorvennaForm::UnderlineThickness() const {
  int32_t t = Font.Size() / 7;
  return t < 1 ? 1 : t;
}

int32_t TCorvennaForm::UnderlineTop() const {
  const TBitmap* line = FLineView != nullptr ? FLineView->LineBitmap() : nullptr;
  int32_t h = line != nullptr ? line->Height() : 0;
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
  return PercentRead(FLineView->CurrentPos(), FLineView->TextLength(), TextEnded());
}

bool TCorvennaForm::TextEnded() const {
  return FTextEnded && FLineView->TextLength() > 0;
}

int32_t TCorvennaForm::ColumnDistance(int32_t A, int32_t B) const {
  return FLineView->ColumnDistance(A, B);
}

TLineLook TCorvennaForm::LineLook() const {
  return TLineLook{LineWidth(), FTrailPercent, UnderlineThickness(), FUnderline,
                   FBackColor,  FColors,       TextDirection()};
}

void TCorvennaForm::InvalidateLineRect(const TRect& R) {
  TPoint o = LineOrigin();
  InvalidateRect(R.Offset(o.X, o.Y));
}

void TCorvennaForm::UpdateLayoutSize() {
  const int32_t s = FLineView->StatusHeightFor(DrawingFont());
  FStatusHeight = s;
  FLineView->SetStatusSize(ClientWidth(), s);
  // A window too narrow for both boxes, a piece of drag zone and a line would
  // leave nothing to draw into; it is widened, which lays everything out again.
  if (ClientWidth() < MinClientWidth()) {
    SetWidth(MinClientWidth());
    if (!FCreating) return;  // the resize event has done the rest
    FLineView->SetStatusSize(ClientWidth(), s);
  }
  Canvas().Font = DrawingFont();
  MeasureTextSample();
  int32_t h = Canvas().TextHeight("A") + UnderlineThickness();
  FLineView->SetLineSize(LineWidth(), h);
  SetClientHeight(s + h + 2 * Margin);
  BuildUnderlineBitmap();
  Rebuild();
}

void TCorvennaForm::BuildUnderlineBitmap() {
  FLineView->SetLook(LineLook());
  FLineView->BuildUnderlineBitmap();
}

TRect TCorvennaForm::ClearLineFrom(int32_t X) {
  return FLineView->ClearLineFrom(X);
}

void TCorvennaForm::Rebuild() {
  // The head starts afresh: a dwell it was in is over.
  FPace.Restart();
  FLineView->SetLook(LineLook());
  FLineView->Rebuild(DrawingFont());
  RefreshTimeLeft(true);
  Invalidate();
}

int32_t TCorvennaForm::DrawTrail(TTrailDrawInfo& Info, const TDrawCellEvent& OnCell) {
  return FLineView->DrawTrail(Info, OnCell);
}

void TCorvennaForm::DrawCell(int32_t Index, int32_t Clip) {
  FLineView->DrawCell(Index, Clip);
}

void TCorvennaForm::CopyGlyph(TBitmap& Glyph, const TRect& Source, int32_t X) {
  FLineView->CopyGlyph(Glyph, Source, X);
}

bool TCorvennaForm::GetHeadX(int32_t& X) const {
  return FLineView->GetHeadX(X);
}

void TCorvennaForm::DrawUnderline(int32_t HeadX, int32_t Top, bool Partial) {
  FLineView->DrawUnderline(HeadX, Top, Partial);
}

TCorvennaForm::TUnderlineDraw TCorvennaForm::UnderlineDrawAt(int32_t HeadX, bool Partial) const {
  return FLineView->UnderlineDrawAt(HeadX, Partial);
}

void TCorvennaForm::DrawUnderline(const TUnderlineDraw& Draw, int32_t Top) {
  FLineView->DrawUnderline(Draw, Top);
}

std::string TCorvennaForm::StatusTitle() const {
  // Notices quote the text (a pattern not found), which is in its code page.
  return FNotice.empty() ? FTitle : AnsiToUtf8(FNotice, DrawingCodePage());
}

std::string TCorvennaForm::StatusText() const {
  // The figures of the text shown would read as the opening's own.
  const std::string opening = OpeningText();
  if (!opening.empty()) return opening;
  const std::string title = StatusTitle();
  if (FLineView == nullptr || FLineView->TextLength() == 0) return title;
  std::string s = title + " " + std::to_string(ReadPercent()) + "% " + SpeedText();
  if (!FTimeLeftText.empty()) s += " " + FTimeLeftText;
  return s;
}

std::string TCorvennaForm::FitStatusText(TCanvas& Canvas) const {
  const std::string full = StatusText();
  const std::string title = StatusTitle();
  auto width = [&Canvas](const std::string& Utf8) { return Canvas.TextWidthW(DecodeUtf8(Utf8)); };
  // Room up to the minimize box, less the text's own indent and a gap.
  const int32_t room = ClientWidth() - 2 * StatusHeight() - 2 - StatusGap;
  if (width(full) <= room || full.compare(0, title.size(), title) != 0) return full;
  const std::string rest = full.substr(title.size());
  // The longest start of the title that fits with the ellipsis and the rest,
  // cut between characters; the rest itself is never cut.
  std::vector<size_t> cuts{0};
  for (size_t i = 1; i <= title.size(); ++i)
    if (i == title.size() || (uint8_t(title[i]) & 0xC0) != 0x80) cuts.push_back(i);
  size_t lo = 0, hi = cuts.size() - 1;
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (width(title.substr(0, cuts[mid]) + Ellipsis + rest) <= room)
      lo = mid;
    else
      hi = mid - 1;
  }
  return title.substr(0, cuts[lo]) + Ellipsis + rest;
}

TColor TCorvennaForm::StatusTextColor() const {
  return ContrastRatio(clWhite, FStatusColor) >= MinStripContrast ? clWhite : DimInk;
}

std::string TCorvennaForm::SpeedText() const {
  // As the set speed in characters, so that every step of it shows.
  if (const int64_t words = WordsPerMinute(Speed(), FSample.Chars, FSample.Words);
      FSpeedInWords && words >= 0)
    return std::to_string(words) + " words/min";
  return std::to_string(Speed()) + " ch/min";
}

int64_t TCorvennaForm::SecondsLeft() const {
  const double columnsPerMinute = FScrollClock.ColumnsPerMinute();
  if (FLineView == nullptr || FSample.Chars == 0 || columnsPerMinute <= 0) return -1;
  // From the head: what is on the line behind it has been read.
  const int64_t left = TextEnded() ? 0 : CharsLeft(FLineView->HeadPos(), FLineView->TextLength());
  const double pixels = double(left) * double(FSample.Pixels) / double(FSample.Chars);
  // Each tick the head dwells would have revealed three columns.
  const double dwell = TextEnded() ? 0.0 : 3.0 * double(FPace.DwellTicksFrom(FLineView->HeadPos()));
  return std::llround((pixels + dwell) * 60.0 / columnsPerMinute);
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
  FScrollClock.SetShownRate(PixelsPerMinute());
  FSample = TTextSample{};
  FPace.SetWordSize(0, 0);
  if (FOpenText == nullptr || FLineView == nullptr || FLineView->LineBitmap() == nullptr) return;
  const TOneLineText& text = FOpenText->Text();
  const int64_t n = text.Length();
  if (n == 0) return;
  // Runs spread evenly over the text, so that a long preface or a table of
  // contents does not stand for the whole book.
  const int64_t runs = std::min<int64_t>(SampleRuns, (n + SampleRunLength - 1) / SampleRunLength);
  auto count = [this](auto& Run) {
    bool inWord = false;
    for (auto& ch : Run) {
      // Line breaks take a space's room in the line.
      // (A byte from 0x80 up reads as a large number, as a letter should.)
      if (uint32_t(ch) < uint32_t(' ')) ch = ' ';
      const bool letter = ch != ' ';
      if (letter && !inWord) ++FSample.Words;
      inWord = letter;
    }
    FSample.Chars += int64_t(Run.size());
  };
  for (int64_t r = 0; r < runs; ++r) {
    const int64_t start =
        std::max<int64_t>(runs == 1 ? 0 : (n - SampleRunLength) * r / (runs - 1), 0);
    if (text.Wide()) {
      std::u32string run =
          DecodeUtf8(text.WideLine().Utf8Range(int32_t(start + 1), int32_t(SampleRunLength)));
      count(run);
      FSample.Pixels += std::max(FLineView->TextWidthW(Font, run), 0);
    } else {
      std::string run = text.Line().substr(size_t(start), SampleRunLength);
      count(run);
      FSample.Pixels += std::max(FLineView->TextWidth(Font, run), 0);
    }
  }
  FPace.SetWordSize(FSample.Pixels, FSample.Words);
}

void TCorvennaForm::FormPaint(TObject*) {
  if (FLineView == nullptr || !FLineView->HasPictures()) return;
  TCanvas& c = Canvas();
  TPoint o = LineOrigin();
  c.Draw(o.X, o.Y, *FLineView->LineBitmap());
  if (FScrollClock.Paused()) {
    int32_t y = o.Y + UnderlineTop();
    // The paused marks take the underline's dark end and the background:
    // black and white as designed.
    c.Pen.Style = psSolid;
    c.Pen.Color = FColors.Underline;
    c.MoveTo(Margin, y);
    c.LineTo(Margin + FLineView->LineBitmap()->Width(), y);
    int32_t hx;
    // A head at the ring's start has no marker, at either edge.
    if (GetHeadX(hx) && hx != 0) {
      const int32_t px = FLineView->PictureColumn(hx);
      PaintHeadMarker(px);
      c.Pen.Color = FColors.Back;
      for (int32_t dx : {-1, -2, 1, 2}) PaintHeadMarker(px + dx);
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
    const TStatusLook look{w, s, FStatusColor, StatusTextColor()};
    c.Draw(0, 0, FLineView->DrawStatus(look, DrawingFont(), [this](TCanvas& Strip) {
      return FitStatusText(Strip);
    }));
  }
  c.Brush.Style = bsClear;
  c.Pen.Style = psSolid;
  c.Pen.Color = clSilver;
  c.Rectangle(0, s, w, b);
  c.Pen.Color = Color;
  c.Rectangle(1, s + 1, w - 1, b - 1);
  c.Rectangle(2, s + 2, w - 2, b - 2);
}
