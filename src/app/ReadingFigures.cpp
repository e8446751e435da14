/*
 * Pure arithmetic for the reader's figures: speed steps, words a minute, characters left, percent
 * read and DPI-scaled widths, each guarding against negative input and 32-bit overflow.
 */
#include "app/ReadingFigures.h"

#include <algorithm>
#include <cmath>
#include <limits>

int32_t RoundSpeedStep(int32_t Speed, bool Faster) {
  if (Faster) {
    const int32_t base = std::max(Speed, 0);
    if (base > std::numeric_limits<int32_t>::max() - FastSpeedStep) return Speed;
    // Speed -5 counts as 0 and gives 300; 330 gives (1 + 1) * 300 = 600.
    return (base / FastSpeedStep + 1) * FastSpeedStep;
  }
  if (Speed <= SpeedStep) return Speed;
  // 330 gives 300; 600 gives 300; 45 gives 0, which is raised to 30 below.
  const int32_t below =
      Speed % FastSpeedStep == 0 ? Speed - FastSpeedStep : Speed - Speed % FastSpeedStep;
  return std::max(below, SpeedStep);
}

int64_t WordsPerMinute(int32_t Speed, int64_t SampleChars, int64_t SampleWords) {
  if (SampleWords <= 0 || SampleChars <= 0) return -1;
  // For example, 300 ch/min with 20 words in 120 sample chars gives 50.
  return std::llround(double(Speed) * double(SampleWords) / double(SampleChars));
}

int64_t CharsLeft(int64_t HeadPos, int64_t Length) {
  // HeadPos is 1-based: with Length 10, head 1 leaves 10 and head 11 leaves 0.
  return std::max<int64_t>(Length - HeadPos + 1, 0);
}

int32_t PercentRead(int32_t Pos, int32_t Length, bool Ended) {
  if (Length <= 0) return 0;
  if (Ended) return 100;
  // 64-bit: a text of more than 21 million characters would overflow p * 100.
  return int32_t(int64_t(std::clamp(Pos, 0, Length)) * 100 / Length);
}

int32_t WidthAtDpi(int32_t Width, int32_t StoredDpi, int32_t Dpi) {
  const int64_t from = StoredDpi > 0 ? StoredDpi : 96;
  if (Dpi <= 0 || from == Dpi) return Width;
  // Rounded to nearest: 800 px at 96 to 144 gives (115200 + 48) / 96 = 1200.
  const int64_t scaled = (int64_t(Width) * Dpi + from / 2) / from;
  return int32_t(std::clamp<int64_t>(scaled, 0, std::numeric_limits<int32_t>::max()));
}
