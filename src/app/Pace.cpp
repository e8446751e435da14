#include "app/Pace.h"

#include <algorithm>

#include "text/OneLineText.h"
#include "text/WideLine.h"

namespace {

bool IsBreak(char32_t C) {
  return C == U'\r' || C == U'\n';
}

// The marks of an 8-bit line are bytes of the Windows code pages; those of a
// wide line are characters, the ideographic ones among them.
bool IsSentenceMark(char32_t C, bool Wide) {
  if (C == U'.' || C == U'!' || C == U'?') return true;
  if (!Wide) return C == 0x85;  // the ellipsis
  return C == U'\u2026' || C == U'\u3002' || C == U'\uFF01' || C == U'\uFF1F' || C == U'\uFF61';
}

// Ideographic full stops and marks: no space follows them, the next
// sentence starts right after.
bool IsIdeographicMark(char32_t C) {
  return C == U'\u3002' || C == U'\uFF01' || C == U'\uFF1F' || C == U'\uFF61';
}

// Quotes and brackets that close what a sentence ends in: ASCII, and the
// right quotes and guillemet of the Windows code pages (of Unicode, and the
// corner and other brackets of East Asian text, in a wide line).
bool IsClosingMark(char32_t C, bool Wide) {
  switch (C) {
    case U'"':
    case U'\'':
    case U')':
    case U']':
    case 0xBB:  // right guillemet
      return true;
    case 0x92:  // right single quote
    case 0x94:  // right double quote
      return !Wide;
    case U'\u2019':
    case U'\u201D':
    case U'\u203A':
    case U'\u3009':
    case U'\u300B':
    case U'\u300D':
    case U'\u300F':
    case U'\u3011':
    case U'\u3015':
    case U'\uFF09':
      return Wide;
    default:
      return false;
  }
}

// The one rule, over the characters At(0..N-1) of a line.
template <class TAt>
TPauseKind PauseAt(const TAt& At, int64_t N, int32_t Pos, bool Wide) {
  if (Pos < 1 || Pos > N) return pkNone;
  const int64_t i = Pos - 1;
  const char32_t c = At(i);
  if (IsBreak(c)) return i > 0 && IsBreak(At(i - 1)) ? pkNone : pkParagraph;
  // Back over the closing marks to the sentence's own mark.
  int64_t k = i;
  while (k > 0 && IsClosingMark(At(k), Wide)) --k;
  if (!IsSentenceMark(At(k), Wide)) return pkNone;
  // What follows must end the word: a space, a break or the end; after an
  // ideographic mark, anything but another mark that closes the sentence.
  int64_t next = i + 1;
  if (next < N) {
    const char32_t f = At(next);
    if (IsIdeographicMark(At(k)) ? IsClosingMark(f, Wide) || IsSentenceMark(f, Wide)
                                 : f != U' ' && !IsBreak(f))
      return pkNone;
  }
  // A paragraph's end right after it dwells for both.
  while (next < N && At(next) == U' ') ++next;
  if (next < N && IsBreak(At(next))) return pkNone;
  return pkSentence;
}

// The positions of the pauses of the characters At(0..N-1), by kind.
template <class TAt>
void CollectPauses(const TAt& At, int64_t N, bool Wide, std::vector<int32_t>& Sentences,
                   std::vector<int32_t>& Paragraphs) {
  Sentences.clear();
  Paragraphs.clear();
  // Past the last word there is nothing to wait for: the head would only
  // hold back the end of the text.
  int64_t last = N;
  while (last > 0 && At(last - 1) <= U' ') --last;
  for (int64_t i = 0; i + 1 < last; ++i) {
    const char32_t c = At(i);
    // Only a mark or a break can end anything; the rest is passed over.
    if (!IsBreak(c) && !IsSentenceMark(c, Wide) && !IsClosingMark(c, Wide)) continue;
    const auto pos = int32_t(i + 1);
    switch (PauseAt(At, N, pos, Wide)) {
      case pkSentence:
        Sentences.push_back(pos);
        break;
      case pkParagraph:
        Paragraphs.push_back(pos);
        break;
      case pkNone:
        break;
    }
  }
}

}  // namespace

TPauseKind PauseAfter(const std::string& Line, int32_t Pos) {
  return PauseAt([&Line](int64_t i) { return char32_t(uint8_t(Line[size_t(i)])); },
                 int64_t(Line.size()), Pos, false);
}

TPauseKind PauseAfter(const TWideLine& Line, int32_t Pos) {
  return PauseAt([&Line](int64_t i) { return Line.CharAt(int32_t(i + 1)); }, Line.Length(), Pos,
                 true);
}

int32_t DwellTicks(TPauseKind Kind, int64_t SamplePixels, int64_t SampleWords) {
  if (Kind == pkNone || SamplePixels <= 0 || SampleWords <= 0) return 0;
  const int64_t words = Kind == pkParagraph ? ParagraphDwellWords : SentenceDwellWords;
  // Three columns a tick; rounded to the nearest tick.
  const int64_t ticks = (words * SamplePixels + 3 * SampleWords / 2) / (3 * SampleWords);
  return int32_t(std::clamp<int64_t>(ticks, 1, 1 << 20));
}

void TPace::SetEnabled(bool Value, const std::string& Line) {
  FEnabled = Value;
  SetText(Line);
}

void TPace::SetEnabled(bool Value, const TOneLineText& Text) {
  FEnabled = Value;
  SetText(Text);
}

void TPace::SetText(const std::string& Line) {
  Restart();
  CollectPauses([&Line](int64_t i) { return char32_t(uint8_t(Line[size_t(i)])); },
                FEnabled ? int64_t(Line.size()) : 0, false, FSentences, FParagraphs);
}

void TPace::SetText(const TOneLineText& Text) {
  if (!Text.Wide()) {
    SetText(Text.Line());
    return;
  }
  Restart();
  const TWideLine& line = Text.WideLine();
  // Read in order, so the line's cursor steps on from one to the next.
  CollectPauses([&line](int64_t i) { return line.CharAt(int32_t(i + 1)); },
                FEnabled ? line.Length() : 0, true, FSentences, FParagraphs);
}

void TPace::SetWordSize(int64_t SamplePixels, int64_t SampleWords) {
  FSentenceTicks = DwellTicks(pkSentence, SamplePixels, SampleWords);
  FParagraphTicks = DwellTicks(pkParagraph, SamplePixels, SampleWords);
}

void TPace::Restart() {
  FDwellLeft = 0;
  FDwelt = 0;
}

bool TPace::StopAfter(int32_t Pos) {
  if (!FEnabled || Pos == FDwelt) return false;
  auto has = [Pos](const std::vector<int32_t>& Pauses) {
    return std::binary_search(Pauses.begin(), Pauses.end(), Pos);
  };
  const TPauseKind kind = has(FParagraphs) ? pkParagraph : has(FSentences) ? pkSentence : pkNone;
  const int32_t ticks = TicksFor(kind);
  if (ticks == 0) return false;
  FDwellLeft = ticks;
  FDwelt = Pos;
  return true;
}

bool TPace::SpendTick() {
  if (FDwellLeft == 0) return false;
  --FDwellLeft;
  return true;
}

int64_t TPace::DwellTicksFrom(int32_t HeadPos) const {
  if (!FEnabled) return 0;
  auto from = [HeadPos](const std::vector<int32_t>& Pauses) {
    return int64_t(Pauses.end() - std::lower_bound(Pauses.begin(), Pauses.end(), HeadPos));
  };
  return FDwellLeft + from(FSentences) * FSentenceTicks + from(FParagraphs) * FParagraphTicks;
}
