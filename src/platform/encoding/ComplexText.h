#pragma once

#include <string_view>

// Which text needs shaping: the characters whose pictures depend on their
// neighbours or are placed on them. Such a run goes through the shaper;
// any other run is drawn a character at a time from the face's own glyphs
// and advances, with no kerning and no ligatures, so that text of simple
// scripts keeps its exact widths.

// Whether Ch makes the run it stands in complex: a mark (Mn, Mc, Me); a
// letter that joins its neighbours (Arabic, Syriac, N'Ko, Mongolian...); a
// character of a script whose syllables are built and reordered (the Indic
// scripts, Tibetan, Thai, Lao, Khmer, Myanmar...) or of a conjoining Hangul
// jamo; a right-to-left character or an Arabic digit; ZWJ or ZWNJ; a
// variation selector; and the parts of emoji sequences (emoji shown as
// such by default, skin tones, regional indicators, tags). Symbols that are
// only drawn as emoji when a selector follows them (©, ™, ↔) are simple
// alone: the selector makes their run complex.
bool CharNeedsShaping(char32_t Ch);

// Whether any character of Run needs shaping.
bool NeedsShaping(std::u32string_view Run);
