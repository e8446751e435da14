#pragma once

#include <cstdint>
#include <string>

#include "hyphen/TexHyphens.h"
#include "text/Buffers.h"

// One pattern file of the catalogue. Records are moved by byte copies, so
// what a record owns is held by pointer and created and freed by the
// catalogue's item hook: every slot has its own empty pattern set and name
// from the moment it exists.
struct THyphenRec {
  TTexHyphens* Hyphens;   // owned
  bool Loaded;            // the file's text has been given to Hyphens
  std::string* FileName;  // owned; relative to the program folder, "/" separated
};

// The pattern files found beside the program, numbered in scan order. A
// file is read when its patterns are first asked for.
class THyphenBuffer : public TBuffer {
 public:
  // Folder: the program folder, ending with "/".
  explicit THyphenBuffer(const std::string& Folder);
  ~THyphenBuffer() override;

  void** GetDataRef() override { return reinterpret_cast<void**>(&FItems); }
  void ProcessItems(void* Items, TItemAction Action, int32_t Count) override;

  void AddFile(const std::string& FileName);
  // The entry's pattern set, read from its file on the first call; nullptr
  // for an index outside the catalogue. A file that cannot be read raises
  // the file-stream error naming it, and the entry stays unread, so the
  // next call tries again.
  TTexHyphens* GetHyphens(int32_t Index);
  // The first entry whose FileName equals FileName ignoring case, or -1.
  int32_t IndexOfFile(const std::string& FileName) const;

  const std::string& Folder() const { return FFolder; }
  const std::string& FileName(int32_t Index) const { return *FItems[Index].FileName; }
  bool Loaded(int32_t Index) const { return FItems[Index].Loaded; }

  THyphenRec* FItems = nullptr;

 private:
  std::string FFolder;
};
