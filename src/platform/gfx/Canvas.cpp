#include "platform/gfx/Canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/FontEngine.h"
#include "platform/gfx/ShapeFace.h"

namespace {

// Coordinates are 32-bit, but sums such as Left + Width can leave that range;
// all clipping is done on 64-bit values and only in-range results are used
// as indices.
struct TArea {
  int64_t Left, Top, Right, Bottom;
  bool Empty() const { return Right <= Left || Bottom <= Top; }
};

TArea Clip(const TArea& A, const TRect& C) {
  return {std::max<int64_t>(A.Left, C.Left), std::max<int64_t>(A.Top, C.Top),
          std::min<int64_t>(A.Right, C.Right), std::min<int64_t>(A.Bottom, C.Bottom)};
}

uint8_t BlendChannel(uint32_t Src, uint32_t Dst, uint32_t A) {
  return uint8_t((Src * A + Dst * (255 - A) + 127) / 255);
}

int32_t Wrap(int64_t V) {
  return int32_t(uint32_t(uint64_t(V)));
}

// Offset of step I of N along an axis that moves D in total, rounded to the
// nearest pixel; an exact half goes to the smaller coordinate, so a line
// covers the same pixels whichever end it is drawn from.
int64_t LineOffset(int64_t I, int64_t D, int64_t N) {
  const int64_t A = I * std::abs(D);
  int64_t Q = A / N;
  const int64_t R2 = (A % N) * 2;
  if (R2 > N || (R2 == N && D < 0)) ++Q;
  return D < 0 ? -Q : Q;
}

}  // namespace

TCanvas::TCanvas(TBitmap& Target) : FTarget(Target) {}

TCanvas::~TCanvas() = default;

TRect TCanvas::ClipRect() const {
  const TRect Bounds{0, 0, FTarget.Width(), FTarget.Height()};
  if (FTarget.Empty()) return TRect{};
  return FClipSet ? IntersectRect(FClip, Bounds) : Bounds;
}

void TCanvas::SetClipRect(const TRect& R) {
  FClip = R;
  FClipSet = true;
}

void TCanvas::ResetClipRect() {
  FClipSet = false;
}

namespace {

void Fill(TBitmap& B, const TRect& ClipR, const TArea& A, uint32_t Pixel) {
  const TArea C = Clip(A, ClipR);
  if (C.Empty()) return;
  for (int64_t Y = C.Top; Y < C.Bottom; ++Y) {
    uint32_t* Row = B.ScanLine(int32_t(Y));
    std::fill(Row + C.Left, Row + C.Right, Pixel);
  }
}

void BlendGlyph(TBitmap& B, const TRect& ClipR, int64_t X, int64_t Y, const TGlyphImage& G,
                uint32_t Color) {
  const TArea C = Clip({X, Y, X + G.Width, Y + G.Rows}, ClipR);
  if (C.Empty()) return;
  const uint32_t R = (Color >> 16) & 0xFF, Gr = (Color >> 8) & 0xFF, Bl = Color & 0xFF;
  for (int64_t Row = C.Top; Row < C.Bottom; ++Row) {
    const uint8_t* Cov = G.Coverage.data() + size_t(Row - Y) * size_t(G.Width) + (C.Left - X);
    uint32_t* Dst = B.ScanLine(int32_t(Row)) + C.Left;
    for (int64_t N = C.Right - C.Left; N > 0; --N, ++Cov, ++Dst) {
      const uint32_t A = *Cov;
      if (A == 0) continue;
      if (A == 255) {
        *Dst = Color;
        continue;
      }
      const uint32_t D = *Dst;
      *Dst = (uint32_t(BlendChannel(R, (D >> 16) & 0xFF, A)) << 16) |
             (uint32_t(BlendChannel(Gr, (D >> 8) & 0xFF, A)) << 8) | BlendChannel(Bl, D & 0xFF, A);
    }
  }
}

}  // namespace

void TCanvas::MoveTo(int32_t X, int32_t Y) {
  PenPos = {X, Y};
}

void TCanvas::LineTo(int32_t X, int32_t Y) {
  const TPoint From = PenPos;
  PenPos = {X, Y};
  if (Pen.Style == psClear) return;
  const TRect C = ClipRect();
  if (C.IsEmpty()) return;

  const int64_t DX = int64_t(X) - From.X, DY = int64_t(Y) - From.Y;
  const bool XMajor = std::abs(DX) >= std::abs(DY);
  const int64_t N = XMajor ? std::abs(DX) : std::abs(DY);
  if (N == 0) return;
  // Walk only the steps whose major coordinate falls inside the clip, so a
  // line running far outside the bitmap costs nothing.
  const int64_t Start = XMajor ? From.X : From.Y;
  const int64_t Dir = (XMajor ? DX : DY) < 0 ? -1 : 1;
  const int64_t Lo = XMajor ? C.Left : C.Top, Hi = XMajor ? C.Right : C.Bottom;
  int64_t First, Last;  // steps 0..N-1; the end point (step N) is never drawn
  if (Dir > 0) {
    First = std::max<int64_t>(0, Lo - Start);
    Last = std::min<int64_t>(N - 1, Hi - 1 - Start);
  } else {
    First = std::max<int64_t>(0, Start - (Hi - 1));
    Last = std::min<int64_t>(N - 1, Start - Lo);
  }
  const uint32_t Pixel = ColorToPixel(Pen.Color);
  for (int64_t I = First; I <= Last; ++I) {
    const int64_t Major = Start + Dir * I;
    const int64_t Minor = (XMajor ? From.Y : From.X) + LineOffset(I, XMajor ? DY : DX, N);
    const int64_t PX = XMajor ? Major : Minor, PY = XMajor ? Minor : Major;
    if (PX < C.Left || PX >= C.Right || PY < C.Top || PY >= C.Bottom) continue;
    FTarget.ScanLine(int32_t(PY))[PX] = Pixel;
  }
}

void TCanvas::Rectangle(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  const TRect C = ClipRect();
  int64_t L = std::min(Left, Right), R = std::max(Left, Right);
  int64_t T = std::min(Top, Bottom), B = std::max(Top, Bottom);
  if (R == L || B == T) return;
  if (Pen.Style == psClear) {
    // Without an outline the filled area loses its right column and bottom row.
    if (Brush.Style == bsSolid) Fill(FTarget, C, {L, T, R - 1, B - 1}, ColorToPixel(Brush.Color));
    return;
  }
  if (Brush.Style == bsSolid)
    Fill(FTarget, C, {L + 1, T + 1, R - 1, B - 1}, ColorToPixel(Brush.Color));
  const uint32_t P = ColorToPixel(Pen.Color);
  Fill(FTarget, C, {L, T, R, T + 1}, P);
  Fill(FTarget, C, {L, B - 1, R, B}, P);
  Fill(FTarget, C, {L, T, L + 1, B}, P);
  Fill(FTarget, C, {R - 1, T, R, B}, P);
}

void TCanvas::FillRect(const TRect& R) {
  Fill(FTarget, ClipRect(), {R.Left, R.Top, R.Right, R.Bottom}, ColorToPixel(Brush.Color));
}

TColor TCanvas::Pixel(int32_t X, int32_t Y) const {
  if (X < 0 || Y < 0 || X >= FTarget.Width() || Y >= FTarget.Height()) return CLR_INVALID;
  return PixelToColor(FTarget.ScanLine(Y)[X]);
}

void TCanvas::SetPixel(int32_t X, int32_t Y, TColor Color) {
  const TRect C = ClipRect();
  if (X < C.Left || Y < C.Top || X >= C.Right || Y >= C.Bottom) return;
  FTarget.ScanLine(Y)[X] = ColorToPixel(Color);
}

namespace {

// What every text call draws around its glyphs: the brush behind the run W
// pixels wide at (X, Y), the glyphs (DrawGlyphs gets the clip, the text
// colour and the baseline), then underline and strike-out across the run.
template <class TDrawGlyphs>
void DrawTextRun(TBitmap& Target, const TBrush& Brush, const TFont& Font, TFontInstance& F,
                 int32_t X, int32_t Y, int64_t W, const TRect& C, TDrawGlyphs&& DrawGlyphs) {
  if (Brush.Style == bsSolid)
    Fill(Target, C, {X, Y, X + W, int64_t(Y) + F.Height()}, ColorToPixel(Brush.Color));
  const uint32_t Color = ColorToPixel(Font.Color());
  const int64_t Baseline = int64_t(Y) + F.Ascent();
  DrawGlyphs(Color, Baseline);
  const TFontStyles Style = Font.Style();
  for (TFontStyle S : {fsUnderline, fsStrikeOut}) {
    if (!Style.Contains(S)) continue;
    const TFontLine L = S == fsUnderline ? F.Underline() : F.StrikeOut();
    Fill(Target, C, {X, Baseline + L.Offset, X + W, Baseline + L.Offset + L.Thickness}, Color);
  }
}

int64_t SumAdvances(TFontInstance& F, const std::string& Text) {
  int64_t W = 0;
  for (unsigned char Ch : Text) W += F.Advance(Ch);
  return W;
}

}  // namespace

void TCanvas::TextOut(int32_t X, int32_t Y, const std::string& Text) {
  TFontInstance& F = ResolveFont(Font);
  const int64_t W = SumAdvances(F, Text);
  PenPos = {Wrap(X + W), Y};
  if (Text.empty()) return;
  const TRect C = ClipRect();
  if (C.IsEmpty()) return;
  DrawTextRun(FTarget, Brush, Font, F, X, Y, W, C, [&](uint32_t Color, int64_t Baseline) {
    int64_t PX = X;
    for (unsigned char Ch : Text) {
      const TGlyphImage& G = F.Glyph(Ch);
      if (G.Width > 0) BlendGlyph(FTarget, C, PX + G.Left, Baseline - G.Top, G, Color);
      PX += G.Advance;
    }
  });
}

int32_t TCanvas::TextWidth(const std::string& Text) {
  if (Text.empty()) return 0;
  return int32_t(
      std::min<int64_t>(SumAdvances(ResolveFont(Font), Text), std::numeric_limits<int32_t>::max()));
}

int32_t TCanvas::TextHeight(const std::string& Text) {
  if (Text.empty()) return 0;
  return ResolveFont(Font).Height();
}

namespace {

// Calls Visit(Glyph) for each character of Text in order, with the
// glyph of the face that draws it: a word's own face where one face draws
// all of it, else each character's.
template <class TVisit>
void ForEachGlyph(TFontInstance& F, std::u32string_view Text, TVisit&& Visit) {
  size_t i = 0;
  while (i < Text.size()) {
    if (Text[i] == U' ') {
      Visit(F.CharGlyph(Text[i]));
      ++i;
      continue;
    }
    size_t end = i;
    while (end < Text.size() && Text[end] != U' ') ++end;
    const int32_t face = F.FaceOfRun(Text.substr(i, end - i));
    for (; i < end; ++i) Visit(face >= 0 ? F.GlyphIn(face, Text[i]) : F.CharGlyph(Text[i]));
  }
}

int64_t SumAdvancesW(TFontInstance& F, std::u32string_view Text) {
  int64_t W = 0;
  ForEachGlyph(F, Text, [&W](const TGlyphImage& G) { W += G.Advance; });
  return W;
}

}  // namespace

void TCanvas::TextOutW(int32_t X, int32_t Y, std::u32string_view Text) {
  TFontInstance& F = ResolveFont(Font);
  const int64_t W = SumAdvancesW(F, Text);
  PenPos = {Wrap(X + W), Y};
  if (Text.empty()) return;
  const TRect C = ClipRect();
  if (C.IsEmpty()) return;
  DrawTextRun(FTarget, Brush, Font, F, X, Y, W, C, [&](uint32_t Color, int64_t Baseline) {
    int64_t PX = X;
    ForEachGlyph(F, Text, [&](const TGlyphImage& G) {
      if (G.Width > 0) BlendGlyph(FTarget, C, PX + G.Left, Baseline - G.Top, G, Color);
      PX += G.Advance;
    });
  });
}

int32_t TCanvas::TextWidthW(std::u32string_view Text) {
  if (Text.empty()) return 0;
  return int32_t(std::min<int64_t>(SumAdvancesW(ResolveFont(Font), Text),
                                   std::numeric_limits<int32_t>::max()));
}

int32_t TCanvas::TextHeightW(std::u32string_view Text) {
  if (Text.empty()) return 0;
  return ResolveFont(Font).MetricsFor(Text).Height();
}

int32_t TCanvas::MissingGlyphs(std::u32string_view Text) {
  TFontInstance& F = ResolveFont(Font);
  int32_t n = 0;
  for (char32_t Ch : Text)
    if (F.FaceOf(Ch) < 0) ++n;
  return n;
}

namespace {

// The characters of UTF-8 text, U+FFFD for each byte that starts no valid
// sequence.
std::u32string DecodeUtf8(std::string_view Text) {
  std::u32string out;
  size_t i = 0;
  while (i < Text.size()) {
    const uint8_t lead = uint8_t(Text[i]);
    size_t tail = 0;
    char32_t ch = lead, least = 0;
    if (lead >= 0xC2 && lead < 0xE0) {
      tail = 1, ch = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      tail = 2, ch = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      tail = 3, ch = lead & 0x07, least = 0x10000;
    }
    bool ok = lead < 0x80 || tail > 0;
    for (size_t k = 1; ok && k <= tail; ++k) {
      ok = i + k < Text.size() && (uint8_t(Text[i + k]) & 0xC0) == 0x80;
      if (ok) ch = (ch << 6) | (uint8_t(Text[i + k]) & 0x3F);
    }
    ok = ok && ch >= least && ch <= 0x10FFFF && !(ch >= 0xD800 && ch < 0xE000);
    out.push_back(ok ? ch : U'\uFFFD');
    i += ok ? tail + 1 : 1;
  }
  return out;
}

}  // namespace

TShapedRun TCanvas::ShapeText(std::string_view Text, uint32_t Start, uint32_t End,
                              TTextDirection Direction, std::string_view Language) {
  TFontInstance& F = ResolveFont(Font);
  End = uint32_t(std::min<size_t>(End, Text.size()));
  Start = std::min(Start, End);
  const std::u32string run = DecodeUtf8(Text.substr(Start, End - Start));
  int32_t face = F.FaceOfRun(run);
  // No one face has it all: the face of its first character the chosen
  // face lacks, so the run's script is drawn; the rest show as missing.
  for (size_t i = 0; face < 0 && i < run.size(); ++i)
    if (F.FaceOf(run[i]) > 0) face = F.FaceOf(run[i]);
  return ShapeInFace(F, std::max(face, 0), Text, Start, End, Direction, Language);
}

void TCanvas::ShapedOut(int32_t X, int32_t Y, const TShapedRun& Run) {
  TFontInstance& F = ResolveFont(Font);
  const int64_t W = Run.Width();
  PenPos = {Wrap(X + W), Y};
  if (Run.Glyphs().empty()) return;
  const TRect C = ClipRect();
  if (C.IsEmpty()) return;
  DrawTextRun(FTarget, Brush, Font, F, X, Y, W, C, [&](uint32_t Color, int64_t Baseline) {
    int64_t pen = 0;  // 1/64 pixel
    for (const TShapedGlyph& g : Run.Glyphs()) {
      const TGlyphImage& G = F.GlyphById(Run.Face(), g.Id);
      if (G.Width > 0) {
        const int64_t gx = X + ((pen + g.XOffset + 32) >> 6);
        const int64_t gy = Baseline - ((int64_t(g.YOffset) + 32) >> 6);
        BlendGlyph(FTarget, C, gx + G.Left, gy - G.Top, G, Color);
      }
      pen += g.XAdvance;
    }
  });
}

namespace {

// Copies W x H pixels from (SX, SY) of Src to (DX, DY) of Dst, clipped to
// both bitmaps and to DstClip (already inside Dst).
void CopyArea(TBitmap& Dst, const TRect& DstClip, int64_t DX, int64_t DY, const TBitmap& Src,
              int64_t SX, int64_t SY, int64_t W, int64_t H) {
  if (W <= 0 || H <= 0 || Src.Empty()) return;
  auto ClipAxis = [&W, &H](int64_t& S, int64_t& D, int64_t SLo, int64_t SHi, int64_t DLo,
                           int64_t DHi, bool Horizontal) {
    int64_t& Len = Horizontal ? W : H;
    int64_t Cut = std::max(SLo - S, DLo - D);
    if (Cut > 0) {
      S += Cut;
      D += Cut;
      Len -= Cut;
    }
    Len = std::min({Len, SHi - S, DHi - D});
  };
  ClipAxis(SX, DX, 0, Src.Width(), DstClip.Left, DstClip.Right, true);
  ClipAxis(SY, DY, 0, Src.Height(), DstClip.Top, DstClip.Bottom, false);
  if (W <= 0 || H <= 0) return;

  const size_t Bytes = size_t(W) * sizeof(uint32_t);
  // Within one bitmap the areas may overlap: copy rows in the order that
  // reads each row before it is overwritten.
  const bool BottomUp = &Dst == &Src && DY > SY;
  for (int64_t I = 0; I < H; ++I) {
    const int64_t Row = BottomUp ? H - 1 - I : I;
    std::memmove(Dst.ScanLine(int32_t(DY + Row)) + DX, Src.ScanLine(int32_t(SY + Row)) + SX, Bytes);
  }
}

}  // namespace

void TCanvas::CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) {
  const int64_t W =
      std::min(int64_t(Dest.Right) - Dest.Left, int64_t(SourceRect.Right) - SourceRect.Left);
  const int64_t H =
      std::min(int64_t(Dest.Bottom) - Dest.Top, int64_t(SourceRect.Bottom) - SourceRect.Top);
  const TRect C = ClipRect();
  if (C.IsEmpty()) return;
  CopyArea(FTarget, C, Dest.Left, Dest.Top, Source.Bitmap(), SourceRect.Left, SourceRect.Top, W, H);
}

void TCanvas::Draw(int32_t X, int32_t Y, TBitmap& Source) {
  const TRect C = ClipRect();
  if (C.IsEmpty()) return;
  CopyArea(FTarget, C, X, Y, Source, 0, 0, Source.Width(), Source.Height());
}
