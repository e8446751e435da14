#include "books/PdfBook.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>
#include <poppler/cpp/poppler-toc.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "books/BookJob.h"

namespace {

void IgnorePopplerMessage(const std::string&, void*) {}

std::string Utf8(const poppler::ustring& S) {
  const poppler::byte_array bytes = S.to_utf8();
  return std::string(bytes.begin(), bytes.end());
}

// Ligatures as the letters they join; poppler hands them on as they stand.
void ExpandLigatures(std::string& Line) {
  static constexpr std::pair<std::string_view, std::string_view> ligatures[] = {
      {"\xEF\xAC\x80", "ff"},  {"\xEF\xAC\x81", "fi"},  {"\xEF\xAC\x82", "fl"},
      {"\xEF\xAC\x83", "ffi"}, {"\xEF\xAC\x84", "ffl"}, {"\xEF\xAC\x85", "st"},
      {"\xEF\xAC\x86", "st"}};
  if (Line.find("\xEF\xAC") == std::string::npos) return;
  for (const auto& [from, to] : ligatures)
    for (size_t at = Line.find(from); at != std::string::npos; at = Line.find(from, at))
      Line.replace(at, from.size(), to);
}

// A line with its white space collapsed to single spaces, none at its ends.
std::string Trim(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  for (char c : S) {
    const bool white = c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\n';
    if (!white)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<std::string> PageLines(const std::string& Text) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i <= Text.size()) {
    size_t end = Text.find('\n', i);
    if (end == std::string::npos) end = Text.size();
    std::string line = Trim(std::string_view(Text).substr(i, end - i));
    if (!line.empty()) {
      ExpandLigatures(line);
      lines.push_back(std::move(line));
    }
    i = end + 1;
  }
  return lines;
}

// A page number alone: digits, or roman numerals, perhaps between dashes.
bool IsPageNumber(const std::string& Line) {
  std::string s;
  for (char c : Line)
    if (c != '-' && c != ' ' && c != '.') s += c;
  if (s.empty() || s.size() > 8) return false;
  const bool digits = std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool roman = std::all_of(s.begin(), s.end(), [](char c) {
    return std::string_view("ivxlcdmIVXLCDM").find(c) != std::string_view::npos;
  });
  return digits || roman;
}

// A line with its numbers made alike, so that "12 Chapter One" and
// "14 Chapter One" count as one running head.
std::string HeadKey(const std::string& Line) {
  std::string key;
  for (char c : Line) {
    const char k = c >= '0' && c <= '9' ? '#' : c;
    if (k != '#' || key.empty() || key.back() != '#') key += k;
  }
  return key;
}

size_t Characters(const std::string& S) {
  size_t n = 0;
  for (char c : S) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

bool EndsWithLetter(const std::string& S, size_t End) {
  if (End == 0) return false;
  const auto c = uint8_t(S[End - 1]);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

bool StartsLower(const std::string& S) {
  return !S.empty() && ((S[0] >= 'a' && S[0] <= 'z') || uint8_t(S[0]) >= 0xC3);
}

struct TOutlineEntry {
  std::string Title;
  uint8_t Level;
};

void Outline(const poppler::toc_item* Item, uint8_t Level, std::vector<TOutlineEntry>& Out) {
  for (const poppler::toc_item* child : Item->children()) {
    std::string title = Trim(Utf8(child->title()));
    if (!title.empty()) Out.push_back({std::move(title), Level});
    if (Level < 255) Outline(child, uint8_t(Level + 1), Out);
  }
}

// A title and a line alike: white space and case aside.
std::string Folded(std::string_view S) {
  std::string out;
  for (char c : S) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    out += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  }
  return out;
}

[[noreturn]] void RaiseNoText(const TBookJob& Job) {
  Job.Raise("holds only pictures of its pages (a scanned PDF), no text that Pelvance can read");
}

}  // namespace

TBookText ReadPdfBook(std::string_view Data, TBookJob& Job) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { poppler::set_debug_error_function(IgnorePopplerMessage, nullptr); });
  if (Data.size() > size_t(INT_MAX)) Job.RaiseTooLarge();
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(Data.data(), int(Data.size())));
  if (!doc) Job.RaiseDamaged("PDF", "it cannot be opened");
  if (doc->is_locked()) Job.Raise("is a PDF that needs a password; Pelvance cannot read it");
  const int pages = doc->pages();

  // Each page's lines, then what repeats at the pages' tops and bottoms.
  std::vector<std::vector<std::string>> lines;
  lines.reserve(size_t(std::max(pages, 0)));
  size_t total = 0;
  for (int i = 0; i < pages; ++i) {
    Job.Report(uint64_t(i), uint64_t(pages));
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    std::vector<std::string> pageLines;
    if (page)
      pageLines =
          PageLines(Utf8(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout)));
    for (const std::string& l : pageLines) total += l.size() + 1;
    if (total > Job.Budget().Left()) {
      Job.Budget().MarkExceeded(Job.Budget().Limit() == TUnpackBudget::AbsoluteLimit);
      Job.RaiseTooLarge();
    }
    lines.push_back(std::move(pageLines));
  }
  Job.Report(uint64_t(pages), uint64_t(pages));
  if (total == 0) RaiseNoText(Job);

  constexpr size_t edge = 2;  // lines at the top and at the bottom looked at
  std::unordered_map<std::string, int32_t> seen;
  for (const auto& page : lines) {
    for (size_t k = 0; k < page.size() && k < edge; ++k) ++seen[HeadKey(page[k])];
    for (size_t k = page.size() > edge ? page.size() - edge : 0; k < page.size(); ++k)
      if (k >= edge) ++seen[HeadKey(page[k])];
  }
  const int32_t often = std::max<int32_t>(3, pages / 5);
  const auto running = [&](const std::vector<std::string>& Page, size_t K) {
    const bool atEdge = K < edge || K + edge >= Page.size();
    if (!atEdge) return false;
    if (IsPageNumber(Page[K])) return true;
    const auto it = seen.find(HeadKey(Page[K]));
    return it != seen.end() && it->second >= often;
  };

  // The kept lines joined into paragraphs, one a line: a PDF's line ends
  // are the typesetter's, never the author's. A line well short of the
  // page's usual one ends a paragraph, and a word broken at a line's end is
  // joined.
  std::string text;
  text.reserve(total);
  std::vector<uint32_t> lineStarts;
  bool paragraphEnds = false;
  for (const auto& page : lines) {
    // The page's usual line: the median, in characters.
    std::vector<size_t> widths;
    for (const std::string& l : page) widths.push_back(Characters(l));
    std::nth_element(widths.begin(), widths.begin() + ptrdiff_t(widths.size() / 2), widths.end());
    const size_t width = widths.empty() ? 0 : widths[widths.size() / 2];
    for (size_t k = 0; k < page.size(); ++k) {
      if (running(page, k)) continue;
      const std::string& line = page[k];
      if (text.empty()) {
      } else if (paragraphEnds) {
        text += '\n';
      } else if (text.back() == '-' && text.size() >= 2 && EndsWithLetter(text, text.size() - 1) &&
                 StartsLower(line)) {
        text.pop_back();
      } else {
        text += ' ';
      }
      lineStarts.push_back(uint32_t(std::min<size_t>(text.size(), UINT32_MAX)));
      text += line;
      paragraphEnds = Characters(line) * 4 < width * 3;
    }
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  // Page numbers and running heads alone are no text to read either.
  if (text.empty()) RaiseNoText(Job);

  TBookText book;
  book.Content = bcBook;
  // Outline entries found in order at the starts of lines.
  if (std::unique_ptr<poppler::toc> toc(doc->create_toc()); toc && toc->root() != nullptr) {
    std::vector<TOutlineEntry> entries;
    Outline(toc->root(), 1, entries);
    size_t from = 0;
    for (const TOutlineEntry& e : entries) {
      const std::string title = Folded(e.Title);
      if (title.empty()) continue;
      // Not far past the last entry found: an entry that is nowhere in the
      // text costs a bounded look.
      const size_t last = std::min(lineStarts.size(), from + 20000);
      for (size_t k = from; k < last; ++k) {
        const size_t start = lineStarts[k];
        const std::string folded =
            Folded(std::string_view(text).substr(start, e.Title.size() * 2 + 8));
        if (folded.compare(0, title.size(), title) == 0) {
          book.Chapters.push_back({e.Title, uint32_t(start), e.Level});
          from = k + 1;
          break;
        }
      }
    }
  }
  book.Text = ValidUtf8(std::move(text));
  Job.Budget().Take(book.Text.size());
  return book;
}
