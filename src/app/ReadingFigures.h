#pragma once

#include <cstdint>

// The figures a reader steers by, each rule in one place: the speed steps,
// the speed in words, what is left of the text and how much is read.

// Right and Left change the speed by SpeedStep; Up and Down by FastSpeedStep,
// keeping round figures.
inline constexpr int32_t SpeedStep = 30;
inline constexpr int32_t FastSpeedStep = 300;

// Up (Faster) or Down: to the next multiple of FastSpeedStep beyond Speed in
// that direction (from a multiple, FastSpeedStep further), so that 330 goes
// up to 600 and down to 300. Down never goes below SpeedStep, and a speed
// already at or below it stays; Up stops short of 32-bit overflow.
int32_t RoundSpeedStep(int32_t Speed, bool Faster);

// The set speed, characters a minute, in words a minute: over the text's
// mean length of a word with its space (Chars over Words of its sample),
// rounded. -1 when the sample has no words.
int64_t WordsPerMinute(int32_t Speed, int64_t SampleChars, int64_t SampleWords);

// Characters not yet revealed, from the text position HeadPos of the next
// character the head reveals to the end of a text of Length characters.
int64_t CharsLeft(int64_t HeadPos, int64_t Length);

// Percent of a text of Length characters read at reading position Pos;
// 100 once the text has ended (the head has revealed its last character),
// wherever the reading position stands then.
int32_t PercentRead(int32_t Pos, int32_t Length, bool Ended);

// A window width stored at StoredDpi, at the desktop's Dpi now. A file
// without the resolution (StoredDpi 0) was written at 96.
int32_t WidthAtDpi(int32_t Width, int32_t StoredDpi, int32_t Dpi);
