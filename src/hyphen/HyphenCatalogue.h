#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "hyphen/TexHyphens.h"
#include "text/Buffers.h"

// One pattern file of the catalogue. Records are moved by byte copies, so
// what a record owns is held by pointer and created and freed by the
// catalogue's item hook: every slot has its name from the moment it exists,
// and its pattern set from the first time its file is read.
struct THyphenRec {
  TTexHyphens* Hyphens;   // owned; nullptr until the file is first read
  bool Loaded;            // the file's text has been given to Hyphens
  bool LoadErrorShown;    // a failure to read the file has gone to OnLoadError
  std::string* FileName;  // owned; relative to the program folder, "/" separated, or a full path
};

// The pattern files found beside the program, numbered in catalogue order
// (see FindPatternFiles). A file is read when its patterns are first asked
// for.
class THyphenBuffer : public TTypedBuffer<THyphenRec> {
 public:
  // Folder: the program folder, ending with "/". LocaleCodePage: the code
  // page of a pattern file that does not name its own on its first line.
  THyphenBuffer(const std::string& Folder, TCodePage LocaleCodePage);
  ~THyphenBuffer() override;

  void ProcessItems(void* Items, TItemAction Action, int32_t Count) override;

  void AddFile(const std::string& FileName);
  // The entry's pattern set, read from its file on the first call and made
  // for the code page the file names (PatternFileEncoding; a file in a
  // non-Windows encoding is converted into the Windows code page of its
  // script), else for the locale's code page; nullptr
  // for an index outside the catalogue. A file that cannot be read (or a
  // file in UTF-8 with more letters than a set can number) raises the
  // file-stream error naming it, and the entry stays unread, so the next
  // call tries again.
  TTexHyphens* GetHyphens(int32_t Index);
  // As GetHyphens, but a file that cannot be read gives nullptr: its error
  // goes to OnLoadError the first time only, and the entry stays unread, so
  // GetHyphens tries it again.
  TTexHyphens* TryGetHyphens(int32_t Index);
  // The first entry whose FileName equals FileName ignoring case, or -1.
  int32_t IndexOfFile(const std::string& FileName) const;

  const std::string& Folder() const { return FFolder; }
  const std::string& FileName(int32_t Index) const { return *Item(Index).FileName; }
  bool Loaded(int32_t Index) const { return Item(Index).Loaded; }

  // Told once per entry when TryGetHyphens cannot read its file; may be empty.
  std::function<void(const std::exception& E)> OnLoadError;

 private:
  std::string FFolder;
  TCodePage FLocaleCodePage;
};

// Whether a pattern set can hyphenate text in CodePage: it was made for that
// code page, or its letters are all ASCII.
bool SuitsCodePage(const TTexHyphens& Hyphens, TCodePage CodePage);

// Whether catalogue name A comes before B: folder by folder, ignoring case
// (the user's code page), a folder ranking by its name among the files
// beside it; names equal but for case in byte order. So the menu and the
// detection's tie-break are the same whatever order the file system lists.
bool CatalogueNameLess(const std::string& A, const std::string& B);

// The *.tex files in Root and every folder below it, as paths relative to
// Root ("/" separated), sorted by CatalogueNameLess.
std::vector<std::string> FindPatternFiles(const std::string& Root);
