// Kindle books (MOBI, AZW3), read through libmobi and the HTML reader.
//
// Input: the file's bytes.

#include <cstdint>

#include "fuzz/BookChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  CheckBookFile(Data, Size, "book.azw3");
  return 0;
}
