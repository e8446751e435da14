#pragma once

#include <cstdint>
#include <string>

// "Slow down at sentence ends": after the head has revealed the end of a
// sentence, or a paragraph's end, it dwells a while before it goes on at the
// set speed, as a reader's eye does.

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

// The ticks of 3 columns the head dwells for Kind, from the text's sample:
// a word is SamplePixels / SampleWords columns. At least one tick for a
// pause; 0 for none or without a sample.
int32_t DwellTicks(TPauseKind Kind, int64_t SamplePixels, int64_t SampleWords);
