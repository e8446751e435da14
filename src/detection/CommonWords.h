#pragma once

#include <cstdint>
#include <span>

// Frequent short words of each language the detection knows: articles,
// pronouns, conjunctions and prepositions, the words a page of prose is
// full of whatever it is about.
struct TCommonWords {
  const char* Language;  // ISO 639-1 code, lower case: "en", "ru"
  uint32_t CodePage;     // the Windows code page the words are written in
  const char* Words;     // lower case, separated by single spaces
};

std::span<const TCommonWords> CommonWordLists();
