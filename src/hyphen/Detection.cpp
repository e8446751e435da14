#include "hyphen/Detection.h"

#include <string>

#include "hyphen/HyphenCatalogue.h"
#include "hyphen/TexHyphens.h"
#include "text/CharTrail.h"
#include "text/OneLineText.h"

namespace {
bool IsSeparator(char c) {
  return c == ' ' || c == '-';
}
}  // namespace

void CountWordHyphens(const TOneLineText& Text, int32_t Pos, TTexHyphens& Hyphens, int32_t& Points,
                      int32_t& Consumed) {
  Points = 0;
  Consumed = 0;
  int32_t b = Pos;
  while (Text.InRange(b) && IsSeparator(Text.CharAt(b))) {
    ++b;
    ++Consumed;
  }
  // A step that began on separators ends there: the word after them is the
  // next step's.
  int32_t a = Pos;
  std::string word;
  while (Text.InRange(a) && !IsSeparator(Text.CharAt(a))) {
    word.push_back(Text.CharAt(a));
    ++a;
  }
  if (a > b) {
    TLongBuffer positions;
    Points = Hyphens.Hyphenate(word, positions, 2, 2);
    Consumed += a - b;
  }
}

int32_t TCharTrailBuffer::DetectHyphenation(THyphenBuffer& Catalogue, int32_t MaxSteps) {
  int32_t best = -1;
  int32_t bestScore = 0;
  for (int32_t k = 0; k < Catalogue.FCount; ++k) {
    TTexHyphens& hyphens = *Catalogue.GetHyphens(k);
    int32_t pos = 1, steps = 0, score = 0;
    int32_t points, consumed;
    do {
      CountWordHyphens(*FSource, pos, hyphens, points, consumed);
      pos += consumed;
      score += points;
      ++steps;
    } while (consumed != 0 && steps < MaxSteps);
    // Strictly greater: on a tie the file found first by the scan stays.
    if (score > bestScore) {
      bestScore = score;
      best = k;
    }
  }
  return best;
}
