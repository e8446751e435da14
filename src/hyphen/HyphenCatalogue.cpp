/*
 * Keeps the catalogue of pattern files and reads each file's patterns only when they are first
 * asked for. AddFile appends a record whose name string the item hook creates. GetHyphens joins a
 * relative name to the folder, decodes the file and loads a TTexHyphens, reusing the one the
 * record holds when its code page still fits. TryGetHyphens turns a failed read into nullptr and
 * reports it once. FindPatternFiles lists the *.tex files below a root and sorts them with
 * CatalogueNameLess, giving a fixed catalogue order.
 */
#include "hyphen/HyphenCatalogue.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "hyphen/DirScan.h"
#include "platform/encoding/Nls.h"
#include "platform/os/Exceptions.h"
#include "text/TextUtils.h"

THyphenBuffer::THyphenBuffer(const std::string& Folder, TCodePage LocaleCodePage)
    : FFolder(Folder), FLocaleCodePage(LocaleCodePage) {
  FGrowDen = 4;
}

THyphenBuffer::~THyphenBuffer() {
  FreeItems();
}

void THyphenBuffer::ProcessItems(void* Items, TItemAction Action, int32_t Count) {
  // The pattern set is made when the file is read: thousands of files that
  // are never used cost only their names.
  ProcessOwned(
      Items, Action, Count, [](THyphenRec& Rec) { Rec.FileName = new std::string; },
      [](THyphenRec& Rec) noexcept {
        delete Rec.Hyphens;
        delete Rec.FileName;
        Rec = {};
      });
}

void THyphenBuffer::AddFile(const std::string& FileName) {
  // The slot's name string already exists once AppendItem returns, so it can be assigned straight
  // away.
  AppendItem();
  *Item(High()).FileName = FileName;
}

TTexHyphens* THyphenBuffer::GetHyphens(int32_t Index) {
  if (Index < 0 || Index >= Count()) return nullptr;
  THyphenRec& r = Item(Index);
  if (!r.Loaded) {
    // Files of the user's own pattern folder are named by their full path.
    const std::string& name = *r.FileName;
    // A relative name is joined to the folder: "de/h.tex" in folder "/app" gives "/app/de/h.tex".
    const std::string path =
        !name.empty() && name[0] == '/' ? name : WithTrailingChar(FFolder, '/') + name;
    std::string text = LoadFileToString(path);
    const TCodePage codePage = DecodePatternFile(text, FLocaleCodePage);
    if (r.Hyphens == nullptr || r.Hyphens->CodePage() != codePage) {
      // The new set is made before the old one is deleted, so a failed allocation leaves the
      // record holding its old set.
      auto made = std::make_unique<TTexHyphens>(codePage);
      delete r.Hyphens;
      r.Hyphens = made.release();
    }
    // Loaded stays false on this throw and on any earlier one, so the next call reads the file
    // again.
    if (!r.Hyphens->LoadFromText(text))
      throw EReadError("Cannot read file \"" + path + "\". Its patterns have more than " +
                       std::to_string(TPatternAlphabet::MaxLetters) + " letters.");
    r.Loaded = true;
  }
  return r.Hyphens;
}

TTexHyphens* THyphenBuffer::TryGetHyphens(int32_t Index) {
  try {
    return GetHyphens(Index);
  } catch (const std::exception& E) {
    // GetHyphens returns nullptr without throwing for an index outside the catalogue, so only a
    // valid index reaches this point.
    THyphenRec& r = Item(Index);
    if (!r.LoadErrorShown) {
      r.LoadErrorShown = true;
      if (OnLoadError) OnLoadError(E);
    }
    return nullptr;
  }
}

bool SuitsCodePage(const TTexHyphens& Hyphens, TCodePage CodePage) {
  return Hyphens.CodePage() == CodePage || Hyphens.AsciiOnly();
}

int32_t THyphenBuffer::IndexOfFile(const std::string& FileName) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (AnsiCompareText(*Item(i).FileName, FileName) == 0) return i;
  return -1;
}

namespace {
std::vector<std::string> SplitPath(const std::string& Path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = Path.find('/', start);
    // Empty parts are kept: "a//b" gives "a", "", "b", and "" gives one empty part.
    parts.push_back(Path.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}
}  // namespace

bool CatalogueNameLess(const std::string& A, const std::string& B) {
  const std::vector<std::string> a = SplitPath(A), b = SplitPath(B);
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    int32_t c = AnsiCompareText(a[i], b[i]);
    if (c != 0) return c < 0;
  }
  // When every shared part is equal ignoring case, the path with fewer parts comes first.
  if (a.size() != b.size()) return a.size() < b.size();
  // Names that differ only in case fall back to byte order, for example "A.tex" before "a.tex".
  // This makes the order strict, as std::sort requires.
  return A < B;
}

std::vector<std::string> FindPatternFiles(const std::string& Root) {
  const std::string root = WithTrailingChar(Root, '/');
  std::vector<std::string> found;
  FindFiles(root, found, "tex", gfSubfolders);
  // FindFiles returns full paths that begin with root, so removing its length leaves the relative
  // name: "/app/" and "/app/de/h.tex" give "de/h.tex".
  for (std::string& f : found) f.erase(0, root.size());
  std::sort(found.begin(), found.end(), CatalogueNameLess);
  return found;
}
