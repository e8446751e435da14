#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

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
  // The text so far; it may still end in the space that a paragraph's end
  // or TakeText takes away.
  std::string& Text() { return FText; }
  // The finished text.
  std::string TakeText();

 private:
  std::string FText;
  size_t FLimit;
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
};

// The package document's path named by META-INF/container.xml, or "".
std::string ReadEpubContainer(const std::string& Xml);
// The manifest and the linear spine of a package document; false when it
// cannot be parsed at all.
bool ReadEpubPackage(const std::string& Xml, TEpubPackage& Package);
