#pragma once

#include <string_view>

#include "books/BookFile.h"

class TBookJob;

// The text of a PDF through poppler: the text of each page in reading order,
// running heads and feet and page numbers left out, words hyphenated at a
// line's end joined and ligatures read as their letters. The text keeps the
// pages' lines, paragraphs set apart by a blank line, so that joining
// wrapped lines reads it as prose. Chapters are the entries of the outline
// found at the start of a line. Refuses a PDF that needs a password and one
// whose pages hold no text (scanned pages).
TBookText ReadPdfBook(std::string_view Data, TBookJob& Job);
