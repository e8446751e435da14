#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "Slow down at sentence ends": after the head has revealed the end of a
// sentence, or a paragraph's end, it dwells a while before it goes on at the
// set speed, as a reader's eye does.

class TOneLineText;
class TWideLine;

enum TPauseKind : uint8_t { pkNone, pkSentence, pkParagraph };

// Words' time the head dwells after each kind.
inline constexpr int32_t SentenceDwellWords = 1;
inline constexpr int32_t ParagraphDwellWords = 2;

// What the character at 1-based Pos of the one-line text Line ends, once the
// head has revealed it. A sentence ends with . ! ? or an ellipsis (the byte
// 0x85 of the Windows code pages), with any closing quotes or brackets after
// it, where a space, a line break or the text's end follows; the pause then
// comes after the last closing mark. A paragraph ends at a line break (the
// first of a run); a sentence that ends right before one waits for it
// instead, so the two do not add up.
TPauseKind PauseAfter(const std::string& Line, int32_t Pos);
// The same for a wide line, whose characters are Unicode's: the ellipsis is
// U+2026, the quotes are Unicode's, and the ideographic marks (。！？) end
// a sentence with no space after them, past the brackets that close it
// (」』）...).
TPauseKind PauseAfter(const TWideLine& Line, int32_t Pos);

// The ticks of 3 columns the head dwells for Kind, from the text's sample:
// a word is SamplePixels / SampleWords columns. At least one tick for a
// pause; 0 for none or without a sample.
int32_t DwellTicks(TPauseKind Kind, int64_t SamplePixels, int64_t SampleWords);

// The pauses of the text being read and the head's dwell at them. Off (as
// it starts), it finds no pause and never holds the head, so the line
// moves exactly as it does without it.
class TPace {
 public:
  bool Enabled() const { return FEnabled; }
  // Turning it on finds the pauses of Line, the text being read.
  void SetEnabled(bool Value, const std::string& Line);
  void SetEnabled(bool Value, const TOneLineText& Text);
  // A new text: its pauses are found (when on), and any dwell ends. An
  // 8-bit line, or a text in either form.
  void SetText(const std::string& Line);
  void SetText(const TOneLineText& Text);
  // What a word's time is, from the text's sample in the line font.
  void SetWordSize(int64_t SamplePixels, int64_t SampleWords);
  // The head stands at a new place: no dwell is owed from before.
  void Restart();

  // The head has just revealed the last column of the character at Pos:
  // true when it dwells there, for the ticks that come next. A pause is
  // dwelt at once, however often its character is reached.
  bool StopAfter(int32_t Pos);
  // A tick of the dwell, spent in place of a step; false when none is left.
  bool SpendTick();
  // The ticks the head will stand still from HeadPos (the next character it
  // reveals) to the text's end, the dwell it is in now included.
  int64_t DwellTicksFrom(int32_t HeadPos) const;

 private:
  int32_t TicksFor(TPauseKind Kind) const {
    return Kind == pkParagraph ? FParagraphTicks : Kind == pkSentence ? FSentenceTicks : 0;
  }

  bool FEnabled = false;
  // Ascending positions of the pauses, by kind; none past the text's last
  // word, where nothing is left to wait for.
  std::vector<int32_t> FSentences;
  std::vector<int32_t> FParagraphs;
  int32_t FSentenceTicks = 0;
  int32_t FParagraphTicks = 0;
  int32_t FDwellLeft = 0;
  int32_t FDwelt = 0;  // the position of the last pause dwelt at, 0 for none
};
