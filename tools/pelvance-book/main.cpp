// pelvance-book [--chapters] FILE
//
// Reads a book file as the reader does before it decodes the text (EPUB,
// FictionBook, HTML, PDF, Kindle books, office documents, compressed and
// zipped texts) and writes its reading text to standard output: a book's
// UTF-8 text, or the unpacked bytes of a compressed text; a plain text file
// writes nothing. With --chapters it writes the chapters instead, one a
// line: the byte offset in the text, the level and the title, separated by
// tabs. A refused file writes its message to standard error and exits 1; a
// notice (a damaged compressed text) goes to standard error too.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "books/BookFile.h"

namespace {

std::string ReadAll(const char* Path) {
  std::string s;
  std::FILE* f = std::fopen(Path, "rb");
  if (f == nullptr) return s;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) s.append(buffer, n);
  std::fclose(f);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  bool chapters = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--chapters") == 0)
      chapters = true;
    else
      file = argv[i];
  }
  if (file == nullptr) {
    std::fprintf(stderr, "usage: pelvance-book [--chapters] FILE\n");
    return 2;
  }
  const std::string bytes = ReadAll(file);
  try {
    const TBookText book = ReadBookFile(bytes.data(), bytes.size(), file);
    if (!book.Notice.empty()) std::fprintf(stderr, "%s\n", book.Notice.c_str());
    if (chapters) {
      for (const TBookChapter& c : book.Chapters)
        std::printf("%u\t%u\t%s\n", unsigned(c.Offset), unsigned(c.Level), c.Title.c_str());
    } else {
      std::fwrite(book.Text.data(), 1, book.Text.size(), stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
