#include "app/Pace.h"

#include <algorithm>

namespace {

bool IsBreak(char C) {
  return C == '\r' || C == '\n';
}

bool IsSentenceMark(char C) {
  return C == '.' || C == '!' || C == '?' || static_cast<unsigned char>(C) == 0x85;
}

// Quotes and brackets that close what a sentence ends in: ASCII, and the
// right quotes and guillemet of the Windows code pages.
bool IsClosingMark(char C) {
  switch (static_cast<unsigned char>(C)) {
    case '"':
    case '\'':
    case ')':
    case ']':
    case 0x92:  // right single quote
    case 0x94:  // right double quote
    case 0xBB:  // right guillemet
      return true;
    default:
      return false;
  }
}

}  // namespace

TPauseKind PauseAfter(const std::string& Line, int32_t Pos) {
  const int64_t n = int64_t(Line.size());
  if (Pos < 1 || Pos > n) return pkNone;
  const size_t i = size_t(Pos - 1);
  const char c = Line[i];
  if (IsBreak(c)) return i > 0 && IsBreak(Line[i - 1]) ? pkNone : pkParagraph;
  // What follows must end the word: a space, a break or the end.
  size_t next = i + 1;
  if (next < Line.size() && Line[next] != ' ' && !IsBreak(Line[next])) return pkNone;
  // Back over the closing marks to the sentence's own mark.
  size_t k = i;
  while (k > 0 && IsClosingMark(Line[k])) --k;
  if (!IsSentenceMark(Line[k])) return pkNone;
  // A paragraph's end right after it dwells for both.
  while (next < Line.size() && Line[next] == ' ') ++next;
  if (next < Line.size() && IsBreak(Line[next])) return pkNone;
  return pkSentence;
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

void TPace::SetText(const std::string& Line) {
  Restart();
  FSentences.clear();
  FParagraphs.clear();
  if (!FEnabled) return;
  // Past the last word there is nothing to wait for: the head would only
  // hold back the end of the text.
  size_t last = Line.size();
  while (last > 0 && static_cast<unsigned char>(Line[last - 1]) <= ' ') --last;
  for (size_t i = 0; i + 1 < last; ++i) {
    const char c = Line[i];
    // Only a mark or a break can end anything; the rest is passed over.
    if (!IsBreak(c) && !IsSentenceMark(c) && !IsClosingMark(c)) continue;
    const int32_t pos = int32_t(i + 1);
    switch (PauseAfter(Line, pos)) {
      case pkSentence:
        FSentences.push_back(pos);
        break;
      case pkParagraph:
        FParagraphs.push_back(pos);
        break;
      case pkNone:
        break;
    }
  }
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
