#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/encoding/Nls.h"

class TOneLineText;
class TTexHyphens;
class THyphenBuffer;

// One step of the language scoring at Pos: either the run of separators
// (spaces, line breaks and "-") that starts there, or the word that starts
// there. Points: the word's break positions with margins of 2 (0 for a run
// of separators); Consumed: the positions taken, 0 only at the end of the
// text.
void CountWordHyphens(const TOneLineText& Text, int32_t Pos, TTexHyphens& Hyphens, int32_t& Points,
                      int32_t& Consumed);

// The words the first MaxSteps scoring steps take from the very start of
// the text (at least one step is always made), in text order.
std::vector<std::string> OpeningWords(const TOneLineText& Text, int32_t MaxSteps);

// The language of a pattern file from its bare name: a language code of two
// or three ASCII letters at the start, followed by "_", "-" or "."
// ("en_US.tex", "de-1996.tex", "ru.tex" give "en", "de", "ru"), or one of
// the classic TeX names ("ushyphen.tex" gives "en", "dehyph-exptl.tex"
// "de"). Lower case; empty when the name carries no language.
std::string PatternFileLanguage(const std::string& FileName);

// The language whose common words are most frequent among Words (8-bit, in
// CodePage), compared through the code page's upper-case map after leading
// and trailing punctuation is stripped: its code when it has at least 3 hits
// and strictly more than any other language, else empty.
std::string GuessLanguage(const std::vector<std::string>& Words, TCodePage CodePage);

// Chooses the catalogue entry that hyphenates the text's opening words
// (MaxSteps steps, the text in CodePage) best, or -1 for none:
//  1. the text's language is guessed from its common words;
//  2. when there is a guess and some entries' file names carry that
//     language, only those entries are candidates; otherwise all are;
//  3. each candidate scores the number of break points it finds; the
//     highest score wins, the earlier entry on a tie, and no points at all
//     gives -1.
// Only candidates are loaded, and only those that suit the text's code page
// (SuitsCodePage) are scored, any of them when the words are all ASCII. A file that cannot be read
// is reported through the catalogue's OnLoadError (once per file) and scores nothing.
int32_t DetectHyphenation(const TOneLineText& Text, TCodePage CodePage, THyphenBuffer& Catalogue,
                          int32_t MaxSteps);
