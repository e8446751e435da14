// Book files as they come from the disk: EPUB and other zip archives,
// FictionBook, HTML and XHTML, gzip, bzip2 and xz data, and everything that
// must be told apart from them (texts, binaries).
//
// Input: the file's bytes; its last byte chooses the name the file has,
// since the name makes a file HTML and names what a compressed file holds.

#include <cstdint>
#include <string>

#include "fuzz/BookChecks.h"

namespace {

const char* const Names[] = {"book.txt",    "book.epub",      "book.fb2",    "book.html",
                             "book.fb2.gz", "book.xhtml.bz2", "book.htm.xz", "book"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string name = Size > 0 ? Names[Data[Size - 1] % std::size(Names)] : "book.txt";
  CheckBookFile(Data, Size, name);
  return 0;
}
