#pragma once

#include <cstdint>

class TOneLineText;
class TTexHyphens;

// One step of the language scoring at Pos: either the run of separators
// (spaces, line breaks and "-") that starts there, or the word that starts
// there. Points: the word's break positions with margins of 2 (0 for a run
// of separators); Consumed: the positions taken, 0 only at the end of the
// text.
void CountWordHyphens(const TOneLineText& Text, int32_t Pos, TTexHyphens& Hyphens, int32_t& Points,
                      int32_t& Consumed);
