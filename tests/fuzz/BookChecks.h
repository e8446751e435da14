#pragma once

// What every book file's reading promises, whatever its bytes: a book's text
// is valid UTF-8, one paragraph a line with white space collapsed, within
// the budget; its chapters lie inside the text, each at a character's start;
// a refusal names the file.

#include <algorithm>
#include <cstdint>
#include <string>

#include "books/BookFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/encoding/Nls.h"

inline void CheckBookText(const std::string& Text) {
  FUZZ_CHECK(!Text.empty());
  FUZZ_CHECK(IsValidUtf8(Text.data(), Text.size()));
  FUZZ_CHECK(Text.front() != '\n' && Text.front() != ' ');
  FUZZ_CHECK(Text.back() != '\n' && Text.back() != ' ');
  FUZZ_CHECK(Text.find_first_of("\t\r") == std::string::npos);
  FUZZ_CHECK(Text.find("  ") == std::string::npos);
  FUZZ_CHECK(Text.find("\n\n") == std::string::npos);
  FUZZ_CHECK(Text.find(" \n") == std::string::npos);
  FUZZ_CHECK(Text.find("\n ") == std::string::npos);
}

inline void CheckBookFile(const uint8_t* Data, size_t Size, const std::string& Name) {
  try {
    const TBookText book = ReadBookFile(reinterpret_cast<const char*>(Data), Size, Name);
    const std::string& text = book.Text;
    if (book.Content == bcText) FUZZ_CHECK(text.empty() && book.Chapters.empty());
    if (book.Content == bcBook) CheckBookText(text);
    // No more than the budget: 200 times the file, at least 1 MiB.
    FUZZ_CHECK(text.size() <= std::max<size_t>(Size * 200, size_t(1) << 20));
    for (const TBookChapter& c : book.Chapters) {
      FUZZ_CHECK(c.Offset < text.size());
      if (book.Content == bcBook) FUZZ_CHECK((uint8_t(text[c.Offset]) & 0xC0) != 0x80);
    }
  } catch (const EBookError& e) {
    // The message names the file.
    FUZZ_CHECK(std::string(e.what()).rfind(Name + " ", 0) == 0);
  }
}
