#include "text/Chapters.h"

std::vector<TChapter> ChapterPlaces(const std::string& Source, const TReading& Reading,
                                    const std::vector<TBookChapter>& Chapters) {
  std::vector<int64_t> offsets;
  offsets.reserve(Chapters.size());
  for (const TBookChapter& c : Chapters) offsets.push_back(int64_t(c.Offset));
  const std::vector<TTextPlace> places = PlacesAtSourceOffsets(Source, Reading, offsets);
  std::vector<TChapter> result;
  result.reserve(Chapters.size());
  for (size_t i = 0; i < Chapters.size(); ++i)
    result.push_back(TChapter{Chapters[i].Title, Chapters[i].Level, places[i]});
  return result;
}

int32_t ChapterPosition(const std::string& Line, const TChapter& Chapter) {
  return PositionInLine(Line, Chapter.Place);
}

int32_t ChapterAt(const std::string& Line, const std::vector<TChapter>& Chapters, int32_t Pos) {
  // Places count the characters before them, so the one at Pos is compared
  // by that count, without walking the line for every chapter.
  const TTextPlace here = PlaceInLine(Line, Pos);
  int32_t found = -1;
  for (size_t i = 0; i < Chapters.size(); ++i)
    if (Chapters[i].Place.NonSeparators <= here.NonSeparators) found = int32_t(i);
  return found;
}
