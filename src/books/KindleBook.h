#pragma once

#include <string_view>

#include "books/BookFile.h"

class TBookJob;

// The text of a Kindle book (MOBI, AZW, AZW3, PRC) through libmobi: its
// text parts in reading order, read as HTML is; chapters are its headings.
// Refuses a book with DRM.
TBookText ReadKindleBook(std::string_view Data, TBookJob& Job);
