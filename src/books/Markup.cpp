#include "books/Markup.h"

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/encoding/CharInfo.h"

namespace {

// XML's white space: space, tab, CR and LF.
constexpr auto WhiteSpace = [] {
  std::array<uint8_t, 256> t{};
  t[' '] = t['\t'] = t['\r'] = t['\n'] = 1;
  return t;
}();

}  // namespace

void TTextSink::AddText(const char* Data, size_t Size) {
  if (FExceeded) return;
  // The piece and one line break before it at most; the bound is checked
  // once, for the piece as a whole.
  const size_t old = FText.size();
  if (Size + 1 > FLimit - old) {
    FExceeded = true;
    return;
  }
  FText.resize(old + Size + 1);
  char* const begin = FText.data();
  char* o = begin + old;
  const auto* p = reinterpret_cast<const uint8_t*>(Data);
  size_t i = 0;
  if (FPendingBreak) {
    // White space before the paragraph's first character vanishes; the
    // space that ended the last paragraph becomes the line break.
    while (i < Size && WhiteSpace[p[i]]) ++i;
    if (i == Size) {
      FText.resize(old);
      return;
    }
    if (o != begin) {
      if (o[-1] == ' ') --o;
      *o++ = '\n';
    }
    FPendingBreak = false;
    FAfterSpace = 1;
  }
  // Without branches: white space is written as a space that stays only
  // when no space stands before it.
  uint32_t after = FAfterSpace;
  for (; i < Size; ++i) {
    const uint8_t c = p[i];
    const uint32_t s = WhiteSpace[c];
    *o = s ? ' ' : char(c);
    o += 1 - (s & after);
    after = s;
  }
  FAfterSpace = after;
  FText.resize(size_t(o - begin));
  if (FPendingHeading > 0 || !FPendingAnchors.empty()) PlaceMarks(old);
}

void TTextSink::PlaceMarks(size_t From) {
  const size_t at = FText.find_first_not_of(" \n", From);
  if (at == std::string::npos || at > UINT32_MAX) return;
  if (FPendingHeading > 0) {
    FChapters.push_back({{}, uint32_t(at), uint8_t(FPendingHeading)});
    FOpenHeading = int32_t(FChapters.size()) - 1;
    FPendingHeading = 0;
  }
  for (std::string& key : FPendingAnchors) FAnchors.emplace(std::move(key), uint32_t(at));
  FPendingAnchors.clear();
}

void TTextSink::StartHeading(uint8_t Level) {
  EndHeading();
  FPendingHeading = std::max<int32_t>(Level, 1);
}

void TTextSink::EndHeading() {
  FPendingHeading = 0;
  if (FOpenHeading < 0) return;
  TBookChapter& c = FChapters[size_t(FOpenHeading)];
  FOpenHeading = -1;
  // A title is one line, and a heading that runs on for pages is cut.
  constexpr size_t longest = 200;
  std::string title = c.Offset < FText.size() ? FText.substr(c.Offset, longest) : std::string();
  for (char& ch : title)
    if (ch == '\n') ch = ' ';
  if (title.size() == longest) {
    // No character cut in two.
    size_t lead = title.size();
    while (lead > 0 && (uint8_t(title[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead > 0) {
      const auto c = uint8_t(title[lead - 1]);
      const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (title.size() - (lead - 1) < n) title.resize(lead - 1);
    }
  }
  while (!title.empty() && title.back() == ' ') title.pop_back();
  c.Title = std::move(title);
}

void TTextSink::MarkAnchor(std::string_view Id) {
  if (FWanted == nullptr) return;
  std::string key = FAnchorPrefix;
  key += '#';
  key += Id;
  if (FWanted->count(key) > 0 && FAnchors.count(key) == 0)
    FPendingAnchors.push_back(std::move(key));
}

std::string TTextSink::TakeText() {
  EndHeading();
  if (!FText.empty() && FText.back() == ' ') FText.pop_back();
  FAfterSpace = 1;
  return std::move(FText);
}

namespace {

// What an element does to the text.
enum TRole : uint8_t {
  rlInline,    // its text runs on in the paragraph
  rlBlock,     // a paragraph ends before and after it
  rlCell,      // a table cell: a space before and after it
  rlSkip,      // nothing inside it shows
  rlPre,       // a block whose line ends end paragraphs
  rlHeading,   // a block that starts a chapter
  rlSection,   // a FictionBook section: a block that holds a level of chapters
  rlFb2Body,   // a FictionBook body
  rlFb2Title,  // a FictionBook title: a section's heading
};

struct TRoleOf {
  TRole Role = rlInline;
  uint8_t Level = 0;  // of a heading
};
using TRoleTable = std::unordered_map<std::string_view, TRoleOf>;

const TRoleTable& HtmlRoles() {
  static const TRoleTable table = [] {
    TRoleTable t;
    for (const char* n :
         {"address", "article",  "aside",      "blockquote", "body",   "br",    "caption",
          "center",  "dd",       "details",    "dialog",     "dir",    "div",   "dl",
          "dt",      "fieldset", "figcaption", "figure",     "footer", "form",  "frameset",
          "h4",      "h5",       "h6",         "header",     "hgroup", "hr",    "html",
          "legend",  "li",       "main",       "menu",       "nav",    "ol",    "p",
          "section", "summary",  "table",      "tbody",      "tfoot",  "thead", "tr",
          "ul"})
      t.emplace(n, TRoleOf{rlBlock});
    t.emplace("h1", TRoleOf{rlHeading, 1});
    t.emplace("h2", TRoleOf{rlHeading, 2});
    t.emplace("h3", TRoleOf{rlHeading, 3});
    t.emplace("td", TRoleOf{rlCell});
    t.emplace("th", TRoleOf{rlCell});
    t.emplace("pre", TRoleOf{rlPre});
    for (const char* n : {"head", "title", "style", "script", "template", "noscript", "svg",
                          "object", "select", "textarea", "rp"})
      t.emplace(n, TRoleOf{rlSkip});
    return t;
  }();
  return table;
}

const TRoleTable& FictionBookRoles() {
  static const TRoleTable table = [] {
    TRoleTable t;
    for (const char* n : {"p", "v", "subtitle", "text-author", "epigraph", "poem", "stanza", "cite",
                          "empty-line", "date", "table", "tr", "annotation"})
      t.emplace(n, TRoleOf{rlBlock});
    t.emplace("section", TRoleOf{rlSection});
    t.emplace("title", TRoleOf{rlFb2Title});
    t.emplace("td", TRoleOf{rlCell});
    t.emplace("th", TRoleOf{rlCell});
    for (const char* n : {"description", "binary", "image", "stylesheet"})
      t.emplace(n, TRoleOf{rlSkip});
    t.emplace("body", TRoleOf{rlFb2Body});
    return t;
  }();
  return table;
}

bool HasToken(std::string_view List, std::string_view Token) {
  size_t i = 0;
  while (i < List.size()) {
    while (i < List.size() && (List[i] == ' ' || List[i] == '\t' || List[i] == '\n')) ++i;
    size_t end = List.find_first_of(" \t\n", i);
    if (end == std::string_view::npos) end = List.size();
    if (end > i && List.substr(i, end - i) == Token) return true;
    i = end;
  }
  return false;
}

// The attributes of an element that decide how it reads.
struct TAttrs {
  std::string_view Name;      // name: which FictionBook body, an old-style anchor
  std::string_view Id;        // id: an anchor
  std::string_view EpubType;  // epub:type
  std::string_view Role;      // role (ARIA)
  std::string_view Class;     // class
  bool Hidden = false;        // hidden: not shown
};

// What a book marks as not part of the reading text: its contents and
// landmarks, notes, note references and the links back from notes.
bool IsApparatus(const TAttrs& A) {
  static constexpr std::string_view types[] = {"toc",       "landmarks", "page-list", "footnote",
                                               "footnotes", "endnote",   "endnotes",  "rearnote",
                                               "rearnotes", "noteref",   "backlink",  "annoref"};
  static constexpr std::string_view roles[] = {"doc-toc",      "doc-endnotes", "doc-endnote",
                                               "doc-footnote", "doc-noteref",  "doc-backlink",
                                               "doc-pagelist"};
  if (!A.EpubType.empty())
    for (std::string_view t : types)
      if (HasToken(A.EpubType, t)) return true;
  if (!A.Role.empty())
    for (std::string_view r : roles)
      if (HasToken(A.Role, r)) return true;
  // Notes as pandoc marks them where EPUB 2 has no epub:type.
  static constexpr std::string_view classes[] = {"footnote-ref", "footnote-back", "footnotes"};
  if (!A.Class.empty())
    for (std::string_view c : classes)
      if (HasToken(A.Class, c)) return true;
  return A.Hidden;
}

// An entity libxml2 inlines as it stands, as it does &amp;: how the HTML
// entities that XHTML books use without declaring them are read.
struct TInlineEntity {
  TInlineEntity() = default;
  TInlineEntity(const TInlineEntity&) = delete;
  TInlineEntity& operator=(const TInlineEntity&) = delete;
  // A declaration of the same name hands the entity its original text to
  // keep (libxml2 looks the name up through the parser's handler).
  ~TInlineEntity() {
    if (Entity.orig != nullptr) xmlFree(Entity.orig);
  }
  xmlEntity Entity{};
  std::string Name, Content;
};

// The HTML entity of a name, from libxml2's table. Its lookup is marked
// deprecated from libxml2 2.14 on, with nothing offered in its place for a
// SAX reader that resolves entities itself; it is still there and right.
const htmlEntityDesc* LookUpHtmlEntity(const xmlChar* Name) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return htmlEntityLookup(Name);
#pragma GCC diagnostic pop
}

// libxml2 2.12 made the error it hands to a handler const.
#if LIBXML_VERSION >= 21200
using TXmlErrorArg = const xmlError*;
#else
using TXmlErrorArg = xmlErrorPtr;
#endif

void IgnoreError(void*, TXmlErrorArg) {}
#if LIBXML_VERSION < 21300
void IgnoreMessage(void*, const char*, ...) {}
#endif

// Damaged books are read past in silence. Before 2.13 libxml2 reports some
// errors (of its input decoding, for one) through its per-thread handlers,
// not the parser's; from 2.13 on each parser has its own.
void InitLibxml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
#if LIBXML_VERSION < 21300
  xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
  xmlSetStructuredErrorFunc(nullptr, IgnoreError);
#endif
}

void SilenceParser([[maybe_unused]] xmlParserCtxtPtr Ctxt) {
#if LIBXML_VERSION >= 21300
  xmlCtxtSetErrorHandler(Ctxt, IgnoreError, nullptr);
#endif
}

// The state of one document's walk, reached from the parser's _private.
class TMarkupReader {
 public:
  TMarkupReader(TMarkupKind Kind, TTextSink& Sink)
      : FRoles(Kind == mkFictionBook ? FictionBookRoles() : HtmlRoles()),
        FFictionBook(Kind == mkFictionBook),
        FSink(Sink) {}

  void Start(std::string_view Name, const TAttrs& A) {
    ++FDepth;
    if (FSkipFrom > 0) return;
    if (!A.Id.empty()) FSink.MarkAnchor(A.Id);
    if (!FFictionBook && !A.Name.empty() && Name == "a") FSink.MarkAnchor(A.Name);
    if (IsApparatus(A)) {
      FSkipFrom = FDepth;
      return;
    }
    const auto it = FRoles.find(Name);
    const TRoleOf role = it == FRoles.end() ? TRoleOf{} : it->second;
    switch (role.Role) {
      case rlInline:
        break;
      case rlBlock:
        FSink.EndParagraph();
        break;
      case rlHeading:
        FSink.EndParagraph();
        if (FHeadingFrom == 0) {
          FHeadingFrom = FDepth;
          FSink.StartHeading(role.Level);
        }
        break;
      case rlSection:
        FSink.EndParagraph();
        ++FSections;
        break;
      case rlFb2Title:
        FSink.EndParagraph();
        // A section's title starts a chapter; the body's is the book's.
        if (FHeadingFrom == 0 && FSections > 0 && FInBody) {
          FHeadingFrom = FDepth;
          FSink.StartHeading(uint8_t(std::min<int32_t>(FSections, 255)));
        }
        break;
      case rlCell:
        FSink.AddSpace();
        break;
      case rlPre:
        FSink.EndParagraph();
        ++FPre;
        break;
      case rlSkip:
        FSkipFrom = FDepth;
        break;
      case rlFb2Body:
        // The first body is the book; the others hold its notes and comments.
        if (FBodyDone || A.Name == "notes" || A.Name == "comments")
          FSkipFrom = FDepth;
        else
          FInBody = true;
        FSink.EndParagraph();
        break;
    }
  }

  void End(std::string_view Name) {
    const int32_t depth = FDepth--;
    if (FSkipFrom > 0) {
      if (depth == FSkipFrom) FSkipFrom = 0;
      return;
    }
    const auto it = FRoles.find(Name);
    const TRole role = it == FRoles.end() ? rlInline : it->second.Role;
    if (role == rlBlock || role == rlHeading || role == rlFb2Title) FSink.EndParagraph();
    if (depth == FHeadingFrom) {
      FSink.EndHeading();
      FHeadingFrom = 0;
    }
    if (role == rlSection && FSections > 0) {
      FSink.EndParagraph();
      --FSections;
    }
    if (role == rlCell) FSink.AddSpace();
    if (role == rlPre) {
      FSink.EndParagraph();
      if (FPre > 0) --FPre;
    }
    if (role == rlFb2Body && FInBody) {
      FInBody = false;
      FBodyDone = true;
      FSink.EndParagraph();
    }
  }

  void Characters(const char* Data, size_t Size) {
    if (FSkipFrom > 0 || (FFictionBook && !FInBody)) return;
    if (FPre == 0) {
      FSink.AddText(Data, Size);
      return;
    }
    for (;;) {
      const auto* lf = static_cast<const char*>(std::memchr(Data, '\n', Size));
      const size_t n = lf == nullptr ? Size : size_t(lf - Data);
      FSink.AddText(Data, n);
      if (lf == nullptr) return;
      FSink.EndParagraph();
      Data += n + 1;
      Size -= n + 1;
    }
  }

  xmlEntityPtr HtmlEntity(const xmlChar* Name) {
    const std::string name(reinterpret_cast<const char*>(Name));
    auto& slot = FEntities[name];
    if (!slot) {
      // Any other name, a DTD's own entities among them, stands for
      // nothing: read as an empty entity, it costs the parser no error.
      const htmlEntityDesc* desc = LookUpHtmlEntity(Name);
      slot = std::make_unique<TInlineEntity>();
      slot->Name = name;
      if (desc != nullptr) AppendUtf8(slot->Content, char32_t(desc->value));
      xmlEntity& e = slot->Entity;
      e.type = XML_ENTITY_DECL;
      e.etype = XML_INTERNAL_PREDEFINED_ENTITY;
      e.name = reinterpret_cast<const xmlChar*>(slot->Name.c_str());
      e.content = reinterpret_cast<xmlChar*>(slot->Content.data());
      e.length = int(slot->Content.size());
    }
    return &slot->Entity;
  }

  bool Stopped() const { return FSink.Stopped(); }

 private:
  const TRoleTable& FRoles;
  bool FFictionBook;
  TTextSink& FSink;
  int32_t FDepth = 0;
  int32_t FSkipFrom = 0;     // the depth of the element whose inside is skipped, or 0
  int32_t FHeadingFrom = 0;  // the depth of the heading being read, or 0
  int32_t FSections = 0;     // FictionBook sections open
  int32_t FPre = 0;
  bool FInBody = false, FBodyDone = false;
  std::unordered_map<std::string, std::unique_ptr<TInlineEntity>> FEntities;
};

TMarkupReader& ReaderOf(void* Ctx) {
  return *static_cast<TMarkupReader*>(static_cast<xmlParserCtxtPtr>(Ctx)->_private);
}

std::string_view View(const xmlChar* S) {
  return S == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(S));
}

void StopWhenFull(void* Ctx) {
  if (ReaderOf(Ctx).Stopped()) xmlStopParser(static_cast<xmlParserCtxtPtr>(Ctx));
}

void OnCharacters(void* Ctx, const xmlChar* Ch, int Len) {
  if (Len <= 0) return;
  ReaderOf(Ctx).Characters(reinterpret_cast<const char*>(Ch), size_t(Len));
  StopWhenFull(Ctx);
}

constexpr std::string_view OpsNamespace = "http://www.idpf.org/2007/ops";

void OnStartElementNs(void* Ctx, const xmlChar* LocalName, const xmlChar*, const xmlChar*, int,
                      const xmlChar**, int NbAttributes, int, const xmlChar** Attributes) {
  TAttrs attrs;
  for (int i = 0; i < NbAttributes; ++i) {
    const xmlChar** a = Attributes + 5 * i;  // local name, prefix, URI, value, end
    if (a[3] == nullptr || a[4] < a[3]) continue;
    const std::string_view value(reinterpret_cast<const char*>(a[3]), size_t(a[4] - a[3]));
    const std::string_view name = View(a[0]), prefix = View(a[1]), uri = View(a[2]);
    if (prefix.empty()) {
      if (name == "name") attrs.Name = value;
      if (name == "id") attrs.Id = value;
      if (name == "role") attrs.Role = value;
      if (name == "class") attrs.Class = value;
      if (name == "hidden") attrs.Hidden = true;
      // Kindle books keep epub:type without its prefix.
      if (name == "type" && attrs.EpubType.empty()) attrs.EpubType = value;
    } else if (name == "type" && (uri == OpsNamespace || prefix == "epub")) {
      attrs.EpubType = value;
    } else if (name == "id" && prefix == "xml") {
      attrs.Id = value;
    }
  }
  ReaderOf(Ctx).Start(View(LocalName), attrs);
}

void OnEndElementNs(void* Ctx, const xmlChar* LocalName, const xmlChar*, const xmlChar*) {
  ReaderOf(Ctx).End(View(LocalName));
}

void OnStartElement(void* Ctx, const xmlChar* Name, const xmlChar** Atts) {
  TAttrs attrs;
  for (const xmlChar** a = Atts; a != nullptr && a[0] != nullptr; a += 2) {
    const std::string_view name = View(a[0]), value = View(a[1]);
    if (name == "name") attrs.Name = value;
    if (name == "id") attrs.Id = value;
    if (name == "role") attrs.Role = value;
    if (name == "class") attrs.Class = value;
    if (name == "hidden") attrs.Hidden = true;
    if (name == "epub:type" || (name == "type" && attrs.EpubType.empty())) attrs.EpubType = value;
  }
  ReaderOf(Ctx).Start(View(Name), attrs);
}

void OnEndElement(void* Ctx, const xmlChar* Name) {
  ReaderOf(Ctx).End(View(Name));
}

// Only XML's own five entities and HTML's are expanded: what a document's
// DTD declares is never, so no entity can stand for more text than it takes.
xmlEntityPtr OnGetEntity(void* Ctx, const xmlChar* Name) {
  if (xmlEntityPtr predefined = xmlGetPredefinedEntity(Name)) return predefined;
  return ReaderOf(Ctx).HtmlEntity(Name);
}

xmlEntityPtr NoEntity(void*, const xmlChar*) {
  return nullptr;
}

xmlEntityPtr OnlyPredefinedEntity(void*, const xmlChar* Name) {
  return xmlGetPredefinedEntity(Name);
}

struct TParserFree {
  void operator()(xmlParserCtxt* Ctxt) const {
    if (Ctxt->myDoc != nullptr) xmlFreeDoc(Ctxt->myDoc);
    Ctxt->myDoc = nullptr;
    xmlFreeParserCtxt(Ctxt);
  }
};
using TParser = std::unique_ptr<xmlParserCtxt, TParserFree>;

struct TDocFree {
  void operator()(xmlDoc* Doc) const { xmlFreeDoc(Doc); }
};
using TDoc = std::unique_ptr<xmlDoc, TDocFree>;

// The handlers every walk shares; errors are read past silently.
void SetHandlers(xmlSAXHandler& Sax) {
  Sax.characters = OnCharacters;
  Sax.cdataBlock = OnCharacters;
  Sax.ignorableWhitespace = OnCharacters;
  Sax.error = nullptr;
  Sax.warning = nullptr;
  Sax.serror = IgnoreError;
  Sax.comment = nullptr;
  Sax.processingInstruction = nullptr;
}

// Declared entities are kept with the document (no more than the file holds)
// but never looked up, nor are parameter entities or outside DTDs. (libxml2
// frees an entity's value only when its own handler takes it.)
void RefuseDeclaredEntities(xmlSAXHandler& Sax) {
  Sax.getParameterEntity = NoEntity;
  Sax.externalSubset = nullptr;
  Sax.resolveEntity = nullptr;
  Sax.reference = nullptr;
}

void ForceEncoding(xmlParserCtxtPtr Ctxt, TMarkupEncoding Encoding) {
  if (Encoding == meUtf8) xmlSwitchEncoding(Ctxt, XML_CHAR_ENCODING_UTF8);
  if (Encoding == meLatin1) xmlSwitchEncoding(Ctxt, XML_CHAR_ENCODING_8859_1);
}

// Where an HTML page starts after a document type declaration with an
// internal subset, which the HTML parser would show as text.
size_t AfterInternalSubset(std::string_view S) {
  size_t i = 0;
  if (S.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < S.size() && (S[i] == ' ' || S[i] == '\t' || S[i] == '\r' || S[i] == '\n')) ++i;
  if (S.size() - i < 9) return 0;
  for (size_t k = 0; k < 9; ++k)
    if (std::tolower(uint8_t(S[i + k])) != uint8_t("<!doctype"[k])) return 0;
  const size_t open = S.find('[', i), close = S.find('>', i);
  if (open == std::string_view::npos || close < open) return 0;
  const size_t end = S.find("]>", open);
  return end == std::string_view::npos ? 0 : end + 2;
}

}  // namespace

namespace {

// Sets a parser to read a document's text into the reader at its _private.
void SetTextHandlers(xmlParserCtxtPtr Ctxt) {
  SilenceParser(Ctxt);
  xmlSAXHandler& sax = *Ctxt->sax;
  SetHandlers(sax);
  sax.startElementNs = OnStartElementNs;
  sax.endElementNs = OnEndElementNs;
  sax.startElement = nullptr;
  sax.endElement = nullptr;
  sax.getEntity = OnGetEntity;
  RefuseDeclaredEntities(sax);
}

// No network, no outside entities or DTDs, no entity substitution (the
// inlined HTML ones aside): a book cannot make the reader fetch anything.
constexpr int XmlTextOptions =
    XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

}  // namespace

void ReadXmlText(const char* Data, size_t Size, TMarkupKind Kind, TMarkupEncoding Encoding,
                 TTextSink& Sink) {
  InitLibxml();
  if (Size > size_t(INT32_MAX)) return;
  TParser ctxt(xmlCreateMemoryParserCtxt(Data, int(Size)));
  if (!ctxt) return;
  TMarkupReader reader(Kind, Sink);
  ctxt->_private = &reader;
  int options = XmlTextOptions;
  if (Encoding != meDeclared) options |= XML_PARSE_IGNORE_ENC;
  xmlCtxtUseOptions(ctxt.get(), options);
  ForceEncoding(ctxt.get(), Encoding);
  SetTextHandlers(ctxt.get());
  xmlParseDocument(ctxt.get());
}

struct TXhtmlDocuments::TParserOwner {
  TParser Ctxt;
};

TXhtmlDocuments::TXhtmlDocuments() : FParser(std::make_unique<TParserOwner>()) {
  InitLibxml();
  FParser->Ctxt.reset(xmlNewParserCtxt());
  if (FParser->Ctxt) SetTextHandlers(FParser->Ctxt.get());
}

TXhtmlDocuments::~TXhtmlDocuments() = default;

void TXhtmlDocuments::Read(const char* Data, size_t Size, TTextSink& Sink) {
  xmlParserCtxtPtr ctxt = FParser->Ctxt.get();
  if (ctxt == nullptr || Size > size_t(INT32_MAX)) return;
  TMarkupReader reader(mkHtml, Sink);
  ctxt->_private = &reader;
  // The parser is reset for each document; the handlers stay.
  TDoc doc(xmlCtxtReadMemory(ctxt, Data, int(Size), nullptr, nullptr, XmlTextOptions));
  ctxt->_private = nullptr;
}

void ReadHtmlText(const char* Data, size_t Size, TMarkupEncoding Encoding, TTextSink& Sink) {
  InitLibxml();
  if (Size > size_t(INT32_MAX)) return;
  // The parser has no use for the subset, and would show it.
  const size_t skip = AfterInternalSubset(std::string_view(Data, Size));
  TParser ctxt(htmlCreateMemoryParserCtxt(Data + skip, int(Size - skip)));
  if (!ctxt) return;
  SilenceParser(ctxt.get());
  TMarkupReader reader(mkHtml, Sink);
  ctxt->_private = &reader;
  int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
  if (Encoding != meDeclared) options |= HTML_PARSE_IGNORE_ENC;
  htmlCtxtUseOptions(ctxt.get(), options);
  ForceEncoding(ctxt.get(), Encoding);
  xmlSAXHandler& sax = *ctxt->sax;
  SetHandlers(sax);
  sax.startElement = OnStartElement;
  sax.endElement = OnEndElement;
  htmlParseDocument(ctxt.get());
}

namespace {

// A small document read into a tree, with the same refusal of declared
// entities as the walks: an attribute cannot stand for more than it takes.
TDoc ParseSmallXml(const std::string& Xml) {
  InitLibxml();
  if (Xml.size() > size_t(INT32_MAX)) return nullptr;
  TParser ctxt(xmlCreateMemoryParserCtxt(Xml.data(), int(Xml.size())));
  if (!ctxt) return nullptr;
  SilenceParser(ctxt.get());
  xmlCtxtUseOptions(ctxt.get(),
                    XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlSAXHandler& sax = *ctxt->sax;
  sax.error = nullptr;
  sax.warning = nullptr;
  sax.serror = IgnoreError;
  sax.getEntity = OnlyPredefinedEntity;
  RefuseDeclaredEntities(sax);
  xmlParseDocument(ctxt.get());
  TDoc doc(ctxt->myDoc);
  ctxt->myDoc = nullptr;
  return doc;
}

// The text of an attribute without a namespace: its text pieces only, so
// that no reference is expanded.
std::string Attribute(xmlNode* Node, const char* Name) {
  for (xmlAttr* a = Node->properties; a != nullptr; a = a->next) {
    if (a->ns != nullptr || View(a->name) != Name) continue;
    std::string s;
    for (xmlNode* c = a->children; c != nullptr; c = c->next)
      if (c->type == XML_TEXT_NODE && c->content != nullptr) s += View(c->content);
    return s;
  }
  return {};
}

// The text inside an element, white space collapsed, references not expanded.
std::string ElementText(xmlNode* Node) {
  std::string s;
  const auto walk = [&](auto&& self, xmlNode* n) -> void {
    for (; n != nullptr; n = n->next) {
      if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content != nullptr)
        s += View(n->content);
      else if (n->type == XML_ELEMENT_NODE)
        self(self, n->children);
    }
  };
  walk(walk, Node->children);
  std::string out;
  for (char c : s) {
    const bool white = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (white) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Calls Visit for every element below Node, in document order, with its
// depth; Visit says false to leave out what is inside the element.
template <typename TVisit>
void ForEachElement(xmlNode* Node, TVisit&& Visit, int32_t Depth = 0) {
  for (xmlNode* n = Node; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (Visit(n, View(n->name), Depth)) ForEachElement(n->children, Visit, Depth + 1);
  }
}

// An epub:type attribute.
std::string EpubType(xmlNode* Node) {
  for (xmlAttr* a = Node->properties; a != nullptr; a = a->next)
    if (a->ns != nullptr && View(a->name) == "type" &&
        (View(a->ns->href) == OpsNamespace || View(a->ns->prefix) == "epub")) {
      std::string s;
      for (xmlNode* c = a->children; c != nullptr; c = c->next)
        if (c->type == XML_TEXT_NODE && c->content != nullptr) s += View(c->content);
      return s;
    }
  return {};
}

}  // namespace

std::string ReadEpubContainer(const std::string& Xml) {
  TDoc doc = ParseSmallXml(Xml);
  if (!doc) return {};
  std::string path;
  ForEachElement(xmlDocGetRootElement(doc.get()), [&](xmlNode* n, std::string_view name, int32_t) {
    if (path.empty() && name == "rootfile") path = Attribute(n, "full-path");
    return true;
  });
  return path;
}

namespace {

// The package document read as it is parsed, without a tree: a book's
// manifest and spine may list a hundred thousand items, and a tree of them
// holds several times the document's size.
class TPackageReader {
 public:
  explicit TPackageReader(TEpubPackage& Package) : FPackage(Package) {}

  void Start(std::string_view Name, const xmlChar** Attributes, int Count) {
    const auto attribute = [&](std::string_view Wanted) -> std::string_view {
      for (int i = 0; i < Count; ++i) {
        const xmlChar** a = Attributes + 5 * i;  // local name, prefix, URI, value, end
        if (a[1] != nullptr || a[3] == nullptr || a[4] < a[3] || View(a[0]) != Wanted) continue;
        return std::string_view(reinterpret_cast<const char*>(a[3]), size_t(a[4] - a[3]));
      }
      return {};
    };
    if (Name == "item") {
      TEpubItem item;
      item.Href = attribute("href");
      item.MediaType = attribute("media-type");
      item.Nav = HasToken(attribute("properties"), "nav");
      FPackage.Manifest.emplace(attribute("id"), std::move(item));
    } else if (Name == "spine") {
      FPackage.NcxId = attribute("toc");
    } else if (Name == "itemref" && attribute("linear") != "no") {
      FPackage.Spine.emplace_back(attribute("idref"));
    } else if (Name == "reference" && HasToken(attribute("type"), "toc")) {
      FPackage.ContentsHrefs.emplace_back(attribute("href"));
    }
  }

 private:
  TEpubPackage& FPackage;
};

void OnPackageElement(void* Ctx, const xmlChar* LocalName, const xmlChar*, const xmlChar*, int,
                      const xmlChar**, int NbAttributes, int, const xmlChar** Attributes) {
  static_cast<TPackageReader*>(static_cast<xmlParserCtxtPtr>(Ctx)->_private)
      ->Start(View(LocalName), Attributes, NbAttributes);
}

}  // namespace

TEpubPackage ReadEpubPackage(const std::string& Xml) {
  TEpubPackage package;
  InitLibxml();
  if (Xml.size() > size_t(INT32_MAX)) return package;
  TParser ctxt(xmlCreateMemoryParserCtxt(Xml.data(), int(Xml.size())));
  if (!ctxt) return package;
  SilenceParser(ctxt.get());
  TPackageReader reader(package);
  ctxt->_private = &reader;
  xmlCtxtUseOptions(ctxt.get(),
                    XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlSAXHandler& sax = *ctxt->sax;
  SetHandlers(sax);
  sax.characters = nullptr;
  sax.cdataBlock = nullptr;
  sax.ignorableWhitespace = nullptr;
  sax.startElementNs = OnPackageElement;
  sax.endElementNs = nullptr;
  sax.startElement = nullptr;
  sax.endElement = nullptr;
  sax.getEntity = OnlyPredefinedEntity;
  RefuseDeclaredEntities(sax);
  xmlParseDocument(ctxt.get());
  // The document was read as far as the parser could, however little that was.
  package.Parsed = ctxt->myDoc != nullptr;
  return package;
}

TEpubNav ReadEpubNav(const std::string& Xml) {
  TEpubNav nav;
  TDoc doc = ParseSmallXml(Xml);
  if (!doc) return nav;
  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (root == nullptr) return nav;
  if (View(root->name) == "ncx") {
    // EPUB 2: nested navPoints, each with its label and its content's src.
    const auto points = [&](auto&& self, xmlNode* Parent, uint8_t Level) -> void {
      for (xmlNode* n = Parent->children; n != nullptr; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (View(n->name) == "navMap") self(self, n, Level);
        if (View(n->name) != "navPoint") continue;
        TEpubNavPoint p;
        p.Level = Level;
        for (xmlNode* c = n->children; c != nullptr; c = c->next) {
          if (c->type != XML_ELEMENT_NODE) continue;
          if (View(c->name) == "navLabel") p.Label = ElementText(c);
          if (View(c->name) == "content") p.Href = Attribute(c, "src");
        }
        if (!p.Href.empty()) nav.Contents.push_back(std::move(p));
        if (Level < 255) self(self, n, uint8_t(Level + 1));
      }
    };
    points(points, root, 1);
    return nav;
  }
  // EPUB 3: the nav elements of type toc and landmarks, their links in
  // nested lists.
  ForEachElement(root, [&](xmlNode* n, std::string_view name, int32_t) {
    if (name != "nav") return true;
    const std::string type = EpubType(n);
    const bool contents = HasToken(type, "toc"), landmarks = HasToken(type, "landmarks");
    if (!contents && !landmarks) return false;
    ForEachElement(
        n->children,
        [&](xmlNode* a, std::string_view tag, int32_t Depth) {
          if (tag != "a") return true;
          if (landmarks) {
            if (HasToken(EpubType(a), "toc")) nav.ContentsPages.push_back(Attribute(a, "href"));
          } else {
            // Each level of the contents is a list item inside a list.
            nav.Contents.push_back(
                {ElementText(a), Attribute(a, "href"), uint8_t(std::clamp(Depth / 2, 1, 255))});
          }
          return false;
        },
        0);
    return false;
  });
  return nav;
}
