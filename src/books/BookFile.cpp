#include "books/BookFile.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "books/Archive.h"
#include "books/BookJob.h"
#include "books/KindleBook.h"
#include "books/Markup.h"
#include "books/OfficeBook.h"
#include "books/PdfBook.h"
#include "platform/encoding/Nls.h"

namespace {

bool StartsWith(std::string_view S, std::string_view Prefix) {
  return S.substr(0, Prefix.size()) == Prefix;
}

char Lower(char C) {
  return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C;
}

bool EqualNoCase(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string LowerCase(std::string S) {
  for (char& c : S) c = Lower(c);
  return S;
}

bool EndsWithNoCase(std::string_view S, std::string_view Suffix) {
  return S.size() >= Suffix.size() && EqualNoCase(S.substr(S.size() - Suffix.size()), Suffix);
}

bool StartsWithNoCase(std::string_view S, std::string_view Prefix) {
  return S.size() >= Prefix.size() && EqualNoCase(S.substr(0, Prefix.size()), Prefix);
}

// What a binary file looks like, from its first bytes, or nullptr.
const char* KnownBinary(std::string_view S) {
  struct TMagic {
    size_t Offset;
    std::string_view Bytes;
    const char* Name;
  };
  static constexpr TMagic magics[] = {
      {0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "an office document"},
      {0, "{\\rtf", "an RTF document"},
      {0, "\x89PNG\r\n\x1A\n", "an image"},
      {0, "\xFF\xD8\xFF", "an image"},
      {0, "GIF87a", "an image"},
      {0, "GIF89a", "an image"},
      {0, std::string_view("II*\0", 4), "an image"},
      {0, std::string_view("MM\0*", 4), "an image"},
      {8, "WEBP", "an image"},
      {0,
       "\x7F"
       "ELF",
       "a program"},
      {0, "\xCA\xFE\xBA\xBE", "a program"},
      {0, "\xCF\xFA\xED\xFE", "a program"},
      {0, "\xCE\xFA\xED\xFE", "a program"},
      {0, "AT&TFORM", "a DjVu document"},
      {0, "7z\xBC\xAF\x27\x1C", "an archive"},
      {0, "Rar!\x1A\x07", "an archive"},
      {257, "ustar", "an archive"},
      {0, std::string_view("PK\5\6", 4), "a zip archive"},
      {0, "OggS", "a sound or video file"},
      {0, "fLaC", "a sound or video file"},
      {0, "ID3", "a sound or video file"},
      {4, "ftyp", "a sound or video file"},
      {0, "\x1A\x45\xDF\xA3", "a sound or video file"},
  };
  for (const TMagic& m : magics)
    if (S.size() >= m.Offset && StartsWith(S.substr(m.Offset), m.Bytes)) return m.Name;
  // A Windows program (MZ) or other data: control bytes (NUL included, tab,
  // line ends, form feed and escape not) in more than one byte of ten at the
  // start. Unicode text without a byte-order mark has its NULs on one side
  // of each pair of bytes, and is text.
  const size_t n = std::min<size_t>(S.size(), 4096);
  size_t controls = 0, nulEven = 0, nulOdd = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto c = uint8_t(S[i]);
    if (c == 0) ++(i % 2 == 0 ? nulEven : nulOdd);
    if (c < 32 && c != 9 && c != 10 && c != 12 && c != 13 && c != 27) ++controls;
  }
  if (controls < 8 || controls * 10 <= n) return nullptr;
  const size_t nuls = nulEven + nulOdd;
  if (nuls * 10 >= n * 3 && std::min(nulEven, nulOdd) * 20 <= nuls) return nullptr;
  return StartsWith(S, "MZ") ? "a program" : "binary data";
}

// The markup a text file begins with, found by skipping a byte-order mark,
// white space, the XML declaration, comments, processing instructions and
// the document type declaration.
struct TMarkupStart {
  bool Xml = false;          // it has an XML declaration
  bool HtmlDoctype = false;  // <!DOCTYPE html ...>
  std::string_view Root;     // the first element's name, without a prefix
};

TMarkupStart FindMarkupStart(std::string_view S) {
  TMarkupStart m;
  if (StartsWith(S, "\xEF\xBB\xBF")) S.remove_prefix(3);
  for (;;) {
    while (!S.empty() && (S[0] == ' ' || S[0] == '\t' || S[0] == '\r' || S[0] == '\n'))
      S.remove_prefix(1);
    if (S.empty() || S[0] != '<') return m;
    size_t end;
    if (StartsWith(S, "<?")) {
      if (StartsWith(S, "<?xml")) m.Xml = true;
      end = S.find("?>");
      if (end != std::string_view::npos) end += 2;
    } else if (StartsWith(S, "<!--")) {
      end = S.find("-->");
      if (end != std::string_view::npos) end += 3;
    } else if (StartsWithNoCase(S, "<!DOCTYPE")) {
      std::string_view rest = S.substr(9);
      while (!rest.empty() &&
             (rest[0] == ' ' || rest[0] == '\t' || rest[0] == '\r' || rest[0] == '\n'))
        rest.remove_prefix(1);
      if (StartsWithNoCase(rest, "html")) m.HtmlDoctype = true;
      // An internal subset in brackets may hold ">" of its own.
      const size_t open = S.find('['), close = S.find('>');
      end = open != std::string_view::npos && open < close ? S.find("]>", open) : close;
      if (end != std::string_view::npos) end += S[end] == ']' ? 2 : 1;
    } else {
      size_t i = 1;
      while (i < S.size() && S[i] != ' ' && S[i] != '>' && S[i] != '/' && S[i] != '\t' &&
             S[i] != '\r' && S[i] != '\n')
        ++i;
      m.Root = S.substr(1, i - 1);
      if (const size_t colon = m.Root.find(':'); colon != std::string_view::npos)
        m.Root.remove_prefix(colon + 1);
      return m;
    }
    if (end == std::string_view::npos) return m;
    S.remove_prefix(end);
  }
}

// A page that begins with a tag: its root is html, or a head or body or
// their tags come first with an <html> tag near the start.
bool LooksLikeHtml(std::string_view S, const TMarkupStart& Start) {
  if (Start.Root.empty()) return false;
  if (EqualNoCase(Start.Root, "html")) return true;
  S = S.substr(0, 1024);
  for (size_t i = 0; i + 5 < S.size(); ++i)
    if (StartsWithNoCase(S.substr(i), "<html") &&
        (S[i + 5] == '>' || S[i + 5] == ' ' || S[i + 5] == '\n' || S[i + 5] == '\r' ||
         S[i + 5] == '\t'))
      return true;
  for (const char* tag : {"head", "body", "meta", "title"})
    if (EqualNoCase(Start.Root, tag)) return true;
  return false;
}

bool DeclaresEncoding(std::string_view S, bool Html) {
  if (StartsWith(S, "\xEF\xBB\xBF") || StartsWith(S, "\xFF\xFE") || StartsWith(S, "\xFE\xFF"))
    return true;
  if (Html) {
    S = S.substr(0, 4096);
    for (size_t i = 0; i + 7 <= S.size(); ++i)
      if (StartsWithNoCase(S.substr(i), "charset")) return true;
    return false;
  }
  // XML states its encoding in its declaration only, never in a comment or
  // the text that follows.
  if (!StartsWith(S, "<?xml")) return false;
  const std::string_view declaration = S.substr(0, S.find("?>", 5));
  for (size_t i = 5; i + 8 <= declaration.size(); ++i)
    if (StartsWith(declaration.substr(i), "encoding")) return true;
  return false;
}

// How markup is decoded: as it declares; else as UTF-8 when it is that; else
// as a text file is read, its own 8-bit bytes. The parser then takes them as
// ISO-8859-1, one character a byte, and the text goes back to those bytes
// ("?" for a character that a reference names beyond them).
TMarkupEncoding MarkupEncoding(std::string_view S, bool Html) {
  if (DeclaresEncoding(S, Html)) return meDeclared;
  return IsValidUtf8(S.data(), S.size()) ? meUtf8 : meLatin1;
}

std::string Latin1Bytes(const std::string& Utf8) {
  std::string out;
  out.reserve(Utf8.size());
  for (size_t i = 0; i < Utf8.size();) {
    const auto c = uint8_t(Utf8[i]);
    if (c < 0x80) {
      out += char(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && c <= 0xC3 && i + 1 < Utf8.size()) {
      out += char(((c & 0x03) << 6) | (uint8_t(Utf8[i + 1]) & 0x3F));
      i += 2;
    } else {
      out += '?';
      ++i;
      while (i < Utf8.size() && (uint8_t(Utf8[i]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

// Chapter starts in UTF-8 text moved to where they are in its Latin1Bytes.
void MapToLatin1(const std::string& Utf8, std::vector<TBookChapter>& Chapters) {
  std::vector<TBookChapter*> order;
  for (TBookChapter& c : Chapters) order.push_back(&c);
  std::sort(order.begin(), order.end(),
            [](const TBookChapter* a, const TBookChapter* b) { return a->Offset < b->Offset; });
  uint32_t chars = 0;
  size_t i = 0;
  for (TBookChapter* c : order) {
    for (; i < c->Offset && i < Utf8.size(); ++i)
      if ((uint8_t(Utf8[i]) & 0xC0) != 0x80) ++chars;
    c->Offset = chars;
  }
}

bool IsCompressed(std::string_view S) {
  if (StartsWith(S, "BZh")) return S.size() >= 4 && S[3] >= '1' && S[3] <= '9';
  return StartsWith(S, "\x1F\x8B") || StartsWith(S,
                                                 "\xFD"
                                                 "7zXZ");
}

bool HasByteOrderMark(std::string_view S) {
  return StartsWith(S, "\xEF\xBB\xBF") || StartsWith(S, "\xFF\xFE") || StartsWith(S, "\xFE\xFF");
}

bool IsKindleBook(std::string_view S) {
  return S.size() >= 68 && (S.substr(60, 8) == "BOOKMOBI" || S.substr(60, 8) == "TEXtREAd");
}

// The usual names of an EPUB's documents and its EPUB 2 contents.
bool IsEpubDocumentName(const std::string& Name) {
  return EndsWithNoCase(Name, ".xhtml") || EndsWithNoCase(Name, ".html") ||
         EndsWithNoCase(Name, ".htm") || EndsWithNoCase(Name, ".ncx");
}

bool IsTextName(const std::string& Name) {
  return EndsWithNoCase(Name, ".txt") || EndsWithNoCase(Name, ".text");
}

class TBookReader {
 public:
  TBookReader(const std::string& FileName, size_t Size, TReadProgress* Progress)
      : FJob(FileName, Size, Progress) {}

  // The file's bytes S, named Name; Nested for what is inside a compressed
  // file or a zip, which is not unpacked again.
  TBookText Read(std::string_view S, const std::string& Name, bool Nested);

 private:
  TBookText ReadCompressed(std::string_view S, const std::string& Name);
  TBookText ReadZip(std::string_view S);
  TBookText ReadMarkup(std::string_view S, TMarkupKind Kind, bool Xml, const char* Format);
  TBookText ReadEpub(std::string_view S, const std::vector<TZipEntry>& Entries);

  TBookJob FJob;
};

TBookText TBookReader::Read(std::string_view S, const std::string& Name, bool Nested) {
  if (S.empty()) return {};
  if (IsCompressed(S)) {
    if (Nested) FJob.RaiseNotReadable("compressed data inside compressed data");
    return ReadCompressed(S, Name);
  }
  if (StartsWith(S, std::string_view("PK\3\4", 4))) {
    if (Nested) FJob.RaiseNotReadable("a zip archive inside an archive");
    return ReadZip(S);
  }
  if (StartsWith(S, "%PDF-")) return ReadPdfBook(S, FJob);
  if (IsKindleBook(S)) return ReadKindleBook(S, FJob);
  // A byte-order mark makes a text, whatever its bytes look like after it:
  // UTF-16 in Cyrillic or Greek has bytes below 32 in every other place.
  if (!HasByteOrderMark(S))
    if (const char* binary = KnownBinary(S)) FJob.RaiseNotReadable(binary);
  const TMarkupStart start = FindMarkupStart(S);
  if (start.Root == "FictionBook") return ReadMarkup(S, mkFictionBook, true, "FictionBook");
  const bool htmlName = EndsWithNoCase(Name, ".htm") || EndsWithNoCase(Name, ".html") ||
                        EndsWithNoCase(Name, ".xhtml");
  if (start.HtmlDoctype || LooksLikeHtml(S, start) || htmlName)
    return ReadMarkup(S, mkHtml, start.Xml, "HTML");
  return {};
}

TBookText TBookReader::ReadCompressed(std::string_view S, const std::string& Name) {
  std::optional<TUnpacked> unpacked = UnpackCompressed(S.data(), S.size(), FJob.Budget());
  if (!unpacked) {
    if (FJob.Budget().Exceeded()) FJob.RaiseTooLarge();
    FJob.RaiseDamaged("compressed", "it cannot be unpacked");
  }
  FJob.CheckCancelled();
  // What is inside is named as the file without its last extension.
  std::string innerName = Name;
  if (const size_t dot = innerName.rfind('.'); dot != std::string::npos) innerName.resize(dot);
  TBookText book = Read(unpacked->Data, innerName, true);
  if (book.Content == bcText) {
    book.Content = bcUnpacked;
    book.Text = std::move(unpacked->Data);
  }
  if (unpacked->Damaged)
    book.Notice =
        FJob.Name() + " is damaged: Pelvance shows the text up to the damage, the rest is lost";
  return book;
}

TBookText TBookReader::ReadMarkup(std::string_view S, TMarkupKind Kind, bool Xml,
                                  const char* Format) {
  const TMarkupEncoding encoding = MarkupEncoding(S, Kind == mkHtml && !Xml);
  TTextSink sink = FJob.NewSink(S.size());
  // The text is rarely longer than its markup: one block, grown once.
  sink.Text().reserve(std::min(S.size(), sink.Limit()));
  if (Xml) ReadXmlText(S.data(), S.size(), Kind, encoding, sink);
  // XHTML too broken for the XML parser still reads as HTML.
  if (Kind == mkHtml && (!Xml || sink.Text().empty())) {
    sink = FJob.NewSink(S.size());
    ReadHtmlText(S.data(), S.size(), encoding, sink);
  }
  TBookText book = FJob.FinishBook(sink, Format);
  if (encoding == meLatin1) {
    MapToLatin1(book.Text, book.Chapters);
    book.Text = Latin1Bytes(book.Text);
    book.Content = bcUnpacked;
  }
  return book;
}

TBookText TBookReader::ReadZip(std::string_view S) {
  // The members that tell what the archive is, and the book or text it
  // may hold in place of being one. An archive that starts with a mimetype
  // is most likely an EPUB: its documents and contents are read on the same
  // walk, since walking a book of many members twice costs as much as
  // reading it.
  bool mimetypeFirst = false, first = true;
  const auto want = [&](const std::string& n) {
    if (std::exchange(first, false)) mimetypeFirst = n == "mimetype";
    return n == "mimetype" || n == "META-INF/container.xml" || EndsWithNoCase(n, ".opf") ||
           (mimetypeFirst && IsEpubDocumentName(n));
  };
  TZipEntries walked = ReadZipEntries(S.data(), S.size(), want, FJob.Budget());
  if (FJob.Budget().Exceeded()) FJob.RaiseTooLarge();
  std::vector<TZipEntry>& entries = walked.Entries;
  if (!walked.Ok && entries.empty()) FJob.RaiseDamaged("zip", "the archive cannot be opened");
  std::string mimetype;
  bool container = false, word = false;
  for (const TZipEntry& e : entries) {
    if (e.Name == "mimetype") mimetype = e.Data;
    if (e.Name == "META-INF/container.xml") container = true;
    if (e.Name == "word/document.xml") word = true;
  }
  while (!mimetype.empty() &&
         (mimetype.back() == '\n' || mimetype.back() == '\r' || mimetype.back() == ' '))
    mimetype.pop_back();
  if (mimetype == "application/epub+zip" || (container && mimetype.empty()))
    return ReadEpub(S, entries);
  if (word || StartsWith(mimetype, "application/vnd.oasis.opendocument.text"))
    return ReadOfficeBook(S, word ? ofDocx : ofOdt, FJob);
  if (StartsWith(mimetype, "application/vnd.") || StartsWith(mimetype, "application/x-"))
    FJob.RaiseNotReadable("an office document");
  // A zip of one book or text: the one file it holds, else its largest text.
  TZipEntry* pick = nullptr;
  size_t files = 0;
  for (const TZipEntry& e : entries)
    if (!e.Name.empty() && e.Name.back() != '/') ++files;
  std::string pickName;
  {
    // Sizes are known only once read; the names tell which to read.
    std::vector<std::string> candidates;
    for (const TZipEntry& e : entries) {
      if (e.Name.empty() || e.Name.back() == '/') continue;
      const bool book = EndsWithNoCase(e.Name, ".fb2") || EndsWithNoCase(e.Name, ".epub") ||
                        EndsWithNoCase(e.Name, ".html") || EndsWithNoCase(e.Name, ".htm");
      if (files == 1 || book || IsTextName(e.Name)) candidates.push_back(e.Name);
    }
    if (candidates.empty()) FJob.RaiseNotReadable("a zip archive");
    // A book first, else the largest text.
    for (const std::string& c : candidates)
      if (!IsTextName(c) && pickName.empty()) pickName = c;
    if (pickName.empty()) {
      const std::unordered_set<std::string> names(candidates.begin(), candidates.end());
      TZipEntries read = ReadZipEntries(
          S.data(), S.size(), [&](const std::string& n) { return names.count(n) > 0; },
          FJob.Budget());
      if (FJob.Budget().Exceeded()) FJob.RaiseTooLarge();
      entries = std::move(read.Entries);
      for (TZipEntry& e : entries)
        if (e.Read && names.count(e.Name) > 0 &&
            (pick == nullptr || e.Data.size() > pick->Data.size()))
          pick = &e;
      if (pick == nullptr) FJob.RaiseDamaged("zip", "its text cannot be unpacked");
    }
  }
  if (pick == nullptr) {
    TZipEntries read = ReadZipEntries(
        S.data(), S.size(), [&](const std::string& n) { return n == pickName; }, FJob.Budget());
    if (FJob.Budget().Exceeded()) FJob.RaiseTooLarge();
    entries = std::move(read.Entries);
    for (TZipEntry& e : entries)
      if (e.Read && e.Name == pickName) pick = &e;
    if (pick == nullptr) FJob.RaiseDamaged("zip", "its book cannot be unpacked");
  }
  // An EPUB inside a zip is read as the EPUB.
  if (StartsWith(pick->Data, std::string_view("PK\3\4", 4)) &&
      EndsWithNoCase(pick->Name, ".epub")) {
    std::string epub = std::move(pick->Data);
    first = true;
    TZipEntries inner = ReadZipEntries(epub.data(), epub.size(), want, FJob.Budget());
    if (FJob.Budget().Exceeded()) FJob.RaiseTooLarge();
    return ReadEpub(epub, inner.Entries);
  }
  TBookText book = Read(pick->Data, pick->Name, true);
  if (book.Content == bcText) {
    book.Content = bcUnpacked;
    book.Text = std::move(pick->Data);
  }
  return book;
}

// A member's name as a path: "." and ".." steps and doubled slashes gone.
// Names in the archive are as they are: never %-decoded.
std::string MemberName(const std::string& Path) {
  // Most names have no such step: they are taken as they are.
  bool plain = !Path.empty();
  for (size_t i = 0; plain && i <= Path.size();) {
    size_t end = Path.find('/', i);
    if (end == std::string::npos) end = Path.size();
    const std::string_view part(Path.data() + i, end - i);
    plain = !part.empty() && part != "." && part != "..";
    i = end + 1;
  }
  if (plain) return Path;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= Path.size()) {
    size_t end = Path.find('/', i);
    if (end == std::string::npos) end = Path.size();
    const std::string part = Path.substr(i, end - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = end + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// Resolves an href of a document (relative to its folder Base, %-escaped,
// perhaps with a #fragment) to the name of an archive member; the fragment,
// if any, goes to Fragment.
std::string ResolveHref(const std::string& Base, const std::string& Href,
                        std::string* Fragment = nullptr) {
  const size_t hash = Href.find('#');
  if (Fragment != nullptr) *Fragment = hash == std::string::npos ? "" : Href.substr(hash + 1);
  const std::string href = Href.substr(0, hash);
  std::string decoded;
  for (size_t i = 0; i < href.size(); ++i) {
    const auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      c = Lower(c);
      return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    if (href[i] == '%' && i + 2 < href.size() && hex(href[i + 1]) >= 0 && hex(href[i + 2]) >= 0) {
      decoded += char(hex(href[i + 1]) * 16 + hex(href[i + 2]));
      i += 2;
    } else {
      decoded += href[i];
    }
  }
  return MemberName(!decoded.empty() && decoded[0] == '/' ? decoded.substr(1) : Base + decoded);
}

std::string FolderOf(const std::string& Member) {
  const size_t slash = Member.rfind('/');
  return slash == std::string::npos ? "" : Member.substr(0, slash + 1);
}

TBookText TBookReader::ReadEpub(std::string_view S, const std::vector<TZipEntry>& Entries) {
  std::string opfPath;
  for (const TZipEntry& e : Entries)
    if (e.Name == "META-INF/container.xml") opfPath = MemberName(ReadEpubContainer(e.Data));
  const TZipEntry* opf = nullptr;
  for (const TZipEntry& e : Entries)
    if (e.Read && MemberName(e.Name) == opfPath) opf = &e;
  // Without a container, the only package document there is.
  if (opf == nullptr)
    for (const TZipEntry& e : Entries)
      if (e.Read && EndsWithNoCase(e.Name, ".opf")) {
        opf = &e;
        break;
      }
  // The spine's documents as member names, in reading order, and the
  // contents: the navigation document (EPUB 3) or the NCX (EPUB 2).
  std::vector<std::string> order;
  std::unordered_set<std::string> contentsPages;
  std::string navName;
  const TEpubPackage package = opf != nullptr ? ReadEpubPackage(opf->Data) : TEpubPackage();
  if (package.Parsed) {
    const std::string base = FolderOf(MemberName(opf->Name));
    for (const auto& [id, item] : package.Manifest)
      if (item.Nav) navName = ResolveHref(base, item.Href);
    if (navName.empty())
      if (const auto ncx = package.Manifest.find(package.NcxId); ncx != package.Manifest.end())
        navName = ResolveHref(base, ncx->second.Href);
    for (const std::string& href : package.ContentsHrefs)
      contentsPages.insert(ResolveHref(base, href));
    for (const std::string& id : package.Spine) {
      const auto it = package.Manifest.find(id);
      if (it == package.Manifest.end() || it->second.Nav) continue;
      const std::string& type = it->second.MediaType;
      if (!type.empty() && type != "application/xhtml+xml" && type != "text/html") continue;
      order.push_back(ResolveHref(base, it->second.Href));
    }
  }
  // With no usable spine, every (X)HTML document in the archive's order.
  if (order.empty())
    for (const TZipEntry& e : Entries)
      if (EndsWithNoCase(e.Name, ".xhtml") || EndsWithNoCase(e.Name, ".html") ||
          EndsWithNoCase(e.Name, ".htm"))
        order.push_back(MemberName(e.Name));
  if (order.empty()) FJob.RaiseDamaged("EPUB", "it names no documents to read");

  // Names in lower case: a member whose name differs from the manifest's in
  // case only is read too (the exact name wins below, where both are there).
  std::unordered_set<std::string> wanted;
  for (const std::string& o : order) wanted.insert(LowerCase(o));
  if (!navName.empty()) wanted.insert(LowerCase(navName));
  const auto listed = [&](const std::string& n) {
    return wanted.count(LowerCase(MemberName(n))) > 0;
  };
  // The walk that found the package has most often read them all already.
  TZipEntries read;
  const std::vector<TZipEntry>* members = &Entries;
  if (std::any_of(Entries.begin(), Entries.end(),
                  [&](const TZipEntry& e) { return !e.Read && listed(e.Name); })) {
    read = ReadZipEntries(S.data(), S.size(), listed, FJob.Budget());
    if (FJob.Budget().Exceeded()) FJob.RaiseTooLarge();
    members = &read.Entries;
  }
  FJob.CheckCancelled();
  std::unordered_map<std::string, const TZipEntry*> exact, folded;
  for (const TZipEntry& d : *members) {
    if (!d.Read) continue;
    exact.emplace(MemberName(d.Name), &d);
    folded.emplace(LowerCase(MemberName(d.Name)), &d);
  }
  const auto find = [&](const std::string& name) -> const TZipEntry* {
    // The exact name first; failing that, one that differs in case only.
    if (const auto it = exact.find(name); it != exact.end()) return it->second;
    if (const auto it = folded.find(LowerCase(name)); it != folded.end()) return it->second;
    return nullptr;
  };

  // The contents, as members and anchors in them; the landmarks name the
  // contents page that the guide may not.
  TEpubNav nav;
  std::vector<std::string> navKeys;
  std::unordered_set<std::string> anchors;
  if (const TZipEntry* navDoc = navName.empty() ? nullptr : find(navName)) {
    nav = ReadEpubNav(navDoc->Data);
    const std::string base = FolderOf(navName);
    for (const std::string& href : nav.ContentsPages) contentsPages.insert(ResolveHref(base, href));
    for (const TEpubNavPoint& p : nav.Contents) {
      std::string fragment;
      std::string member = ResolveHref(base, p.Href, &fragment);
      if (const TZipEntry* d = find(member)) member = MemberName(d->Name);
      navKeys.push_back(member + "#" + fragment);
      anchors.insert(navKeys.back());
    }
  }

  std::vector<const TZipEntry*> documents;
  std::unordered_set<const TZipEntry*> done;
  size_t markup = 0;
  for (const std::string& name : order) {
    const TZipEntry* doc = find(name);
    // A missing document leaves the others; one named twice is read once;
    // the contents page is left out.
    if (doc == nullptr || !done.insert(doc).second) continue;
    if (contentsPages.count(MemberName(doc->Name)) > 0 || contentsPages.count(name) > 0) continue;
    documents.push_back(doc);
    markup += doc->Data.size();
  }

  TTextSink sink = FJob.NewSink(markup);
  sink.Text().reserve(std::min(markup, sink.Limit()));
  size_t passed = 0;
  TXhtmlDocuments xhtml;
  for (const TZipEntry* doc : documents) {
    const std::string member = MemberName(doc->Name);
    sink.SetAnchors(&anchors, member);
    sink.MarkAnchor("");
    const size_t before = sink.Text().size();
    xhtml.Read(doc->Data.data(), doc->Data.size(), sink);
    // EPUB documents are Unicode: UTF-8 unless they say otherwise.
    if (sink.Text().size() == before && !sink.Stopped())
      ReadHtmlText(doc->Data.data(), doc->Data.size(),
                   DeclaresEncoding(doc->Data, true) ? meDeclared : meUtf8, sink);
    if (sink.Stopped()) break;
    sink.EndParagraph();
    passed += doc->Data.size();
    FJob.Report(passed, markup);
  }
  sink.SetAnchors(nullptr, {});
  const std::unordered_map<std::string, uint32_t> places = sink.Anchors();
  TBookText book = FJob.FinishBook(sink, "EPUB");
  // The headings the documents hold give way to the book's own contents.
  if (!nav.Contents.empty()) {
    book.Chapters.clear();
    for (size_t i = 0; i < nav.Contents.size(); ++i) {
      const auto it = places.find(navKeys[i]);
      if (it == places.end() || it->second >= book.Text.size()) continue;
      book.Chapters.push_back({nav.Contents[i].Label, it->second, nav.Contents[i].Level});
    }
  }
  return book;
}

}  // namespace

TBookText ReadBookFile(const char* Data, size_t Size, const std::string& FileName,
                       TReadProgress* Progress) {
  TBookReader reader(FileName, Size, Progress);
  return reader.Read(std::string_view(Data, Size), FileName, false);
}
