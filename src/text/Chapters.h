#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "books/BookFile.h"
#include "text/Reading.h"
#include "text/TextPlace.h"

// A chapter of the open text: its title as the book's contents name it
// (UTF-8), its depth in the contents, and where it starts as a place, which
// stays on the chapter's first character whatever the line becomes: another
// code page, lines joined or not.
struct TChapter {
  std::string Title;
  uint8_t Level = 1;
  TTextPlace Place;
};

// The chapters of a book whose text Source (the book's own text, which
// Chapters' offsets count in) was read as Reading into the line.
std::vector<TChapter> ChapterPlaces(const std::string& Source, const TReading& Reading,
                                    const std::vector<TBookChapter>& Chapters);

// Where a chapter starts in Line, the line its text became: the position of
// its first character, as the reading position counts.
int32_t ChapterPosition(const std::string& Line, const TChapter& Chapter);

// The chapter that holds the reading position Pos of Line: the last one
// starting at or before it; -1 before the first.
int32_t ChapterAt(const std::string& Line, const std::vector<TChapter>& Chapters, int32_t Pos);
