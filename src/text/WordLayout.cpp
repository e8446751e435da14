#include "text/WordLayout.h"

#include <algorithm>
#include <string_view>

#include "platform/encoding/CharInfo.h"
#include "platform/encoding/LineBreaks.h"
#include "platform/encoding/Nls.h"
#include "platform/gfx/Canvas.h"
#include "text/Hyphenator.h"
#include "text/WideLine.h"

namespace {

inline bool EndsWord(char32_t C) {
  return C == U' ' || C == char32_t(HyphenMinus);
}

// No script written without spaces has a character below Thai.
inline bool Spaceless(char32_t C) {
  return C >= 0x0E00 && IsSpacelessScriptChar(C);
}

// How far around a position the break rules look: the rules decide a break
// from a few characters on either side, and a window this wide serves the
// words of a few lines at once.
constexpr int32_t BreakContext = 16;
constexpr int32_t BreakWindow = 256;

}  // namespace

void THyphenResBuffer::AddPiece(char Ch, int32_t Width, int32_t NextPos, int32_t Length) {
  AppendItem();
  Item(High()) = {Ch, Width, NextPos, Length};
}

TWordLayout::TWordLayout(const TOneLineText& Text) : FText(&Text) {}

TWordLayout::~TWordLayout() = default;

int32_t TWordLayout::CellLength(int32_t Pos) const {
  if (!FText->Wide() || !FText->InRange(Pos)) return 1;
  TCharKind kind;
  FText->GetChar(Pos, kind);
  if (kind == ckLineBreak || kind == ckMoreBreak) return 1;
  int32_t n = 1;
  while (n < TOneLineText::MaxWordLength && FText->InRange(Pos + n) &&
         IsCombiningMark(FText->CodePointAt(Pos + n)))
    ++n;
  return n;
}

std::u32string TWordLayout::CellChars(int32_t Pos, int32_t Length) const {
  if (!FText->Wide()) return std::u32string(1, FText->CodePointAt(Pos));
  return DecodeUtf8(FText->WideLine().Utf8Range(Pos, Length));
}

TCellExtent TWordLayout::Cell(TCanvas& Canvas, int32_t Pos) {
  TCharKind kind;
  const char c = FText->GetChar(Pos, kind);
  if (kind == ckLineBreak || kind == ckMoreBreak) return {1, 4 * Canvas.TextWidth(" ")};
  if (!FText->Wide() || !FText->InRange(Pos)) return {1, Canvas.TextWidth(std::string(1, c))};
  const int32_t length = CellLength(Pos);
  return {length, Canvas.TextWidthW(CellChars(Pos, length))};
}

bool TWordLayout::ScriptBreakBefore(int32_t Pos) {
  if (!FText->Wide() || Pos <= 1 || !FText->InRange(Pos)) return false;
  if (!Spaceless(FText->CodePointAt(Pos - 1)) && !Spaceless(FText->CodePointAt(Pos))) return false;
  if (Pos < FBreaksFrom || Pos >= FBreaksTo) {
    if (FBreaker == nullptr) FBreaker = std::make_unique<TLineBreaker>();
    const TWideLine& line = FText->WideLine();
    const int32_t first = std::max(1, Pos - BreakContext);
    const int32_t end = std::min(line.Length() + 1, Pos + BreakWindow);
    const size_t base = line.ByteOffset(first);
    const std::string_view text = line.Utf8Range(first, end - first);
    FBreaks.clear();
    for (uint32_t offset : FBreaker->Breaks(text))
      FBreaks.push_back(line.PositionAt(base + offset));
    FBreaksFrom = Pos;
    // The last positions of the window lack the context that follows them,
    // unless the text ends there.
    FBreaksTo = end > line.Length() ? end : std::max(Pos + 1, end - BreakContext);
  }
  return std::binary_search(FBreaks.begin(), FBreaks.end(), Pos);
}

void TWordLayout::MeasureWord(TCanvas& Canvas, int32_t Pos, int32_t StartX, int32_t MaxWidth,
                              bool& Fits, int32_t& Length) {
  Length = 0;
  Fits = false;
  if (!FText->InRange(Pos)) return;
  bool overflow = false;
  int64_t sum = 0;
  int32_t p = Pos;
  const bool wide = FText->Wide();
  for (;;) {
    const char32_t c = FText->CodePointAt(p);
    int32_t length = 1;
    // Past the first overflow the word can only be counted: its width no
    // longer matters.
    if (!overflow) {
      const TCellExtent cell = Cell(Canvas, p);
      length = cell.Length;
      sum += cell.Width;
      overflow = int64_t(StartX) + sum > MaxWidth;
    } else if (wide) {
      length = CellLength(p);
    }
    Length += length;
    p += length;
    if (EndsWord(c) || !FText->InRange(p) || Length >= TOneLineText::MaxWordLength) break;
    if (wide && ScriptBreakBefore(p)) break;
  }
  Fits = !overflow;
}

std::string TWordLayout::HyphenationWord(int32_t Pos, int32_t Length) const {
  std::string word;
  if (FText->Wide()) {
    // As an 8-bit line in the text's code page would hold the word: each
    // character its own byte or its best fit, the ignorables dropped.
    word = Utf8ToCodePage(std::string(FText->WideLine().Utf8Range(Pos, Length)), FText->CodePage());
    if (int32_t(word.size()) == Length) return word;
    word.clear();
  }
  for (int32_t p = Pos; p < Pos + Length; ++p) word += FText->CharAt(p);
  return word;
}

bool TWordLayout::HyphenateToFit(TCanvas& Canvas, TAbstractHyphenator& Hyphens, char HyphenChar,
                                 int32_t Pos, int32_t StartX, int32_t MaxWidth,
                                 THyphenResBuffer& Pieces) {
  Pieces.Clear();
  int32_t len = 0;
  for (int32_t p = Pos; FText->InRange(p) && !EndsWord(FText->CodePointAt(p)) &&
                        len < TOneLineText::MaxWordLength;) {
    const TCellExtent cell = Cell(Canvas, p);
    const char c = FText->CharAt(p);
    p += cell.Length;
    len += cell.Length;
    Pieces.AddPiece(c, cell.Width, p, cell.Length);
    if (ScriptBreakBefore(p)) break;
  }
  if (len == 0) return false;

  TLongBuffer points;
  Hyphens.Hyphenate(HyphenationWord(Pos, len), points, 2, 2);
  if (points.Count() == 0) return false;

  const int64_t h = Canvas.TextWidth(std::string(1, HyphenChar));
  // The widths before each piece, and the piece each character of the word
  // starts (-1 inside a piece).
  std::vector<int64_t> before(size_t(Pieces.Count()) + 1, 0);
  std::vector<int32_t> pieceAt(size_t(len) + 2, -1);
  for (int32_t i = 0, at = 1; i < Pieces.Count(); at += Pieces.Item(i).Length, ++i) {
    before[size_t(i) + 1] = before[size_t(i)] + Pieces.Item(i).Width;
    pieceAt[size_t(at)] = i;
  }
  // Points are tried right to left. A point outside 2..e (out of range,
  // repeated or out of order) is skipped: it would leave an empty first
  // part or address no piece; so is one inside a cell.
  int32_t e = len;
  for (int32_t k = points.Count() - 1; k >= 0; --k) {
    const int32_t p = points.Item(k);
    if (p < 2 || p > e) continue;
    e = p - 1;
    const int32_t piece = pieceAt[size_t(p)];
    if (piece < 1) continue;
    if (int64_t(StartX) + before[size_t(piece)] + h <= MaxWidth) {
      Pieces.DeleteItems(piece, Pieces.Count() - piece);
      Pieces.AddPiece(HyphenChar, int32_t(h), Pieces.Last().NextPos, 0);
      return true;
    }
  }
  return false;
}
