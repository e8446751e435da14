#pragma once

#include <cstdint>
#include <string_view>

#include "books/BookFile.h"

class TBookJob;

enum TOfficeFormat : uint8_t {
  ofDocx,  // Office Open XML: word/document.xml
  ofOdt,   // OpenDocument text: content.xml
};

// The text of an office document (the zip archive in Data): its paragraphs
// and headings in order, one a line; footnotes, comments and deleted
// revisions left out. Chapters are its headings.
TBookText ReadOfficeBook(std::string_view Data, TOfficeFormat Format, TBookJob& Job);
