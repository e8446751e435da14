/*
 * Extracts the body text of a DOCX or ODT document. ReadOfficeBook unpacks only the body member
 * from the zip, then ReadOfficeXml runs a libxml2 SAX2 parse whose callbacks reach one
 * TOfficeReader through the parser context's _private pointer. The reader counts element depth,
 * tells the sink where paragraphs and headings start and end, and passes character data on only
 * while inside a text element. An element to be skipped is remembered by its depth, so its whole
 * subtree, nested tags included, is ignored until that element closes. The parse stops early once
 * the sink reports it has stopped.
 */
#include "books/OfficeBook.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlversion.h>

#include <algorithm>
#include <memory>
#include <string>

#include "books/BookJob.h"

namespace {

std::string_view View(const xmlChar* S) {
  return S == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(S));
}

// The value of the attribute Name of a SAX2 element, namespaces aside.
std::string_view AttributeOf(int Count, const xmlChar** Attributes, std::string_view Name) {
  for (int i = 0; i < Count; ++i) {
    // SAX2 gives five pointers per attribute, and the value is the span from a[3] to a[4] with no
    // terminating NUL, which is why the length is computed explicitly.
    const xmlChar** a = Attributes + 5 * i;  // local name, prefix, URI, value, end
    if (View(a[0]) == Name && a[3] != nullptr && a[4] >= a[3])
      return std::string_view(reinterpret_cast<const char*>(a[3]), size_t(a[4] - a[3]));
  }
  return {};
}

// The walk of one document's body.
class TOfficeReader {
 public:
  TOfficeReader(TOfficeFormat Format, TTextSink& Sink) : FDocx(Format == ofDocx), FSink(Sink) {}

  void Start(std::string_view Name, int Count, const xmlChar** Attributes) {
    ++FDepth;
    // Depth is still counted inside a skipped subtree, so End can tell when the element that began
    // the skip closes.
    if (FSkipFrom > 0) return;
    if (FDocx) {
      // Deleted text, field codes and the marks of notes and comments.
      if (Name == "del" || Name == "delText" || Name == "instrText" ||
          Name == "footnoteReference" || Name == "endnoteReference" || Name == "commentReference") {
        // Skipping starts at this depth; End clears FSkipFrom when the element at the same depth
        // ends.
        FSkipFrom = FDepth;
      } else if (Name == "p") {
        FSink.EndParagraph();
      } else if (Name == "t") {
        FText = true;
      } else if (Name == "tab" || Name == "br" || Name == "cr") {
        FSink.AddSpace();
      } else if (Name == "pStyle") {
        const std::string_view style = AttributeOf(Count, Attributes, "val");
        if (style == "Title") FSink.StartHeading(1);
        // Only "Heading1" through "Heading3" become headings: "Heading2" gives level 2, while
        // "Heading4" or "Heading10" give none.
        if (style.substr(0, 7) == "Heading" && style.size() == 8 && style[7] >= '1' &&
            style[7] <= '3')
          FSink.StartHeading(uint8_t(style[7] - '0'));
      }
      return;
    }
    if (Name == "note" || Name == "annotation" || Name == "tracked-changes" || Name == "notes" ||
        Name == "bookmark-ref") {
      FSkipFrom = FDepth;
    } else if (Name == "p") {
      FSink.EndParagraph();
      FText = true;
    } else if (Name == "h") {
      FSink.EndParagraph();
      const std::string_view level = AttributeOf(Count, Attributes, "outline-level");
      FSink.StartHeading(
          level.size() == 1 && level[0] >= '1' && level[0] <= '9' ? uint8_t(level[0] - '0') : 1);
      FText = true;
    } else if (Name == "s") {
      const std::string_view count = AttributeOf(Count, Attributes, "c");
      (void)count;  // runs of spaces collapse to one all the same
      FSink.AddSpace();
    } else if (Name == "tab" || Name == "line-break") {
      FSink.AddSpace();
    }
  }

  void End(std::string_view Name) {
    // depth is the closing element's own level, taken before the decrement. For example, a skip
    // begun by an element at depth 4 ends only when that depth-4 element closes, not when its
    // depth-5 children do.
    const int32_t depth = FDepth--;
    if (FSkipFrom > 0) {
      if (depth == FSkipFrom) FSkipFrom = 0;
      return;
    }
    if (FDocx) {
      if (Name == "t") FText = false;
      if (Name == "p") {
        FSink.EndParagraph();
        FSink.EndHeading();
      }
      return;
    }
    if (Name == "p" || Name == "h") {
      FSink.EndParagraph();
      FSink.EndHeading();
    }
  }

  void Characters(const char* Data, size_t Size) {
    if (FSkipFrom > 0 || !FText) return;
    FSink.AddText(Data, Size);
  }

  bool Stopped() const { return FSink.Stopped(); }

 private:
  bool FDocx;
  TTextSink& FSink;
  int32_t FDepth = 0;
  int32_t FSkipFrom = 0;
  // Inside a run's text (DOCX) or a paragraph (ODT), where character data is
  // the document's text.
  bool FText = false;
};

TOfficeReader& ReaderOf(void* Ctx) {
  return *static_cast<TOfficeReader*>(static_cast<xmlParserCtxtPtr>(Ctx)->_private);
}

void OnStart(void* Ctx, const xmlChar* LocalName, const xmlChar*, const xmlChar*, int,
             const xmlChar**, int Count, int, const xmlChar** Attributes) {
  ReaderOf(Ctx).Start(View(LocalName), Count, Attributes);
}

void OnEnd(void* Ctx, const xmlChar* LocalName, const xmlChar*, const xmlChar*) {
  ReaderOf(Ctx).End(View(LocalName));
}

void OnCharacters(void* Ctx, const xmlChar* Ch, int Len) {
  if (Len <= 0) return;
  TOfficeReader& reader = ReaderOf(Ctx);
  reader.Characters(reinterpret_cast<const char*>(Ch), size_t(Len));
  // Stopping here means no further callbacks run once the sink has stopped.
  if (reader.Stopped()) xmlStopParser(static_cast<xmlParserCtxtPtr>(Ctx));
}

#if LIBXML_VERSION >= 21200
void IgnoreError(void*, const xmlError*) {}
#else
void IgnoreError(void*, xmlErrorPtr) {}
#endif

xmlEntityPtr OnlyPredefined(void*, const xmlChar* Name) {
  return xmlGetPredefinedEntity(Name);
}
xmlEntityPtr NoEntity(void*, const xmlChar*) {
  return nullptr;
}

struct TParserFree {
  void operator()(xmlParserCtxt* Ctxt) const {
    // Any partial tree left in the context is freed before the context itself.
    if (Ctxt->myDoc != nullptr) xmlFreeDoc(Ctxt->myDoc);
    Ctxt->myDoc = nullptr;
    xmlFreeParserCtxt(Ctxt);
  }
};

void ReadOfficeXml(const std::string& Xml, TOfficeFormat Format, TTextSink& Sink) {
  // libxml2 takes the length as an int, so a larger body is left unparsed and the sink stays
  // empty.
  if (Xml.size() > size_t(INT32_MAX)) return;
  std::unique_ptr<xmlParserCtxt, TParserFree> ctxt(
      xmlCreateMemoryParserCtxt(Xml.data(), int(Xml.size())));
  if (!ctxt) return;
#if LIBXML_VERSION >= 21300
  xmlCtxtSetErrorHandler(ctxt.get(), IgnoreError, nullptr);
#endif
  TOfficeReader reader(Format, Sink);
  // The reader lives on this stack frame, and _private points to it for the whole xmlParseDocument
  // call below.
  ctxt->_private = &reader;
  xmlCtxtUseOptions(ctxt.get(),
                    XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlSAXHandler& sax = *ctxt->sax;
  sax.startElementNs = OnStart;
  sax.endElementNs = OnEnd;
  // With startElementNs set, the SAX2 handlers are the ones used; clearing the SAX1 ones keeps
  // elements from being reported twice.
  sax.startElement = nullptr;
  sax.endElement = nullptr;
  sax.characters = OnCharacters;
  // CDATA and whitespace-only text take the same path as other text, so they reach the sink only
  // while FText is set.
  sax.cdataBlock = OnCharacters;
  sax.ignorableWhitespace = OnCharacters;
  sax.error = nullptr;
  sax.warning = nullptr;
  sax.serror = IgnoreError;
  sax.comment = nullptr;
  sax.processingInstruction = nullptr;
  // Only XML's own entities: a document's DTD cannot make text of its own.
  sax.getEntity = OnlyPredefined;
  sax.getParameterEntity = NoEntity;
  sax.externalSubset = nullptr;
  sax.resolveEntity = nullptr;
  sax.reference = nullptr;
  // With XML_PARSE_RECOVER the parse keeps going past malformed markup, and all errors and
  // warnings are discarded.
  xmlParseDocument(ctxt.get());
}

}  // namespace

TBookText ReadOfficeBook(std::string_view Data, TOfficeFormat Format, TBookJob& Job) {
  const char* const member = Format == ofDocx ? "word/document.xml" : "content.xml";
  const char* const format = Format == ofDocx ? "Word (DOCX)" : "OpenDocument";
  TZipEntries read = ReadZipEntries(
      Data.data(), Data.size(), [&](const std::string& n) { return n == member; }, Job.Budget());
  // An archive that ran past the unpacking budget is reported as too large before the body is
  // looked for.
  if (Job.Budget().Exceeded()) Job.RaiseTooLarge();
  const TZipEntry* body = nullptr;
  for (const TZipEntry& e : read.Entries)
    if (e.Read && e.Name == member) body = &e;
  if (body == nullptr) Job.RaiseDamaged(format, "its text cannot be unpacked");
  Job.CheckCancelled();
  TTextSink sink = Job.NewSink(body->Data.size());
  // The reservation is capped at the sink's limit, so a huge body does not reserve more than can
  // be kept.
  sink.Text().reserve(std::min(body->Data.size(), sink.Limit()));
  ReadOfficeXml(body->Data, Format, sink);
  return Job.FinishBook(sink, format);
}
