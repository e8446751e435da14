#include "text/WordLayout.h"

#include <algorithm>
#include <string_view>

#include "platform/encoding/Bidi.h"
#include "platform/encoding/CharInfo.h"
#include "platform/encoding/ComplexText.h"
#include "platform/encoding/Letters.h"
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

// Shaped runs kept: the word being placed, its parts when it is hyphenated,
// and a few drawn just before.
constexpr size_t ShapedKept = 8;

}  // namespace

void THyphenResBuffer::AddPiece(char Ch, int32_t Width, int32_t NextPos, int32_t Length,
                                TStripPart Strip) {
  AppendItem();
  Item(High()) = {Ch, Width, NextPos, Length, Strip};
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

bool TWordLayout::CellNeedsShaping(int32_t Pos, int32_t Length) const {
  if (Length > 1) return true;  // a base with its marks
  const char32_t c = FText->CodePointAt(Pos);
  if (CharNeedsShaping(c)) return true;
  // A selector or joiner after a symbol asks for its emoji picture or joins
  // it into a sequence; after a letter of a simple script it changes
  // nothing, and the letter keeps its width. A character alone takes the
  // bytes of its own encoding: more bytes are ignorables kept with it.
  if (IsLetterOrMark(c)) return false;
  const std::string_view bytes = FText->WideLine().Utf8Range(Pos, 1);
  const size_t own = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  return bytes.size() > own && NeedsShaping(DecodeUtf8(bytes));
}

const TWordLayout::TShapedWord& TWordLayout::Shape(TCanvas& Canvas, int32_t Pos, int32_t Length) {
  for (auto it = FShaped.begin(); it != FShaped.end(); ++it)
    if (it->Pos == Pos && it->Length == Length && it->Font == Canvas.Font) return *it;
  if (FShaped.size() >= ShapedKept) FShaped.pop_front();
  TShapedWord& word = FShaped.emplace_back();
  word.Pos = Pos;
  word.Length = Length;
  word.Font = Canvas.Font;

  const TWideLine& line = FText->WideLine();
  const std::string_view text = line.Utf8Range(Pos, Length);
  const size_t base = line.ByteOffset(Pos);
  // The run alone, without the text around it: a run is a word, or the
  // part of one that needs shaping, or one part of a hyphenated word,
  // which takes the forms of a word's end or start as written.
  word.Run = Canvas.ShapeText(text, 0, uint32_t(text.size()), DetectDirection(text));
  int32_t covered = 0;
  for (const TShapedCluster& c : word.Run.Clusters()) {
    const int32_t first = line.PositionAt(base + c.Start);
    // A cluster that ends inside its first position (an ignorable the
    // shaper set apart follows) still covers that position.
    const int32_t end = std::max(first + 1, std::min(line.PositionAt(base + c.End), Pos + Length));
    if (first < Pos + covered) {
      // A cluster within the position before it (an ignorable the shaper
      // set apart): its columns join that cell's.
      if (word.Cells.empty()) continue;
      TCellExtent& last = word.Cells.back();
      const int32_t left = std::min(last.Strip.Left, c.Left);
      last.Width = std::max(last.Strip.Left + last.Width, c.Right) - left;
      last.Strip.Left = left;
      if (end > Pos + covered) {
        last.Length += end - (Pos + covered);
        covered = end - Pos;
      }
      continue;
    }
    if (first != Pos + covered || end <= first) {
      word.Cells.clear();
      break;
    }
    word.Cells.push_back({end - first, c.Width(), {Pos, Length, c.Left}});
    covered = end - Pos;
  }
  if (covered != Length) word.Cells.clear();
  return word;
}

const TShapedRun* TWordLayout::StripRun(TCanvas& Canvas, int32_t WordPos, int32_t WordLength) {
  if (!FText->Wide() || WordLength <= 0 || !FText->InRange(WordPos) ||
      !FText->InRange(WordPos + WordLength - 1))
    return nullptr;
  const TShapedWord& word = Shape(Canvas, WordPos, WordLength);
  return word.Cells.empty() ? nullptr : &word.Run;
}

std::vector<TCellExtent> TWordLayout::WordCells(TCanvas& Canvas, int32_t Pos, int32_t Length) {
  std::vector<TCellExtent> cells;
  const int32_t end = Pos + Length;
  if (!FText->Wide()) {
    for (int32_t p = Pos; p < end; ++p) cells.push_back(Cell(Canvas, p));
    return cells;
  }
  // The stretch from the first to the last cell that needs shaping; only
  // the cells outside it are measured one by one.
  int32_t shapedFrom = end, shapedTo = end;
  for (int32_t p = Pos; p < end;) {
    const int32_t n = std::min(CellLength(p), end - p);
    if (FText->InRange(p) && CellNeedsShaping(p, n)) {
      if (shapedFrom == end) shapedFrom = p;
      shapedTo = p + n;
    }
    p += n;
  }
  const TShapedWord* word =
      shapedFrom < end ? &Shape(Canvas, shapedFrom, shapedTo - shapedFrom) : nullptr;
  if (word != nullptr && word->Cells.empty()) word = nullptr;
  for (int32_t p = Pos; p < end;) {
    if (word != nullptr && p == shapedFrom) {
      cells.insert(cells.end(), word->Cells.begin(), word->Cells.end());
      p = shapedTo;
      continue;
    }
    TCellExtent cell = Cell(Canvas, p);
    cell.Length = std::min(cell.Length, end - p);
    cells.push_back(cell);
    p += cell.Length;
  }
  return cells;
}

int32_t TWordLayout::WideWordLength(int32_t Pos) {
  int32_t length = 0;
  for (int32_t p = Pos;;) {
    const char32_t c = FText->CodePointAt(p);
    const int32_t n = CellLength(p);
    length += n;
    p += n;
    if (EndsWord(c) || !FText->InRange(p) || length >= TOneLineText::MaxWordLength) break;
    if (ScriptBreakBefore(p)) break;
  }
  return length;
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
  if (FText->Wide()) {
    Length = WideWordLength(Pos);
    int64_t sum = 0;
    for (const TCellExtent& cell : WordCells(Canvas, Pos, Length)) sum += cell.Width;
    Fits = int64_t(StartX) + sum <= MaxWidth;
    return;
  }
  bool overflow = false;
  int64_t sum = 0;
  for (int32_t p = Pos;;) {
    const char32_t c = FText->CodePointAt(p);
    // Past the first overflow the word can only be counted: its width no
    // longer matters.
    if (!overflow) {
      sum += Cell(Canvas, p).Width;
      overflow = int64_t(StartX) + sum > MaxWidth;
    }
    ++Length;
    ++p;
    if (EndsWord(c) || !FText->InRange(p) || Length >= TOneLineText::MaxWordLength) break;
  }
  Fits = !overflow;
}

std::string TWordLayout::HyphenationWord(int32_t Pos, int32_t Length, bool Utf8) const {
  std::string word;
  if (FText->Wide() && Utf8) {
    // One character a position: the ignorables, which take none, are left
    // out, so that the set's points count positions.
    std::u32string chars;
    for (int32_t p = Pos; p < Pos + Length; ++p) chars += FText->CodePointAt(p);
    return EncodeUtf8(chars);
  }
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
    const int32_t n = CellLength(p);
    p += n;
    len += n;
    if (ScriptBreakBefore(p)) break;
  }
  if (len == 0) return false;
  // The pieces of the Length positions from Pos, laid out as one word.
  auto addPieces = [&](int32_t Length) {
    bool shaped = false;
    int32_t p = Pos;
    for (const TCellExtent& cell : WordCells(Canvas, Pos, Length)) {
      p += cell.Length;
      Pieces.AddPiece(FText->CharAt(p - cell.Length), cell.Width, p, cell.Length, cell.Strip);
      shaped = shaped || cell.Strip.WordLength > 0;
    }
    return shaped;
  };
  const bool shaped = addPieces(len);

  TLongBuffer points;
  Hyphens.Hyphenate(HyphenationWord(Pos, len, Hyphens.TakesUtf8()), points, 2, 2);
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
    if (!shaped) {
      if (int64_t(StartX) + before[size_t(piece)] + h > MaxWidth) continue;
      Pieces.DeleteItems(piece, Pieces.Count() - piece);
      Pieces.AddPiece(HyphenChar, int32_t(h), Pieces.Last().NextPos, 0);
      return true;
    }
    // A shaped first part looks different on its own (the forms of a
    // word's end, a half form becoming whole), and so measures differently.
    int64_t width = 0;
    for (const TCellExtent& cell : WordCells(Canvas, Pos, p - 1)) width += cell.Width;
    if (int64_t(StartX) + width + h > MaxWidth) continue;
    Pieces.Clear();
    addPieces(p - 1);
    Pieces.AddPiece(HyphenChar, int32_t(h), Pieces.Last().NextPos, 0);
    return true;
  }
  return false;
}
