#include "books/BookFile.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "books/Archive.h"
#include "books/Markup.h"
#include "platform/encoding/Nls.h"
#include "platform/os/Paths.h"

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

// The sentences the user sees. Name is the file's name without its folder.
[[noreturn]] void RaiseNotReadable(const std::string& Name, const char* LooksLike) {
  throw EBookError(Name + " is not a text or book file that Pelvance can read (it looks like " +
                   LooksLike + ")");
}

[[noreturn]] void RaiseDamaged(const std::string& Name, const char* Format, const char* Why) {
  throw EBookError(Name + " is a damaged " + Format + " file that Pelvance cannot read (" + Why +
                   ")");
}

[[noreturn]] void RaiseTooLarge(const std::string& Name, const TUnpackBudget& Budget) {
  if (Budget.HitAbsoluteLimit())
    throw EBookError(Name + " unpacks to more than 1 GiB, more than Pelvance reads of one book");
  throw EBookError(Name + " unpacks to more than 200 times its own size, which no book does; " +
                   "Pelvance stopped reading it");
}

// What a binary file looks like, from its first bytes, or nullptr.
const char* KnownBinary(std::string_view S) {
  struct TMagic {
    size_t Offset;
    std::string_view Bytes;
    const char* Name;
  };
  static constexpr TMagic magics[] = {
      {0, "%PDF-", "PDF"},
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
      {60, "BOOKMOBI", "a Kindle (MOBI) book"},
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
  S = S.substr(0, 65536);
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
  S = S.substr(0, Html ? 4096 : 256);
  if (StartsWith(S, "\xEF\xBB\xBF") || StartsWith(S, "\xFF\xFE") || StartsWith(S, "\xFE\xFF"))
    return true;
  for (size_t i = 0; i + 8 <= S.size(); ++i)
    if (Html ? StartsWithNoCase(S.substr(i), "charset") : StartsWith(S.substr(i), "encoding"))
      return true;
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

// The parser passes on what it could not decode in a damaged document; the
// book's text is UTF-8 all the same, with "?" for each broken sequence.
std::string ValidUtf8(std::string Text) {
  if (IsValidUtf8(Text.data(), Text.size())) return Text;
  std::string out;
  out.reserve(Text.size());
  size_t i = 0;
  while (i < Text.size()) {
    const auto c = uint8_t(Text[i]);
    const size_t n = c < 0x80             ? 1
                     : (c & 0xE0) == 0xC0 ? 2
                     : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4
                                          : 0;
    if (n > 0 && i + n <= Text.size() && IsValidUtf8(Text.data() + i, n)) {
      out.append(Text, i, n);
      i += n;
    } else {
      out += '?';
      ++i;
    }
  }
  return out;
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

class TBookReader {
 public:
  TBookReader(const std::string& FileName, size_t Size)
      : FName(ExtractFileName(FileName)), FBudget(Size) {}

  TBookContent Read(std::string_view S, const std::string& Name, bool MayUnpack, std::string& Text);

 private:
  TBookContent ReadZip(std::string_view S, std::string& Text);
  TBookContent ReadMarkup(std::string_view S, TMarkupKind Kind, bool Xml, const char* Format,
                          std::string& Text);
  void ReadEpubDocument(const std::string& Doc, TTextSink& Sink);
  TBookContent ReadEpub(std::string_view S, const std::vector<TZipEntry>& Entries,
                        std::string& Text);
  // A book's text is held to the budget too: markup may declare entities
  // that stand for more text than they take.
  TTextSink NewSink() const { return TTextSink(FBudget.Limit()); }

  std::string FName;
  TUnpackBudget FBudget;
};

TBookContent TBookReader::Read(std::string_view S, const std::string& Name, bool MayUnpack,
                               std::string& Text) {
  if (S.empty()) return bcText;
  if (StartsWith(S, "\x1F\x8B") || StartsWith(S, "BZh") ||
      StartsWith(S,
                 "\xFD"
                 "7zXZ")) {
    if (StartsWith(S, "BZh") && (S.size() < 4 || S[3] < '1' || S[3] > '9')) return bcText;
    if (!MayUnpack) RaiseNotReadable(FName, "compressed data inside compressed data");
    std::optional<std::string> unpacked = UnpackCompressed(S.data(), S.size(), FBudget);
    if (!unpacked) {
      if (FBudget.Exceeded()) RaiseTooLarge(FName, FBudget);
      RaiseDamaged(FName, "compressed", "it cannot be unpacked");
    }
    std::string inner = std::move(*unpacked);
    // What is inside is named as the file without its last extension.
    std::string innerName = Name;
    if (const size_t dot = innerName.rfind('.'); dot != std::string::npos) innerName.resize(dot);
    std::string text;
    const TBookContent content = Read(inner, innerName, false, text);
    if (content == bcText) {
      Text = std::move(inner);
      return bcUnpacked;
    }
    Text = std::move(text);
    return content;
  }
  if (StartsWith(S, std::string_view("PK\3\4", 4))) return ReadZip(S, Text);
  if (const char* binary = KnownBinary(S)) RaiseNotReadable(FName, binary);
  const TMarkupStart start = FindMarkupStart(S);
  if (start.Root == "FictionBook") return ReadMarkup(S, mkFictionBook, true, "FictionBook", Text);
  const bool htmlName = EndsWithNoCase(Name, ".htm") || EndsWithNoCase(Name, ".html") ||
                        EndsWithNoCase(Name, ".xhtml");
  if (start.HtmlDoctype || LooksLikeHtml(S, start) || htmlName)
    return ReadMarkup(S, mkHtml, start.Xml, "HTML", Text);
  return bcText;
}

TBookContent TBookReader::ReadMarkup(std::string_view S, TMarkupKind Kind, bool Xml,
                                     const char* Format, std::string& Text) {
  const TMarkupEncoding encoding = MarkupEncoding(S, Kind == mkHtml && !Xml);
  TTextSink sink = NewSink();
  // The text is rarely longer than its markup: one block, grown once.
  sink.Text().reserve(S.size());
  if (Xml) ReadXmlText(S.data(), S.size(), Kind, encoding, sink);
  // XHTML too broken for the XML parser still reads as HTML.
  if (Kind == mkHtml && (!Xml || sink.Text().empty())) {
    sink = NewSink();
    ReadHtmlText(S.data(), S.size(), encoding, sink);
  }
  if (sink.Exceeded()) RaiseTooLarge(FName, FBudget);
  if (sink.Text().empty()) RaiseDamaged(FName, Format, "no text could be read from it");
  if (encoding == meLatin1) {
    Text = Latin1Bytes(sink.TakeText());
    return bcUnpacked;
  }
  Text = ValidUtf8(sink.TakeText());
  return bcBook;
}

TBookContent TBookReader::ReadZip(std::string_view S, std::string& Text) {
  std::vector<TZipEntry> entries;
  bool fb2Wanted = true;
  const auto want = [&](const std::string& n) {
    if (n == "mimetype" || n == "META-INF/container.xml" || EndsWithNoCase(n, ".opf")) return true;
    if (fb2Wanted && EndsWithNoCase(n, ".fb2")) {
      fb2Wanted = false;
      return true;
    }
    return false;
  };
  const bool ok = ReadZipEntries(S.data(), S.size(), want, FBudget, entries);
  if (FBudget.Exceeded()) RaiseTooLarge(FName, FBudget);
  if (!ok && entries.empty()) RaiseDamaged(FName, "zip", "the archive cannot be opened");
  std::string mimetype;
  bool container = false, officeDocument = false;
  for (const TZipEntry& e : entries) {
    if (e.Name == "mimetype") mimetype = e.Data;
    if (e.Name == "META-INF/container.xml") container = true;
    if (e.Name == "[Content_Types].xml") officeDocument = true;
  }
  while (!mimetype.empty() &&
         (mimetype.back() == '\n' || mimetype.back() == '\r' || mimetype.back() == ' '))
    mimetype.pop_back();
  if (mimetype == "application/epub+zip" || (container && mimetype.empty()))
    return ReadEpub(S, entries, Text);
  for (const TZipEntry& e : entries)
    if (EndsWithNoCase(e.Name, ".fb2")) {
      if (!e.Read) RaiseDamaged(FName, "FictionBook", "its book cannot be unpacked");
      std::string text;
      const TBookContent content = Read(e.Data, e.Name, false, text);
      if (content == bcText) RaiseDamaged(FName, "FictionBook", "its book is no FictionBook");
      Text = std::move(text);
      return content;
    }
  if (officeDocument || StartsWith(mimetype, "application/vnd."))
    RaiseNotReadable(FName, "an office document");
  RaiseNotReadable(FName, "a zip archive");
}

// Resolves an href of the package document (relative to its folder,
// %-escaped, perhaps with a #fragment) to the name of an archive member.
std::string ResolveHref(const std::string& Base, const std::string& Href) {
  std::string href = Href.substr(0, Href.find('#'));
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
  std::string path = !decoded.empty() && decoded[0] == '/' ? decoded.substr(1) : Base + decoded;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(i, end - i);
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

std::string MemberName(const std::string& Name) {
  return ResolveHref("", Name);
}

TBookContent TBookReader::ReadEpub(std::string_view S, const std::vector<TZipEntry>& Entries,
                                   std::string& Text) {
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
  // The spine's documents as member names, in reading order.
  std::vector<std::string> order;
  TEpubPackage package;
  if (opf != nullptr && ReadEpubPackage(opf->Data, package)) {
    const std::string opfName = MemberName(opf->Name);
    const size_t slash = opfName.rfind('/');
    const std::string base = slash == std::string::npos ? "" : opfName.substr(0, slash + 1);
    for (const std::string& id : package.Spine) {
      const auto it = package.Manifest.find(id);
      if (it == package.Manifest.end() || it->second.Nav) continue;
      const std::string& type = it->second.MediaType;
      if (!type.empty() && type != "application/xhtml+xml" && type != "text/html") continue;
      order.push_back(ResolveHref(base, it->second.Href));
    }
  }
  // With no usable spine, every (X)HTML document in the archive's order.
  const bool fromSpine = !order.empty();
  if (!fromSpine)
    for (const TZipEntry& e : Entries)
      if (EndsWithNoCase(e.Name, ".xhtml") || EndsWithNoCase(e.Name, ".html") ||
          EndsWithNoCase(e.Name, ".htm"))
        order.push_back(MemberName(e.Name));
  if (order.empty()) RaiseDamaged(FName, "EPUB", "it names no documents to read");

  // Names as the spine has them, and in lower case for members whose names
  // differ from the manifest's in case only.
  std::unordered_set<std::string> wanted;
  for (const std::string& o : order) {
    wanted.insert(o);
    wanted.insert(LowerCase(o));
  }
  const auto listed = [&](const std::string& n) {
    const std::string m = MemberName(n);
    return wanted.count(m) > 0 || wanted.count(LowerCase(m)) > 0;
  };
  std::vector<TZipEntry> documents;
  ReadZipEntries(S.data(), S.size(), listed, FBudget, documents);
  if (FBudget.Exceeded()) RaiseTooLarge(FName, FBudget);
  std::unordered_map<std::string, const TZipEntry*> exact, folded;
  size_t markup = 0;
  for (const TZipEntry& d : documents) {
    if (!d.Read) continue;
    exact.emplace(MemberName(d.Name), &d);
    folded.emplace(LowerCase(MemberName(d.Name)), &d);
    markup += d.Data.size();
  }

  TTextSink sink = NewSink();
  sink.Text().reserve(markup);
  std::unordered_set<const TZipEntry*> done;
  for (const std::string& name : order) {
    // The exact name first; failing that, one that differs in case only.
    const TZipEntry* doc = nullptr;
    if (const auto it = exact.find(name); it != exact.end())
      doc = it->second;
    else if (const auto folds = folded.find(LowerCase(name)); folds != folded.end())
      doc = folds->second;
    // A missing document leaves the others; one named twice is read once.
    if (doc == nullptr || !done.insert(doc).second) continue;
    ReadEpubDocument(doc->Data, sink);
    if (sink.Exceeded()) RaiseTooLarge(FName, FBudget);
    sink.EndParagraph();
  }
  if (sink.Text().empty()) RaiseDamaged(FName, "EPUB", "no text could be read from it");
  Text = ValidUtf8(sink.TakeText());
  return bcBook;
}

void TBookReader::ReadEpubDocument(const std::string& Doc, TTextSink& Sink) {
  const size_t before = Sink.Text().size();
  ReadXmlText(Doc.data(), Doc.size(), mkHtml, meDeclared, Sink);
  // EPUB documents are Unicode: UTF-8 unless they say otherwise.
  if (Sink.Text().size() == before && !Sink.Exceeded())
    ReadHtmlText(Doc.data(), Doc.size(), DeclaresEncoding(Doc, true) ? meDeclared : meUtf8, Sink);
}

}  // namespace

TBookText ReadBookFile(const char* Data, size_t Size, const std::string& FileName) {
  TBookReader reader(FileName, Size);
  TBookText result;
  result.Content = reader.Read(std::string_view(Data, Size), FileName, true, result.Text);
  return result;
}
