#include "platform/encoding/Bidi.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cassert>
#include <limits>
#include <memory>

#include "platform/encoding/CharInfo.h"
#include "platform/encoding/Nls.h"

namespace {

// Counts strong characters until the sample is full.
class TStrongCount {
 public:
  // False once enough strong characters have been seen.
  bool Add(UChar32 Ch) {
    switch (u_charDirection(Ch)) {
      case U_LEFT_TO_RIGHT:
        ++FLeft;
        break;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        ++FRight;
        break;
      default:
        return true;
    }
    return FLeft + FRight < DirectionSampleSize;
  }
  TTextDirection Direction() const { return FRight > FLeft ? tdRightToLeft : tdLeftToRight; }

 private:
  int32_t FLeft = 0;
  int32_t FRight = 0;
};

bool IsNonSpacingMark(char32_t Ch) {
  return u_charDirection(UChar32(Ch)) == U_DIR_NON_SPACING_MARK;
}

struct TBidiClose {
  void operator()(UBiDi* Bidi) const { ubidi_close(Bidi); }
};
using TBidiPtr = std::unique_ptr<UBiDi, TBidiClose>;

// A line in UTF-16 for ICU, with the code point each UTF-16 unit belongs to.
struct TUtf16Line {
  std::u16string Units;
  std::vector<int32_t> CodePointOf;  // one per unit, and one past the end
};

TUtf16Line ToUtf16(std::u32string_view Line) {
  TUtf16Line out;
  out.Units.reserve(Line.size());
  out.CodePointOf.reserve(Line.size() + 1);
  for (size_t k = 0; k < Line.size(); ++k) {
    char32_t ch = Line[k];
    // Surrogates and values past Unicode cannot be written in UTF-16; they
    // take the place of a replacement character, so indexes stay one to one.
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
    if (ch > 0xFFFF) {
      out.Units += char16_t(U16_LEAD(ch));
      out.Units += char16_t(U16_TRAIL(ch));
      out.CodePointOf.push_back(int32_t(k));
    } else {
      out.Units += char16_t(ch);
    }
    out.CodePointOf.push_back(int32_t(k));
  }
  out.CodePointOf.push_back(int32_t(Line.size()));
  return out;
}

// The paragraph's levels worked out by ICU; nullptr when ICU refuses the
// text (it never does for a line ICU can index).
TBidiPtr ResolveParagraph(const std::u16string& Units, UBiDiLevel Level) {
  if (Units.size() > size_t(std::numeric_limits<int32_t>::max())) return nullptr;
  UErrorCode err = U_ZERO_ERROR;
  TBidiPtr bidi(ubidi_open());
  if (!bidi) return nullptr;
  ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(Units.data()), int32_t(Units.size()),
                Level, nullptr, &err);
  if (U_FAILURE(err)) return nullptr;
  return bidi;
}

}  // namespace

TTextDirection DetectDirection(std::string_view Utf8) {
  TStrongCount count;
  const auto* p = reinterpret_cast<const uint8_t*>(Utf8.data());
  const size_t n = Utf8.size();
  // U8_NEXT indexes with int32_t: a text past 2 GiB is walked in pieces cut
  // before a lead byte.
  size_t base = 0;
  while (base < n) {
    size_t end = std::min(n, base + (size_t(1) << 30));
    while (end < n && U8_IS_TRAIL(p[end])) ++end;
    const int32_t len = int32_t(end - base);
    for (int32_t i = 0; i < len;) {
      UChar32 ch;
      U8_NEXT(p + base, i, len, ch);
      if (ch >= 0 && !count.Add(ch)) return count.Direction();
    }
    base = end;
  }
  return count.Direction();
}

TTextDirection DetectDirection(std::u32string_view Text) {
  TStrongCount count;
  for (char32_t ch : Text)
    if (!count.Add(UChar32(ch))) break;
  return count.Direction();
}

TTextDirection DetectDirection(std::string_view Text, uint32_t CodePage) {
  if (CodePage == 65001) return DetectDirection(Text);
  char32_t table[256];
  for (int b = 0; b < 256; ++b) table[b] = ByteToUnicode(CodePage, uint8_t(b));
  TStrongCount count;
  for (char c : Text)
    if (!count.Add(UChar32(table[uint8_t(c)]))) break;
  return count.Direction();
}

std::vector<TBidiRun> VisualRuns(std::u32string_view Line, TTextDirection Base) {
  std::vector<TBidiRun> runs;
  if (Line.empty()) return runs;
  const TUtf16Line line = ToUtf16(Line);
  TBidiPtr bidi = ResolveParagraph(line.Units, Base == tdRightToLeft ? 1 : 0);
  if (!bidi) {
    runs.push_back({0, int32_t(Line.size()), Base});
    return runs;
  }
  UErrorCode err = U_ZERO_ERROR;
  const int32_t count = ubidi_countRuns(bidi.get(), &err);
  if (U_FAILURE(err)) {
    runs.push_back({0, int32_t(Line.size()), Base});
    return runs;
  }
  runs.reserve(size_t(count));
  for (int32_t r = 0; r < count; ++r) {
    int32_t start = 0, length = 0;
    const UBiDiDirection dir = ubidi_getVisualRun(bidi.get(), r, &start, &length);
    // A run never starts or ends inside a surrogate pair: both units of a
    // character have its level.
    const int32_t first = line.CodePointOf[size_t(start)];
    const int32_t last = line.CodePointOf[size_t(start + length)];
    runs.push_back({first, last - first, dir == UBIDI_RTL ? tdRightToLeft : tdLeftToRight});
  }
  return runs;
}

std::vector<TBidiRun> EmbeddedRuns(std::u32string_view Line, TTextDirection Base) {
  std::vector<TBidiRun> runs;
  if (Line.empty()) return runs;
  const TUtf16Line line = ToUtf16(Line);
  const UBiDiLevel paragraph = Base == tdRightToLeft ? 1 : 0;
  TBidiPtr bidi = ResolveParagraph(line.Units, paragraph);
  if (!bidi) return runs;
  UErrorCode err = U_ZERO_ERROR;
  // A paragraph all in one direction has no levels to walk.
  const UBiDiDirection whole = ubidi_getDirection(bidi.get());
  if (whole == (Base == tdRightToLeft ? UBIDI_RTL : UBIDI_LTR)) return runs;
  const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &err);
  if (U_FAILURE(err) || levels == nullptr) return runs;
  const TTextDirection other = Base == tdRightToLeft ? tdLeftToRight : tdRightToLeft;
  const size_t n = line.Units.size();
  for (size_t k = 0; k < n;) {
    if (levels[k] <= paragraph) {
      ++k;
      continue;
    }
    const size_t start = k;
    while (k < n && levels[k] > paragraph) ++k;
    const int32_t first = line.CodePointOf[start];
    const int32_t last = line.CodePointOf[k];
    runs.push_back({first, last - first, other});
  }
  return runs;
}

std::vector<int32_t> VisualOrder(std::u32string_view Line, TTextDirection Base) {
  std::vector<int32_t> order;
  order.reserve(Line.size());
  for (const TBidiRun& run : VisualRuns(Line, Base)) {
    if (run.Direction == tdLeftToRight) {
      for (int32_t k = 0; k < run.Count; ++k) order.push_back(run.Start + k);
      continue;
    }
    // Right to left by clusters: each base goes with the marks after it.
    int32_t end = run.Start + run.Count;
    while (end > run.Start) {
      int32_t base = end - 1;
      while (base > run.Start && IsNonSpacingMark(Line[size_t(base)])) --base;
      for (int32_t k = base; k < end; ++k) order.push_back(k);
      end = base;
    }
  }
  assert(order.size() == Line.size() && "the runs cover the line once");
  return order;
}

std::string VisualTitle(std::string_view Utf8) {
  const std::u32string text = DecodeUtf8(Utf8);
  const bool anyRightToLeft = std::any_of(text.begin(), text.end(), [](char32_t ch) {
    switch (u_charDirection(UChar32(ch))) {
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
      case U_ARABIC_NUMBER:
      case U_RIGHT_TO_LEFT_EMBEDDING:
      case U_RIGHT_TO_LEFT_OVERRIDE:
      case U_RIGHT_TO_LEFT_ISOLATE:
        return true;
      default:
        return false;
    }
  });
  if (!anyRightToLeft) return std::string(Utf8);

  const TUtf16Line line = ToUtf16(text);
  TBidiPtr bidi = ResolveParagraph(line.Units, UBIDI_DEFAULT_LTR);
  if (!bidi) return std::string(Utf8);
  // Mirroring and dropping controls change no length by more than the text's
  // own: the output is at most as long as the input.
  std::u16string visual(line.Units.size(), u'\0');
  UErrorCode err = U_ZERO_ERROR;
  const int32_t len = ubidi_writeReordered(
      bidi.get(), reinterpret_cast<UChar*>(visual.data()), int32_t(visual.size()),
      UBIDI_DO_MIRRORING | UBIDI_REMOVE_BIDI_CONTROLS | UBIDI_KEEP_BASE_COMBINING, &err);
  if (U_FAILURE(err)) return std::string(Utf8);
  visual.resize(size_t(len));

  std::string out;
  out.reserve(Utf8.size());
  for (size_t k = 0; k < visual.size(); ++k) {
    uint32_t ch = visual[k];
    if (U16_IS_LEAD(ch) && k + 1 < visual.size() && U16_IS_TRAIL(visual[k + 1]))
      ch = U16_GET_SUPPLEMENTARY(ch, visual[++k]);
    char buf[4];
    int32_t n = 0;
    UBool bad = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buf), n, 4, ch, bad);
    if (!bad) out.append(buf, size_t(n));
  }
  return out;
}
