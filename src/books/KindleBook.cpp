#include "books/KindleBook.h"

#include <mobi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

// The contents page that an older Kindle book's guide names: from its
// anchor to the next page break. Empty when there is none.
struct TContentsPage {
  size_t Begin = 0, End = 0;
  std::vector<std::pair<std::string, std::string>> Links;  // anchor, label
};

std::string_view Between(std::string_view S, std::string_view Open, std::string_view Close,
                         size_t& At) {
  const size_t begin = S.find(Open, At);
  if (begin == std::string_view::npos) return {};
  const size_t end = S.find(Close, begin + Open.size());
  if (end == std::string_view::npos) return {};
  At = end + Close.size();
  return S.substr(begin + Open.size(), end - begin - Open.size());
}

TContentsPage FindContentsPage(std::string_view Html) {
  TContentsPage page;
  const size_t guideEnd = Html.find("</guide>");
  if (guideEnd == std::string_view::npos) return page;
  const std::string_view guide = Html.substr(0, guideEnd);
  const size_t toc = guide.find("type=\"toc\"");
  if (toc == std::string_view::npos) return page;
  size_t at = guide.rfind('<', toc);
  const std::string_view anchor = Between(guide, "href=\"#", "\"", at);
  if (anchor.empty()) return page;
  const std::string target = "<a id=\"" + std::string(anchor) + "\"";
  const size_t begin = Html.find(target, guideEnd);
  if (begin == std::string_view::npos) return page;
  size_t end = Html.find("<mbp:pagebreak", begin);
  if (end == std::string_view::npos) return page;
  page.Begin = begin;
  page.End = end;
  // Its links, each the anchor of a chapter and its title.
  const std::string_view body = Html.substr(begin, end - begin);
  for (size_t i = 0;;) {
    const std::string_view id = Between(body, "<a href=\"#", "\">", i);
    if (id.empty()) break;
    const size_t close = body.find("</a>", i);
    if (close == std::string_view::npos) break;
    std::string label;
    bool inTag = false;
    for (char c : body.substr(i, close - i)) {
      if (c == '<') inTag = true;
      if (!inTag) label += c;
      if (c == '>') inTag = false;
    }
    while (!label.empty() && label.back() == ' ') label.pop_back();
    while (!label.empty() && label.front() == ' ') label.erase(0, 1);
    page.Links.emplace_back(std::string(id), label);
    i = close;
  }
  return page;
}

uint32_t BigEndian32(std::string_view S, size_t At) {
  return uint32_t(uint8_t(S[At])) << 24 | uint32_t(uint8_t(S[At + 1])) << 16 |
         uint32_t(uint8_t(S[At + 2])) << 8 | uint32_t(uint8_t(S[At + 3]));
}

// Whether the file's record list is sound: libmobi takes each record's
// size as the distance to the next record's start, so a list out of order
// or pointing past the file would make it ask for gigabytes.
bool RecordsInOrder(std::string_view S) {
  constexpr size_t listAt = 78;
  if (S.size() < listAt) return false;
  const size_t count = size_t(uint8_t(S[76])) << 8 | uint8_t(S[77]);
  if (count == 0 || S.size() < listAt + 8 * count) return false;
  uint32_t last = uint32_t(listAt + 8 * count);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t offset = BigEndian32(S, listAt + 8 * i);
    if (offset < last || offset > S.size()) return false;
    last = offset;
  }
  return true;
}

}  // namespace

TBookText ReadKindleBook(std::string_view Data, TBookJob& Job) {
  if (!RecordsInOrder(Data)) Job.RaiseDamaged("Kindle", "its records cannot be read");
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
  std::unordered_set<std::string> anchors;
  std::vector<std::pair<std::string, std::string>> contents;
  for (const MOBIPart* p = parts; p != nullptr; p = p->next) {
    if (p->type != T_HTML || p->data == nullptr || p->size == 0) continue;
    std::string_view html(reinterpret_cast<const char*>(p->data), p->size);
    std::string rest;
    const bool kf8 = mobi_is_rawml_kf8(rawml.get());
    if (!kf8) {
      // An older book has lost the marks of its contents page; its guide
      // still names it, and its links name the chapters.
      const TContentsPage page = FindContentsPage(html);
      if (page.End > page.Begin) {
        rest.reserve(html.size() - (page.End - page.Begin));
        rest.append(html.substr(0, page.Begin)).append(html.substr(page.End));
        html = rest;
        contents = page.Links;
        for (const auto& link : contents) anchors.insert("#" + link.first);
        sink.SetAnchors(&anchors, "");
      }
    }
    const TMarkupEncoding encoding = IsValidUtf8(html.data(), html.size()) ? meUtf8 : meDeclared;
    const size_t before = sink.Text().size();
    if (kf8) ReadXmlText(html.data(), html.size(), mkHtml, encoding, sink);
    if (sink.Text().size() == before && !sink.Stopped())
      ReadHtmlText(html.data(), html.size(), encoding, sink);
    if (sink.Stopped()) break;
    sink.EndParagraph();
    passed += p->size;
    Job.Report(passed, markup);
  }
  sink.SetAnchors(nullptr, {});
  const std::unordered_map<std::string, uint32_t> places = sink.Anchors();
  TBookText book = Job.FinishBook(sink, "Kindle");
  if (!contents.empty()) {
    book.Chapters.clear();
    for (const auto& [id, label] : contents)
      if (const auto it = places.find("#" + id);
          it != places.end() && it->second < book.Text.size())
        book.Chapters.push_back({label, it->second, 1});
  }
  return book;
}
