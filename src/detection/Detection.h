#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

// Whether a text written mostly in Script (an ISO 15924 code, see
// DominantScript) is hyphenated by the pattern sets in UTF-8: the scripts
// of India and its neighbours, which no single-byte code page holds.
bool ScriptHasUtf8Sets(std::string_view Script);

// The language whose common words (CommonWordListsUtf8) are most frequent
// among Words (UTF-8), compared after the characters around them that are
// neither letters nor marks are stripped and letter case is folded: its
// code when it has at least 3 hits and strictly more than any other, else
// empty.
std::string GuessUtf8Language(const std::vector<std::string>& Words);

// Chooses the catalogue entry for a text in UTF-8 whose opening words
// (MaxWords of them, split at white space and "-") are mostly in a script
// of ScriptHasUtf8Sets, or -1 for none:
//  1. the candidates are the entries whose file names carry a language of
//     that script ("hi_IN.tex", "mr_IN.tex" for Devanagari), or no language
//     at all; a text in any other script gives -1 without loading a file;
//  2. when the common words single out a language that some candidates
//     carry, only those stay;
//  3. each candidate that is a set in UTF-8 of the script scores the break
//     points it finds; the highest score wins, the earlier entry on a tie,
//     and no points at all gives -1.
// A file that cannot be read is reported as DetectHyphenation does.
int32_t DetectUtf8Hyphenation(std::string_view Utf8, THyphenBuffer& Catalogue, int32_t MaxWords);
