#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/os/Exceptions.h"

// What a file's bytes turned out to be.
enum TBookContent : uint8_t {
  bcText,      // a text file: its bytes are read as they are
  bcUnpacked,  // a compressed text file: the bytes it unpacks to are read as a text file
  bcBook,      // an EPUB, FictionBook or HTML book: its text, as UTF-8
};

// A file that holds no text Pelvance can read, or whose text cannot be had:
// the message is the whole sentence the user sees, naming the file.
class EBookError : public Exception {
 public:
  using Exception::Exception;
};

// Recognises a whole file's bytes by their content (the name only adds the
// hint that .htm, .html and .xhtml files are HTML and names what is inside a
// compressed file) and, for a book or a compressed text, returns with it the
// text to be read in place of the bytes:
//  - bcBook: the book's reading text in UTF-8, one paragraph a line (LF
//    between paragraphs, none before the first or after the last), white
//    space inside a paragraph collapsed to one space;
//  - bcUnpacked: the unpacked bytes of a gzip, bzip2 or xz file holding a
//    text, or an HTML page without a stated character set whose text keeps
//    the page's own 8-bit bytes;
//  - bcText: the bytes are the text, and Text is empty.
// Raises EBookError for a file that is no text (PDF, office documents,
// images, programs, other binaries), a book from which no text can be read,
// and an archive that unpacks to more than 1 GiB or more than 200 times its
// own size. FileName is used for the hint and the messages only; nothing is
// read from the disk. Never reads outside Data[0, Size).
struct TBookText {
  TBookContent Content = bcText;
  std::string Text;
};
TBookText ReadBookFile(const char* Data, size_t Size, const std::string& FileName);
