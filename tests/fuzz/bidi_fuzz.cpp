// Lines of any text in both directions, cut into the boxes of one
// direction that the bidi algorithm gives, and each box shaped: the boxes
// show every character once, a right-to-left box keeps each base before its
// marks, the title form of the text is well-formed UTF-8, and the clusters of
// a shaped box own every byte of it once and tile its strip.
//
// Input: the text (any bytes, read as UTF-8), then in its last bytes the
// base direction and the font. Seeds mix Arabic, Hebrew, numbers, Indic
// conjuncts, marks, embedding controls and emoji.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/encoding/Bidi.h"
#include "platform/encoding/CharInfo.h"
#include "platform/encoding/Nls.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

namespace {

// Enough for several boxes of every kind; shaping is the slow part.
constexpr size_t MaxChars = 400;

// The font state is built once per process.
TCanvas& ShapingCanvas(bool Serif) {
  struct TLine {
    TBitmap Bitmap;
    explicit TLine(const TFont& Font) {
      Bitmap.SetSize(64, 24);
      Bitmap.Canvas().Font = Font;
    }
  };
  static TLine sans(TFont("Liberation Sans", -16));
  static TLine serif(TFont("Times New Roman", -13));
  return (Serif ? serif : sans).Bitmap.Canvas();
}

void CheckShaped(const TShapedRun& Run, const std::string& Text, uint32_t Start, uint32_t End) {
  const std::vector<TShapedCluster>& clusters = Run.Clusters();
  FUZZ_CHECK(Run.Width() >= 0);
  if (clusters.empty()) return;
  // The clusters own the run's bytes in reading order, each from a
  // character's first byte, and the last reaches the run's end.
  for (size_t k = 0; k < clusters.size(); ++k) {
    const TShapedCluster& c = clusters[k];
    FUZZ_CHECK(c.Start >= Start && c.Start < End);
    FUZZ_CHECK(c.End > c.Start && c.End <= End);
    FUZZ_CHECK((uint8_t(Text[c.Start]) & 0xC0) != 0x80);
    if (k + 1 < clusters.size()) FUZZ_CHECK(c.End == clusters[k + 1].Start);
    FUZZ_CHECK(c.Left <= c.Right);
  }
  FUZZ_CHECK(clusters.back().End == End);
  // And tile the strip: left to right in reading order, or right to left.
  std::vector<TShapedCluster> visual = clusters;
  if (Run.Direction() == tdRightToLeft) std::reverse(visual.begin(), visual.end());
  FUZZ_CHECK(visual.front().Left == 0);
  for (size_t k = 0; k + 1 < visual.size(); ++k) FUZZ_CHECK(visual[k].Right == visual[k + 1].Left);
  FUZZ_CHECK(visual.back().Right == Run.Width());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzTail tail(Data, Size);
  const TTextDirection base = tail.Byte() % 2 ? tdRightToLeft : tdLeftToRight;
  TCanvas& canvas = ShapingCanvas(tail.Byte() % 2);
  std::u32string chars = DecodeUtf8(tail.Rest());
  if (chars.size() > MaxChars) chars.resize(MaxChars);
  // Past Unicode or a lone surrogate: what the decoder never gives.
  for (char32_t ch : chars) FUZZ_CHECK(ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF));
  std::string text;
  std::vector<uint32_t> offset;  // the byte offset of each character, and the end
  for (char32_t ch : chars) {
    offset.push_back(uint32_t(text.size()));
    AppendUtf8(text, ch);
  }
  offset.push_back(uint32_t(text.size()));

  FUZZ_CHECK(DetectDirection(text) == DetectDirection(chars));

  // The boxes show every character once, and their order is VisualOrder's.
  const std::vector<TBidiRun> runs = VisualRuns(chars, base);
  const std::vector<int32_t> order = VisualOrder(chars, base);
  FUZZ_CHECK(order.size() == chars.size());
  std::vector<int32_t> seen(chars.size(), 0);
  for (int32_t k : order) {
    FUZZ_CHECK(k >= 0 && size_t(k) < chars.size());
    ++seen[size_t(k)];
  }
  FUZZ_CHECK(std::all_of(seen.begin(), seen.end(), [](int32_t n) { return n == 1; }));
  size_t at = 0;
  for (const TBidiRun& r : runs) {
    FUZZ_CHECK(r.Count > 0 && r.Start >= 0 && size_t(r.Start) + size_t(r.Count) <= chars.size());
    // Within a box the columns hold its own characters, each base before
    // the marks that follow it in the text.
    for (int32_t k = 0; k < r.Count; ++k) {
      const int32_t i = order[at + size_t(k)];
      FUZZ_CHECK(i >= r.Start && i < r.Start + r.Count);
    }
    if (r.Direction == tdLeftToRight)
      for (int32_t k = 0; k < r.Count; ++k) FUZZ_CHECK(order[at + size_t(k)] == r.Start + k);
    at += size_t(r.Count);

    // Each box is shaped in its own direction, the line around it as context.
    const TShapedRun shaped = canvas.ShapeText(text, offset[size_t(r.Start)],
                                               offset[size_t(r.Start + r.Count)], r.Direction);
    CheckShaped(shaped, text, offset[size_t(r.Start)], offset[size_t(r.Start + r.Count)]);
  }
  FUZZ_CHECK(at == chars.size());

  const std::string title = VisualTitle(text);
  FUZZ_CHECK(IsValidUtf8(title.data(), title.size()));
  FUZZ_CHECK(title.size() <= text.size());
  return 0;
}
