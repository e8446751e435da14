#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "books/BookFile.h"

// Collects a book's reading text: one paragraph a line, LF between
// paragraphs (none before the first or after the last), every run of white
// space inside a paragraph one space, none at a paragraph's ends.
class TTextSink {
 public:
  explicit TTextSink(size_t Limit) : FLimit(Limit) {}
  // Characters of the text, UTF-8; XML white space (space, tab, CR, LF) is
  // collapsed.
  void AddText(const char* Data, size_t Size);
  // The paragraph being written ends here (a block element starts or ends).
  void EndParagraph() { FPendingBreak = true; }
  // Cells of a table row, terms of a list: a space unless a paragraph ends.
  void AddSpace() { AddText(" ", 1); }
  bool Exceeded() const { return FExceeded; }
  size_t Limit() const { return FLimit; }
  // Reading stops early when the reader is cancelled.
  void SetProgress(const TReadProgress* Progress) { FProgress = Progress; }
  bool Stopped() const { return FExceeded || (FProgress != nullptr && FProgress->Cancelled()); }
  // A heading starts: its text, up to EndHeading, is a chapter's title, and
  // the chapter starts at the heading's first character.
  void StartHeading(uint8_t Level);
  void EndHeading();
  // The next character written is where the anchor Id of the document
  // being read is (with the prefix set for that document); only anchors in
  // the wanted set are kept.
  void SetAnchors(const std::unordered_set<std::string>* Wanted, std::string Prefix) {
    FWanted = Wanted;
    FAnchorPrefix = std::move(Prefix);
  }
  void MarkAnchor(std::string_view Id);
  // Where each wanted anchor met is in the text.
  const std::unordered_map<std::string, uint32_t>& Anchors() const { return FAnchors; }
  // The chapters the headings started; a heading still open is ended first,
  // so its title is read from the text before the chapters leave.
  std::vector<TBookChapter> TakeChapters() {
    EndHeading();
    return std::move(FChapters);
  }
  // The text so far; it may still end in the space that a paragraph's end
  // or TakeText takes away.
  std::string& Text() { return FText; }
  // The finished text.
  std::string TakeText();

 private:
  // Gives the pending heading and anchors the offset of the first
  // character written from From on.
  void PlaceMarks(size_t From);

  std::string FText;
  size_t FLimit;
  const TReadProgress* FProgress = nullptr;
  std::vector<TBookChapter> FChapters;
  int32_t FOpenHeading = -1;    // the chapter whose title is being read
  int32_t FPendingHeading = 0;  // the level of a heading whose text has not started, or 0
  const std::unordered_set<std::string>* FWanted = nullptr;
  std::string FAnchorPrefix;
  std::vector<std::string> FPendingAnchors;
  std::unordered_map<std::string, uint32_t> FAnchors;
  uint32_t FAfterSpace = 1;  // the text ends in a space, or nothing is written since a break
  bool FPendingBreak = false;
  bool FExceeded = false;
};

// How the parser learns a document's encoding.
enum TMarkupEncoding : uint8_t {
  meDeclared,  // from its byte-order mark or its own declaration (XML: else UTF-8)
  meUtf8,      // UTF-8, whatever it says
  meLatin1,    // ISO-8859-1: one character a byte, for 8-bit text read as bytes
};

// Which rules a markup document is read by.
enum TMarkupKind : uint8_t {
  mkFictionBook,  // the first body of a FictionBook
  mkHtml,         // the body of an (X)HTML document
};

// Reads an XML document into Sink by Kind's rules, recovering from errors as
// far as libxml2 can. Undeclared HTML entities (&nbsp;, &mdash;) are read as
// HTML defines them.
void ReadXmlText(const char* Data, size_t Size, TMarkupKind Kind, TMarkupEncoding Encoding,
                 TTextSink& Sink);

// Reads the XHTML documents of one book one after another, each as ReadXmlText
// would with meDeclared, through one parser that keeps what it has set up
// from one to the next: a book may hold a hundred thousand small documents.
class TXhtmlDocuments {
 public:
  TXhtmlDocuments();
  ~TXhtmlDocuments();
  TXhtmlDocuments(const TXhtmlDocuments&) = delete;
  TXhtmlDocuments& operator=(const TXhtmlDocuments&) = delete;
  void Read(const char* Data, size_t Size, TTextSink& Sink);

 private:
  struct TParserOwner;
  std::unique_ptr<TParserOwner> FParser;
};

// Reads an HTML document with libxml2's HTML parser (its character set from
// a byte-order mark or a <meta> tag with meDeclared).
void ReadHtmlText(const char* Data, size_t Size, TMarkupEncoding Encoding, TTextSink& Sink);

// What the package document of an EPUB says about its content.
struct TEpubItem {
  std::string Href;  // as written: relative to the package document, %-escaped
  std::string MediaType;
  bool Nav = false;  // the navigation document
};
struct TEpubPackage {
  std::map<std::string, TEpubItem> Manifest;  // by id
  std::vector<std::string> Spine;             // ids of the linear spine items, in reading order
  std::string NcxId;                          // the spine's table of contents (EPUB 2)
  std::vector<std::string> ContentsHrefs;     // what the guide calls the table of contents
  bool Parsed = false;                        // false when it cannot be parsed at all
};

// One entry of a book's table of contents, or of its landmarks.
struct TEpubNavPoint {
  std::string Label;
  std::string Href;  // relative to the document that lists it, %-escaped
  uint8_t Level = 1;
};
struct TEpubNav {
  std::vector<TEpubNavPoint> Contents;
  std::vector<std::string> ContentsPages;  // landmarks that are the table of contents
};

// The package document's path named by META-INF/container.xml, or "".
std::string ReadEpubContainer(const std::string& Xml);
// The manifest, the linear spine and the guide of a package document.
TEpubPackage ReadEpubPackage(const std::string& Xml);
// The table of contents of a navigation document (EPUB 3) or an NCX (EPUB 2).
TEpubNav ReadEpubNav(const std::string& Xml);
