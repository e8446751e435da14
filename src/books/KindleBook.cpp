#include "books/KindleBook.h"

#include <mobi.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "books/BookJob.h"
#include "platform/encoding/Nls.h"

namespace {

struct TMobiFree {
  void operator()(MOBIData* M) const { mobi_free(M); }
};
struct TRawmlFree {
  void operator()(MOBIRawml* R) const { mobi_free_rawml(R); }
};
struct TFileClose {
  void operator()(FILE* F) const { std::fclose(F); }
};

}  // namespace

TBookText ReadKindleBook(std::string_view Data, TBookJob& Job) {
  std::unique_ptr<MOBIData, TMobiFree> mobi(mobi_init());
  if (!mobi) Job.RaiseDamaged("Kindle", "it cannot be opened");
  // libmobi reads a stream; the bytes are handed to it as one, unchanged.
  std::unique_ptr<FILE, TFileClose> stream(
      fmemopen(const_cast<char*>(Data.data()), Data.size(), "rb"));
  if (!stream) Job.RaiseDamaged("Kindle", "it cannot be opened");
  const MOBI_RET loaded = mobi_load_file(mobi.get(), stream.get());
  if (loaded == MOBI_FILE_ENCRYPTED || (loaded == MOBI_SUCCESS && mobi_is_encrypted(mobi.get())))
    Job.Raise("is a Kindle book with DRM, which Pelvance cannot read");
  if (loaded != MOBI_SUCCESS) Job.RaiseDamaged("Kindle", "its records cannot be read");
  Job.CheckCancelled();
  std::unique_ptr<MOBIRawml, TRawmlFree> rawml(mobi_init_rawml(mobi.get()));
  if (!rawml) Job.RaiseDamaged("Kindle", "its text cannot be read");
  const MOBI_RET parsed = mobi_parse_rawml(rawml.get(), mobi.get());
  if (parsed == MOBI_FILE_ENCRYPTED)
    Job.Raise("is a Kindle book with DRM, which Pelvance cannot read");
  if (parsed != MOBI_SUCCESS) Job.RaiseDamaged("Kindle", "its text cannot be read");
  Job.CheckCancelled();

  // The reconstructed documents of a KF8 book, else the one text flow of an
  // older one.
  const MOBIPart* parts = rawml->markup != nullptr ? rawml->markup : rawml->flow;
  size_t markup = 0;
  for (const MOBIPart* p = parts; p != nullptr; p = p->next)
    if (p->type == T_HTML && p->data != nullptr) markup += p->size;
  if (!Job.Budget().Take(markup)) Job.RaiseTooLarge();
  TTextSink sink = Job.NewSink(markup);
  sink.Text().reserve(std::min(markup, sink.Limit()));
  size_t passed = 0;
  for (const MOBIPart* p = parts; p != nullptr; p = p->next) {
    if (p->type != T_HTML || p->data == nullptr || p->size == 0) continue;
    const auto* data = reinterpret_cast<const char*>(p->data);
    const TMarkupEncoding encoding = IsValidUtf8(data, p->size) ? meUtf8 : meDeclared;
    const size_t before = sink.Text().size();
    if (rawml->markup != nullptr) ReadXmlText(data, p->size, mkHtml, encoding, sink);
    if (sink.Text().size() == before && !sink.Stopped())
      ReadHtmlText(data, p->size, encoding, sink);
    if (sink.Stopped()) break;
    sink.EndParagraph();
    passed += p->size;
    Job.Report(passed, markup);
  }
  return Job.FinishBook(sink, "Kindle");
}
