#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/Exceptions.h"

// What a file's bytes turned out to be.
enum TBookContent : uint8_t {
  bcText,      // a text file: its bytes are read as they are
  bcUnpacked,  // a compressed text file: the bytes it unpacks to are read as a text file
  bcBook,      // a book (EPUB, FictionBook, HTML, PDF, Kindle, office document): its text, as UTF-8
};

// A file that holds no text Pelvance can read, or whose text cannot be had:
// the message is the whole sentence the user sees, naming the file.
class EBookError : public Exception {
 public:
  using Exception::Exception;
};

// Reading was cancelled through TReadProgress::Cancel.
class EBookCancelled : public EBookError {
 public:
  using EBookError::EBookError;
};

// How far the reading of one book has got, and the wish to stop it: written
// by the thread that reads, read and cancelled from any other.
class TReadProgress {
 public:
  // Percent done, 0 to 100.
  int32_t Percent() const { return FPercent.load(std::memory_order_relaxed); }
  void Cancel() { FCancelled.store(true, std::memory_order_relaxed); }
  bool Cancelled() const { return FCancelled.load(std::memory_order_relaxed); }
  // Done of Total parts are read.
  void Report(uint64_t Done, uint64_t Total) {
    if (Total > 0) FPercent.store(int32_t(std::min<uint64_t>(Done, Total) * 100 / Total));
  }

 private:
  std::atomic<int32_t> FPercent{0};
  std::atomic<bool> FCancelled{false};
};

// Where a chapter starts in a book's text: the byte offset of its first
// character in TBookText::Text, and its title as the book's contents name it.
struct TBookChapter {
  std::string Title;
  uint32_t Offset = 0;
  uint8_t Level = 1;  // 1 for the top of the contents, 2 for a part of a chapter, ...
};

// Recognises a whole file's bytes by their content (the name only adds the
// hint that .htm, .html and .xhtml files are HTML and names what is inside a
// compressed file) and, for a book or a compressed text, returns with it the
// text to be read in place of the bytes:
//  - bcBook: the book's reading text in UTF-8, one paragraph a line (LF
//    between paragraphs, none before the first or after the last), white
//    space inside a paragraph collapsed to one space;
//  - bcUnpacked: the unpacked bytes of a gzip, bzip2 or xz file holding a
//    text (or a zip holding one), or an HTML page without a stated
//    character set whose text keeps the page's own 8-bit bytes;
//  - bcText: the bytes are the text, and Text is empty.
// Chapters are the starts the book's own contents name, in their order, and
// Notice a sentence for the user when the text was read only in part (a
// damaged compressed text).
// Raises EBookError for a file that is no text (images, programs, other
// binaries), a book from which no text can be read (a scanned PDF, one that
// needs a password, a Kindle book with DRM), and a file that unpacks to
// more than its budget; EBookCancelled when Progress is cancelled. FileName
// is used for the hint and the messages only; nothing is read from the
// disk. Never reads outside Data[0, Size).
struct TBookText {
  TBookContent Content = bcText;
  std::string Text;
  std::vector<TBookChapter> Chapters;
  std::string Notice;
};
TBookText ReadBookFile(const char* Data, size_t Size, const std::string& FileName,
                       TReadProgress* Progress = nullptr);
