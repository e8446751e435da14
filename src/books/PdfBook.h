#pragma once

#include <string_view>

#include "books/BookFile.h"

class TBookJob;

// The text of a PDF through poppler: the text of each page in reading order,
// running heads and feet and page numbers left out, words hyphenated at a
// line's end joined and ligatures read as their letters. A PDF's line ends
// are the typesetter's: its lines are joined into paragraphs, one a line, a
// line well short of the others ending one. Chapters are the entries of the outline
// found at the start of a line. Refuses a PDF that needs a password and one
// whose pages hold no text (scanned pages).
TBookText ReadPdfBook(std::string_view Data, TBookJob& Job);
