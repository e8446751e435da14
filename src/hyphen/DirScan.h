#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/FindFiles.h"
#include "platform/os/Object.h"

// Depth-first folder walk and the file search built on it. Paths use "/".

// Called for each entry of a walk: the folder (without trailing "/"), the
// entry's full path, a flag that ends the whole walk when set, the walk's
// user value and the entry's search record. An empty function is absent.
using TWalkFileProc = std::function<void(const std::string& Folder, const std::string& Path,
                                         bool& Stop, intptr_t UserValue, const TSearchRec& F)>;

// FindFiles options.
constexpr uint8_t gfBareNames = 0x01;   // add the bare file name instead of the full path
constexpr uint8_t gfSubfolders = 0x02;  // search the folders below too

// The state of one file search.
class TGFObject : public TObject {
 public:
  TGFObject(std::vector<std::string>& List, const std::string& Ext, uint8_t Options,
            bool StopAtFirst);
  void SetExt(const std::string& Ext);
  // The file callback of the search.
  void AddFoundFile(const std::string& Folder, const std::string& Path, bool& Stop,
                    intptr_t UserValue, const TSearchRec& F);

  std::vector<std::string>* FList;  // not owned
  std::string FExt;                 // with its leading dot; empty: every file
  uint8_t FOptions;
  bool FStopAtFirst;
};

// Walks Folder in the order the file system gives, entering each subfolder
// as soon as it is met when Recurse is set. "." and ".." are reported to
// the folder callback never and entered never; a symbolic link to a folder
// is reported but not entered, so a link loop cannot make the walk endless.
// Returns true when a callback stopped the walk.
bool WalkFolder(const std::string& Folder, bool Recurse, intptr_t UserValue,
                const TWalkFileProc& FileProc, const TWalkFileProc& FolderProc);

// Appends to List the files of Folder whose extension (the last "." on,
// compared in ASCII upper case) is Ext ("tex" and ".tex" alike; empty: all).
void FindFiles(const std::string& Folder, std::vector<std::string>& List, const std::string& Ext,
               uint8_t Options);
void FindFilesEx(const std::string& Folder, std::vector<std::string>& List, const std::string& Ext,
                 bool StopAtFirst, uint8_t Options);

// The file name without its folder and without its extension:
// "/a/b.tar.gz" gives "b.tar".
std::string ExtractFileBaseName(const std::string& FileName);
