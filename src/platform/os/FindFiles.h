#pragma once

#include <cstdint>
#include <memory>
#include <string>

// File attributes as the directory search reports them.
constexpr int32_t faReadOnly = 0x01;
constexpr int32_t faHidden = 0x02;
constexpr int32_t faSysFile = 0x04;
constexpr int32_t faVolumeId = 0x08;
constexpr int32_t faDirectory = 0x10;
constexpr int32_t faArchive = 0x20;
constexpr int32_t faSymLink = 0x400;
constexpr int32_t faAnyFile = 0x3F;

struct TSearchHandle;

// One entry of a folder enumeration. The handle closes with the record.
struct TSearchRec {
  std::string Name;  // the entry's name without its folder
  int32_t Attr = 0;  // faDirectory for folders, faReadOnly, faHidden (name starting with a dot)...
  int64_t Size = 0;
  std::shared_ptr<TSearchHandle> Handle;
};

// Enumerates a folder. Path is the folder followed by "/*.*" (every entry;
// "." and ".." included, as on the original platform) or "/*" ; entries
// whose attributes are outside Attr (directories unless faDirectory is in
// it) are skipped. Returns 0 on success, a non-zero error code when there is
// no (further) entry.
int32_t FindFirst(const std::string& Path, int32_t Attr, TSearchRec& F);
int32_t FindNext(TSearchRec& F);
void FindClose(TSearchRec& F);
