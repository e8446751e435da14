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
