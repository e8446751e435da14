#pragma once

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
