#pragma once

#include <cstdint>
#include <string_view>

// What a word is made of, for hyphenating text in any script: which
// characters are letters, how letter case is ignored, and where a word may
// not be cut because its characters are drawn as one.

// A letter or a mark (general categories L and M): the characters a
// hyphenation margin counts.
bool IsLetterOrMark(char32_t Ch);

// Ch with letter case folded, one character for one (Unicode's simple case
// folding): "A" and "a" give "a"; a character without case is itself.
char32_t FoldCase(char32_t Ch);

// Whether a cut between Before and After would split what is drawn as one
// cluster: After is a mark, a joiner or another character that extends the
// one before it, or Before is a virama (or a joiner) that joins the letter
// after it into a conjunct. A Tamil pulli ends a syllable: the cut after it is
// between clusters.
bool JoinsCluster(char32_t Before, char32_t After);

// The script most of a text's letters are written in, as an ISO 15924 code
// ("Deva", "Beng", "Latn"...), counting at most Letters letters from the
// start; marks, digits and punctuation count for none. Empty for a text
// without letters; the earlier-counted script on a tie. Text is UTF-8.
std::string_view DominantScript(std::string_view Utf8, int32_t Letters = 4096);
std::string_view DominantScript(std::u32string_view Text, int32_t Letters = 4096);
