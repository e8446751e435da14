// Book files as they come from the disk: EPUB and other zip archives,
// FictionBook, HTML and XHTML, gzip, bzip2 and xz data, and everything that
// must be told apart from them (texts, binaries).
//
// Input: the file's bytes; its last byte chooses the name the file has,
// since the name makes a file HTML and names what a compressed file holds.

#include <cstdint>
#include <string>

#include "books/BookFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/encoding/Nls.h"

namespace {

const char* const Names[] = {"book.txt",    "book.epub",      "book.fb2",    "book.html",
                             "book.fb2.gz", "book.xhtml.bz2", "book.htm.xz", "book"};

// A book's text: valid UTF-8, one paragraph a line, white space collapsed.
void CheckBookText(const std::string& Text) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string name = Size > 0 ? Names[Data[Size - 1] % std::size(Names)] : "book.txt";
  try {
    const TBookText book = ReadBookFile(reinterpret_cast<const char*>(Data), Size, name);
    const TBookContent content = book.Content;
    const std::string& text = book.Text;
    if (content == bcText) FUZZ_CHECK(text.empty());
    if (content == bcBook) CheckBookText(text);
    // No more than the budget: 200 times the file, at least 1 MiB.
    FUZZ_CHECK(text.size() <= std::max<size_t>(Size * 200, size_t(1) << 20));
  } catch (const EBookError& e) {
    // The message names the file and leaves the text alone.
    FUZZ_CHECK(std::string(e.what()).rfind(name + " ", 0) == 0);
  }
  return 0;
}
