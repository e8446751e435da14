#include "hyphen/HyphenCatalogue.h"

#include <cstring>

#include "platform/Nls.h"
#include "text/TextUtils.h"

THyphenBuffer::THyphenBuffer(const std::string& Folder)
    : TBuffer(sizeof(THyphenRec)), FFolder(Folder) {
  FGrowDen = 4;
}

THyphenBuffer::~THyphenBuffer() {
  FreeItems();
}

void THyphenBuffer::ProcessItems(void* Items, TItemAction Action, int32_t Count) {
  auto* recs = static_cast<THyphenRec*>(Items);
  if (Action == iaInitialize) {
    std::memset(Items, 0, size_t(Count) * sizeof(THyphenRec));
    int32_t done = 0;
    try {
      for (; done < Count; ++done) {
        recs[done].FileName = new std::string;
        recs[done].Hyphens = new TTexHyphens(LOCALE_USER_DEFAULT);
      }
    } catch (...) {
      // Leave no slot half made: give back what this call created.
      for (int32_t k = 0; k <= done && k < Count; ++k) {
        delete recs[k].Hyphens;
        delete recs[k].FileName;
        recs[k] = {};
      }
      throw;
    }
  } else {
    for (int32_t k = 0; k < Count; ++k) {
      delete recs[k].Hyphens;
      delete recs[k].FileName;
      recs[k] = {};
    }
  }
}

void THyphenBuffer::AddFile(const std::string& FileName) {
  AppendItem();
  *FItems[FHigh].FileName = FileName;
}

TTexHyphens* THyphenBuffer::GetHyphens(int32_t Index) {
  if (Index < 0 || Index >= FCount) return nullptr;
  THyphenRec& r = FItems[Index];
  if (!r.Loaded) {
    std::string text = LoadFileToString(WithTrailingChar(FFolder, '/') + *r.FileName);
    r.Hyphens->LoadFromText(text);
    r.Loaded = true;
  }
  return r.Hyphens;
}

int32_t THyphenBuffer::IndexOfFile(const std::string& FileName) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (AnsiCompareText(*FItems[i].FileName, FileName) == 0) return i;
  return -1;
}
