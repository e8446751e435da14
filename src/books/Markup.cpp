#include "books/Markup.h"

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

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
}

std::string TTextSink::TakeText() {
  if (!FText.empty() && FText.back() == ' ') FText.pop_back();
  FAfterSpace = 1;
  return std::move(FText);
}

namespace {

// What an element does to the text.
enum TRole : uint8_t {
  rlInline,   // its text runs on in the paragraph
  rlBlock,    // a paragraph ends before and after it
  rlCell,     // a table cell: a space before and after it
  rlSkip,     // nothing inside it shows
  rlPre,      // a block whose line ends end paragraphs
  rlFb2Body,  // a FictionBook body
};

using TRoleTable = std::unordered_map<std::string_view, TRole>;

const TRoleTable& HtmlRoles() {
  static const TRoleTable table = [] {
    TRoleTable t;
    for (const char* n :
         {"address",    "article", "aside",  "blockquote", "body",     "br", "caption", "center",
          "dd",         "details", "dialog", "dir",        "div",      "dl", "dt",      "fieldset",
          "figcaption", "figure",  "footer", "form",       "frameset", "h1", "h2",      "h3",
          "h4",         "h5",      "h6",     "header",     "hgroup",   "hr", "html",    "legend",
          "li",         "main",    "menu",   "nav",        "ol",       "p",  "section", "summary",
          "table",      "tbody",   "tfoot",  "thead",      "tr",       "ul"})
      t.emplace(n, rlBlock);
    t.emplace("td", rlCell);
    t.emplace("th", rlCell);
    t.emplace("pre", rlPre);
    for (const char* n : {"head", "title", "style", "script", "template", "noscript", "svg",
                          "object", "select", "textarea", "rp"})
      t.emplace(n, rlSkip);
    return t;
  }();
  return table;
}

const TRoleTable& FictionBookRoles() {
  static const TRoleTable table = [] {
    TRoleTable t;
    for (const char* n :
         {"p", "v", "subtitle", "text-author", "title", "epigraph", "section", "poem", "stanza",
          "cite", "empty-line", "date", "table", "tr", "annotation"})
      t.emplace(n, rlBlock);
    t.emplace("td", rlCell);
    t.emplace("th", rlCell);
    for (const char* n : {"description", "binary", "image", "stylesheet"}) t.emplace(n, rlSkip);
    t.emplace("body", rlFb2Body);
    return t;
  }();
  return table;
}

// An entity libxml2 inlines as it stands, as it does &amp;: how the HTML
// entities that XHTML books use without declaring them are read.
struct TInlineEntity {
  xmlEntity Entity{};
  std::string Name, Content;
};

void IgnoreError(void*, xmlErrorPtr) {}
void IgnoreMessage(void*, const char*, ...) {}

// Damaged books are read past in silence: libxml2 reports some errors (of
// its input decoding, for one) through its per-thread handlers, not the
// parser's.
void InitLibxml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
  xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
  xmlSetStructuredErrorFunc(nullptr, IgnoreError);
}

// The state of one document's walk, reached from the parser's _private.
class TMarkupReader {
 public:
  TMarkupReader(TMarkupKind Kind, TTextSink& Sink)
      : FRoles(Kind == mkFictionBook ? FictionBookRoles() : HtmlRoles()),
        FFictionBook(Kind == mkFictionBook),
        FSink(Sink) {}

  void Start(std::string_view Name, const std::string_view NameAttr) {
    ++FDepth;
    if (FSkipFrom > 0) return;
    const auto it = FRoles.find(Name);
    const TRole role = it == FRoles.end() ? rlInline : it->second;
    switch (role) {
      case rlInline:
        break;
      case rlBlock:
        FSink.EndParagraph();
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
        if (FBodyDone || NameAttr == "notes" || NameAttr == "comments")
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
    const TRole role = it == FRoles.end() ? rlInline : it->second;
    if (role == rlBlock) FSink.EndParagraph();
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
      const htmlEntityDesc* desc = htmlEntityLookup(Name);
      if (desc == nullptr) {
        FEntities.erase(name);
        return nullptr;
      }
      slot = std::make_unique<TInlineEntity>();
      slot->Name = name;
      xmlChar utf8[8] = {};
      const int n = xmlCopyCharMultiByte(utf8, int(desc->value));
      slot->Content.assign(reinterpret_cast<const char*>(utf8), size_t(n > 0 ? n : 0));
      xmlEntity& e = slot->Entity;
      e.type = XML_ENTITY_DECL;
      e.etype = XML_INTERNAL_PREDEFINED_ENTITY;
      e.name = reinterpret_cast<const xmlChar*>(slot->Name.c_str());
      e.content = reinterpret_cast<xmlChar*>(slot->Content.data());
      e.length = int(slot->Content.size());
    }
    return &slot->Entity;
  }

  bool Exceeded() const { return FSink.Exceeded(); }

 private:
  const TRoleTable& FRoles;
  bool FFictionBook;
  TTextSink& FSink;
  int32_t FDepth = 0;
  int32_t FSkipFrom = 0;  // the depth of the element whose inside is skipped, or 0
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
  if (ReaderOf(Ctx).Exceeded()) xmlStopParser(static_cast<xmlParserCtxtPtr>(Ctx));
}

void OnCharacters(void* Ctx, const xmlChar* Ch, int Len) {
  if (Len <= 0) return;
  ReaderOf(Ctx).Characters(reinterpret_cast<const char*>(Ch), size_t(Len));
  StopWhenFull(Ctx);
}

void OnStartElementNs(void* Ctx, const xmlChar* LocalName, const xmlChar*, const xmlChar*, int,
                      const xmlChar**, int NbAttributes, int, const xmlChar** Attributes) {
  std::string_view nameAttr;
  for (int i = 0; i < NbAttributes; ++i) {
    const xmlChar** a = Attributes + 5 * i;  // local name, prefix, URI, value, end
    if (a[1] == nullptr && View(a[0]) == "name" && a[3] != nullptr && a[4] >= a[3])
      nameAttr = std::string_view(reinterpret_cast<const char*>(a[3]), size_t(a[4] - a[3]));
  }
  ReaderOf(Ctx).Start(View(LocalName), nameAttr);
}

void OnEndElementNs(void* Ctx, const xmlChar* LocalName, const xmlChar*, const xmlChar*) {
  ReaderOf(Ctx).End(View(LocalName));
}

void OnStartElement(void* Ctx, const xmlChar* Name, const xmlChar**) {
  ReaderOf(Ctx).Start(View(Name), {});
}

void OnEndElement(void* Ctx, const xmlChar* Name) {
  ReaderOf(Ctx).End(View(Name));
}

xmlEntityPtr OnGetEntity(void* Ctx, const xmlChar* Name) {
  if (xmlEntityPtr declared = xmlSAX2GetEntity(Ctx, Name)) return declared;
  return ReaderOf(Ctx).HtmlEntity(Name);
}

struct TParserFree {
  void operator()(xmlParserCtxt* Ctxt) const {
    if (Ctxt->myDoc != nullptr) xmlFreeDoc(Ctxt->myDoc);
    Ctxt->myDoc = nullptr;
    xmlFreeParserCtxt(Ctxt);
  }
};
using TParser = std::unique_ptr<xmlParserCtxt, TParserFree>;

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

void ForceEncoding(xmlParserCtxtPtr Ctxt, TMarkupEncoding Encoding) {
  if (Encoding == meUtf8) xmlSwitchEncoding(Ctxt, XML_CHAR_ENCODING_UTF8);
  if (Encoding == meLatin1) xmlSwitchEncoding(Ctxt, XML_CHAR_ENCODING_8859_1);
}

}  // namespace

void ReadXmlText(const char* Data, size_t Size, TMarkupKind Kind, TMarkupEncoding Encoding,
                 TTextSink& Sink) {
  InitLibxml();
  if (Size > size_t(INT32_MAX)) return;
  TParser ctxt(xmlCreateMemoryParserCtxt(Data, int(Size)));
  if (!ctxt) return;
  TMarkupReader reader(Kind, Sink);
  ctxt->_private = &reader;
  // No network, no outside entities or DTDs, no entity substitution (the
  // inlined HTML ones aside): a book cannot make the reader fetch anything.
  int options = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (Encoding != meDeclared) options |= XML_PARSE_IGNORE_ENC;
  xmlCtxtUseOptions(ctxt.get(), options);
  ForceEncoding(ctxt.get(), Encoding);
  xmlSAXHandler& sax = *ctxt->sax;
  SetHandlers(sax);
  sax.startElementNs = OnStartElementNs;
  sax.endElementNs = OnEndElementNs;
  sax.startElement = nullptr;
  sax.endElement = nullptr;
  sax.getEntity = OnGetEntity;
  sax.reference = nullptr;
  sax.externalSubset = nullptr;
  sax.resolveEntity = nullptr;
  xmlParseDocument(ctxt.get());
}

void ReadHtmlText(const char* Data, size_t Size, TMarkupEncoding Encoding, TTextSink& Sink) {
  InitLibxml();
  if (Size > size_t(INT32_MAX)) return;
  TParser ctxt(htmlCreateMemoryParserCtxt(Data, int(Size)));
  if (!ctxt) return;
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

struct TDocFree {
  void operator()(xmlDoc* Doc) const { xmlFreeDoc(Doc); }
};
using TDoc = std::unique_ptr<xmlDoc, TDocFree>;

TDoc ParseSmallXml(const std::string& Xml) {
  InitLibxml();
  if (Xml.size() > size_t(INT32_MAX)) return nullptr;
  return TDoc(
      xmlReadMemory(Xml.data(), int(Xml.size()), nullptr, nullptr,
                    XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

std::string Attribute(xmlNode* Node, const char* Name) {
  xmlChar* value = xmlGetNoNsProp(Node, reinterpret_cast<const xmlChar*>(Name));
  if (value == nullptr) return {};
  std::string s(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return s;
}

// Calls Visit for every element below Node, in document order.
template <typename TVisit>
void ForEachElement(xmlNode* Node, TVisit&& Visit) {
  for (xmlNode* n = Node; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    Visit(n, View(n->name));
    ForEachElement(n->children, Visit);
  }
}

bool HasToken(const std::string& List, std::string_view Token) {
  size_t i = 0;
  while (i < List.size()) {
    while (i < List.size() && List[i] == ' ') ++i;
    size_t end = List.find(' ', i);
    if (end == std::string::npos) end = List.size();
    if (std::string_view(List).substr(i, end - i) == Token) return true;
    i = end;
  }
  return false;
}

}  // namespace

std::string ReadEpubContainer(const std::string& Xml) {
  TDoc doc = ParseSmallXml(Xml);
  if (!doc) return {};
  std::string path;
  ForEachElement(xmlDocGetRootElement(doc.get()), [&](xmlNode* n, std::string_view name) {
    if (path.empty() && name == "rootfile") path = Attribute(n, "full-path");
  });
  return path;
}

bool ReadEpubPackage(const std::string& Xml, TEpubPackage& Package) {
  TDoc doc = ParseSmallXml(Xml);
  if (!doc) return false;
  std::vector<std::string> spine;
  ForEachElement(xmlDocGetRootElement(doc.get()), [&](xmlNode* n, std::string_view name) {
    if (name == "item") {
      TEpubItem item;
      item.Href = Attribute(n, "href");
      item.MediaType = Attribute(n, "media-type");
      item.Nav = HasToken(Attribute(n, "properties"), "nav");
      Package.Manifest.emplace(Attribute(n, "id"), std::move(item));
    } else if (name == "itemref" && Attribute(n, "linear") != "no") {
      Package.Spine.push_back(Attribute(n, "idref"));
    }
  });
  return true;
}
