#include "text/OneLineText.h"

#include <array>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx/Canvas.h"
#include "platform/os/MemoryAdvice.h"
#include "text/Buffers.h"
#include "text/CharTrail.h"
#include "text/Hyphenator.h"

namespace {

constexpr char CR = 13;
constexpr char LF = 10;

inline bool IsBreak(char C) {
  return C == CR || C == LF;
}
inline bool EndsWord(char C) {
  return C == ' ' || C == HyphenMinus;
}

using TSeparatorTable = std::array<uint8_t, 256>;

constexpr TSeparatorTable MakeSeparators(bool KeepLineBreaks) {
  TSeparatorTable t{};
  for (int c = 1; c <= 32; ++c) t[c] = 1;
  if (KeepLineBreaks) t[CR] = t[LF] = 0;
  return t;
}

constexpr TSeparatorTable SeparatorsKeep = MakeSeparators(true);
constexpr TSeparatorTable SeparatorsJoin = MakeSeparators(false);

}  // namespace

namespace {

// Writes the normalised Src to Out and returns the number of bytes written.
// Out may be Src itself or lie before it: a byte is always read before the
// output reaches it, and the output never grows longer than the input.
// Prev tells whether the byte before Src was a separator (set at the start of
// a text, as if a separator stood before it, so that the leading run
// vanishes), and is left telling the same of the last byte.
size_t NormalizeInto(const uint8_t* Src, size_t N, bool KeepLineBreaks, char* Out, uint32_t& Prev) {
  const TSeparatorTable& sep = KeepLineBreaks ? SeparatorsKeep : SeparatorsJoin;
  char* o = Out;
  uint32_t prev = Prev;
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time while no separator follows another: then every
  // byte is kept and separators only become spaces. A block with a run in it
  // goes through the byte loop below.
  const __m128i one = _mm_set1_epi8(1), top = _mm_set1_epi8(31), space = _mm_set1_epi8(' ');
  const __m128i cr = _mm_set1_epi8(CR), lf = _mm_set1_epi8(LF);
  for (; i + 16 <= N; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + i));
    const __m128i low = _mm_sub_epi8(x, one);  // bytes 1..32 become 0..31, NUL 255
    __m128i isSep = _mm_cmpeq_epi8(_mm_min_epu8(low, top), low);
    if (KeepLineBreaks)
      isSep = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf)), isSep);
    const uint32_t mask = uint32_t(_mm_movemask_epi8(isSep));
    if ((mask & ((mask << 1) | prev)) != 0) {
      for (size_t k = i; k < i + 16; ++k) {
        const uint8_t c = Src[k];
        const uint32_t s = sep[c];
        *o = s ? ' ' : char(c);
        o += 1 - (s & prev);
        prev = s;
      }
      continue;
    }
    const __m128i out = _mm_or_si128(_mm_and_si128(isSep, space), _mm_andnot_si128(isSep, x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), out);
    o += 16;
    prev = mask >> 15;
  }
#endif
  // Branch-free: every byte is written (a separator as a space) and the
  // output advances unless the byte is a separator following another one.
  for (; i < N; ++i) {
    const uint8_t c = Src[i];
    const uint32_t s = sep[c];
    *o = s ? ' ' : char(c);
    o += 1 - (s & prev);
    prev = s;
  }
  Prev = prev;
  return size_t(o - Out);
}

size_t NormalizeInto(const uint8_t* Src, size_t N, bool KeepLineBreaks, char* Out) {
  uint32_t prev = 1;
  return NormalizeInto(Src, N, KeepLineBreaks, Out, prev);
}

// The index of the first CR or LF in P[I, N), or N.
inline size_t FindBreak(const uint8_t* P, size_t I, size_t N) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(CR), lf = _mm_set1_epi8(LF);
  for (; I + 16 <= N; I += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + I));
    const uint32_t mask =
        uint32_t(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf))));
    if (mask != 0) return I + size_t(__builtin_ctz(mask));
  }
#endif
  for (; I < N; ++I)
    if (P[I] == CR || P[I] == LF) return I;
  return N;
}

// One line of a text: [Begin, End) without its line end, and its content
// [First, Last) from the first to behind the last non-separator byte
// (First == Last for a blank line).
struct TLineSpan {
  size_t Begin, End, First, Last;
  bool Blank() const { return First == Last; }
  size_t Length() const { return Last - First; }
};

// Calls Visit(line) for every line of P[0, N) in order. A line ends at CR LF,
// LF or CR; a text that ends with a line end has no empty line after it.
template <typename TVisit>
void ForEachLine(const uint8_t* P, size_t N, TVisit&& Visit) {
  size_t i = 0;
  while (i < N) {
    const size_t end = FindBreak(P, i, N);
    TLineSpan line{i, end, i, end};
    while (line.First < end && SeparatorsJoin[P[line.First]]) ++line.First;
    while (line.Last > line.First && SeparatorsJoin[P[line.Last - 1]]) --line.Last;
    Visit(line);
    i = end;
    if (i < N) i += (P[i] == CR && i + 1 < N && P[i + 1] == LF) ? 2 : 1;
  }
}

// Lengths of wrapped lines that count as a fixed width.
constexpr size_t MinWrapWidth = 40;
constexpr size_t MaxWrapWidth = 100;

}  // namespace

bool LooksHardWrapped(const std::string& Text) {
  const auto* p = reinterpret_cast<const uint8_t*>(Text.data());
  uint64_t nonBlank = 0, wrapped = 0, wrappedInWidth = 0, paragraphBreaks = 0;
  bool hadText = false, blankSince = false;
  size_t lastLength = 0;
  ForEachLine(p, Text.size(), [&](const TLineSpan& Line) {
    if (Line.Blank()) {
      blankSince = hadText;
      return;
    }
    if (hadText && blankSince) ++paragraphBreaks;
    if (hadText && !blankSince) {
      // The line before this one was wrapped onto it.
      ++wrapped;
      if (lastLength >= MinWrapWidth && lastLength <= MaxWrapWidth) ++wrappedInWidth;
    }
    ++nonBlank;
    hadText = true;
    blankSince = false;
    lastLength = Line.Length();
  });
  return paragraphBreaks >= 1 && wrapped >= 1 && 3 * wrapped >= nonBlank &&
         4 * wrappedInWidth >= 3 * wrapped;
}

void NormalizeTextInPlace(std::string& Text, bool JoinLines) {
  auto* p = reinterpret_cast<uint8_t*>(Text.data());
  char* out = Text.data();
  if (!JoinLines || !LooksHardWrapped(Text)) {
    Text.resize(NormalizeInto(p, Text.size(), true, out));
    return;
  }
  // Line by line: each line end (one or two bytes) gives at most one byte and
  // each line no more than its own length, so the output stays behind the
  // input.
  char* o = out;
  uint32_t prev = 1;
  bool hadText = false, blankSince = false;
  ForEachLine(p, Text.size(), [&](const TLineSpan& Line) {
    if (Line.Blank()) {
      blankSince = hadText;
      return;
    }
    if (hadText) {
      if (blankSince) {
        *o++ = LF;  // the paragraph end, a text byte
        prev = 0;
      } else if (prev == 0) {
        *o++ = ' ';  // a wrapped line end reads as a separator
        prev = 1;
      }
    }
    o += NormalizeInto(p + Line.Begin, Line.End - Line.Begin, true, o, prev);
    hadText = true;
    blankSince = false;
  });
  Text.resize(size_t(o - out));
}

void NormalizeText(const std::string& Source, bool KeepLineBreaks, std::string& Dest) {
  const auto* src = reinterpret_cast<const uint8_t*>(Source.data());
  if (&Dest == &Source) {
    Dest.resize(NormalizeInto(src, Source.size(), KeepLineBreaks, Dest.data()));
    return;
  }
  // Dest's own block is reused when it is large enough: a fresh block of a
  // whole book costs more in page faults than the pass itself.
  Dest.clear();
  Dest.resize(Source.size());
  Dest.resize(NormalizeInto(src, Source.size(), KeepLineBreaks, Dest.data()));
}

namespace {

// The line keeps the block its text was read into, which decoding and
// normalising leave longer than the line. The whole pages past the line's end
// are given back to the system (they read as zeros if ever touched again), so
// that a line at rest costs its own length, not the file's.
void ReleaseSpareCapacity(std::string& S) {
  constexpr size_t MinSpare = size_t(1) << 20;
  if (S.capacity() - S.size() < MinSpare) return;
  // Past the line's end and its terminating NUL.
  ReleasePages(S.data() + S.size() + 1, S.capacity() - S.size() - 1);
}

}  // namespace

void TOneLineText::SetText(std::string Raw, bool JoinLines) {
  NormalizeTextInPlace(Raw, JoinLines);
  ReleaseSpareCapacity(Raw);
  FLine = std::move(Raw);
}

char TOneLineText::GetChar(int32_t Pos, TCharKind& Kind) const {
  if (!InRange(Pos)) {
    Kind = Pos == 1 ? ckTextStart : ckNormal;
    return ' ';
  }
  char c = FLine[size_t(Pos) - 1];
  if (Pos == 1)
    Kind = ckTextStart;
  else if (IsBreak(c))
    Kind = IsBreak(FLine[size_t(Pos) - 2]) ? ckMoreBreak : ckLineBreak;
  else
    Kind = ckNormal;
  return IsBreak(c) ? ' ' : c;
}

char TOneLineText::CharAt(int32_t Pos) const {
  if (!InRange(Pos)) return ' ';
  char c = FLine[size_t(Pos) - 1];
  return IsBreak(c) ? ' ' : c;
}

int32_t TOneLineText::CharWidth(TCanvas& Canvas, int32_t Pos) const {
  TCharKind kind;
  char c = GetChar(Pos, kind);
  if (kind == ckLineBreak || kind == ckMoreBreak) return 4 * Canvas.TextWidth(" ");
  return Canvas.TextWidth(std::string(1, c));
}

void TOneLineText::MeasureWord(TCanvas& Canvas, int32_t Pos, int32_t StartX, int32_t MaxWidth,
                               bool& Fits, int32_t& Length) const {
  Length = 0;
  Fits = false;
  if (!InRange(Pos)) return;
  bool overflow = false;
  int64_t sum = 0;
  int32_t p = Pos;
  for (;;) {
    char c = CharAt(p);
    // Past the first overflow the word can only be counted: its width no
    // longer matters.
    if (!overflow) {
      sum += CharWidth(Canvas, p);
      overflow = int64_t(StartX) + sum > MaxWidth;
    }
    ++Length;
    ++p;
    if (EndsWord(c) || !InRange(p) || Length >= MaxWordLength) break;
  }
  Fits = !overflow;
}

bool TOneLineText::HyphenateToFit(TCanvas& Canvas, TAbstractHyphenator& Hyphens, char HyphenChar,
                                  int32_t Pos, int32_t StartX, int32_t MaxWidth,
                                  THyphenResBuffer& Pieces) const {
  Pieces.Clear();
  std::string word;
  int64_t sum = 0;
  for (int32_t p = Pos;
       InRange(p) && !EndsWord(CharAt(p)) && int32_t(word.size()) < MaxWordLength;) {
    char c = CharAt(p);
    int32_t w = CharWidth(Canvas, p);
    word += c;
    sum += w;
    ++p;
    Pieces.AddPiece(c, w, p);
  }
  if (word.empty()) return false;

  TLongBuffer points;
  Hyphens.Hyphenate(word, points, 2, 2);
  if (points.Count() == 0) return false;

  const int64_t h = Canvas.TextWidth(std::string(1, HyphenChar));
  const int32_t len = int32_t(word.size());
  // Points are tried right to left; "e" is the last character still counted
  // in sum, so that at point p the sum is the width of characters 1..p-1.
  // A point outside 2..e (out of range, repeated or out of order) is
  // skipped: it would leave an empty first part or address no piece.
  int32_t e = len;
  for (int32_t k = points.Count() - 1; k >= 0; --k) {
    const int32_t p = points.Item(k);
    if (p < 2 || p > e) continue;
    for (int32_t i = p; i <= e; ++i) sum -= Pieces.Item(i - 1).Width;
    e = p - 1;
    if (int64_t(StartX) + sum + h <= MaxWidth) {
      Pieces.DeleteItems(p - 1, Pieces.Count() - p + 1);
      Pieces.AddPiece(HyphenChar, int32_t(h), Pieces.Item(Pieces.High()).NextPos);
      return true;
    }
  }
  return false;
}
