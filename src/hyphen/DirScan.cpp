/*
 * Lists files by walking folders depth-first with FindFirst and FindNext, handing each entry to a
 * file or folder callback. A TGFObject holds one search's list, extension and options. FindFilesEx
 * binds its AddFoundFile as the walk's file callback, with no folder callback. A callback that
 * sets Stop ends the walk at every level of recursion.
 */
#include "hyphen/DirScan.h"

#include "platform/os/Paths.h"

namespace {
// Read-only, hidden, system, directory and archive entries: all but volume labels.
constexpr int32_t WalkAttr = 0x37;

std::string AsciiUpper(std::string S) {
  for (char& c : S)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return S;
}

bool IsDotEntry(const std::string& Name) {
  return Name == "." || Name == "..";
}
}  // namespace

TGFObject::TGFObject(std::vector<std::string>& List, const std::string& Ext, uint8_t Options,
                     bool StopAtFirst)
    : FList(&List), FOptions(Options), FStopAtFirst(StopAtFirst) {
  SetExt(Ext);
}

void TGFObject::SetExt(const std::string& Ext) {
  // A bare extension gets its dot, so "tex" and ".tex" both become ".tex"; an empty Ext stays
  // empty and lets every file through.
  FExt = Ext.empty() || Ext[0] == '.' ? Ext : "." + Ext;
}

void TGFObject::AddFoundFile(const std::string&, const std::string& Path, bool& Stop, intptr_t,
                             const TSearchRec& F) {
  // Devices, pipes and sockets are no files to read, whatever their name:
  // reading a pipe would wait for a writer forever.
  if (F.Attr & faSysFile) return;
  // Both sides are upper-cased in ASCII, so "A.TEX" matches ".tex"; letters beyond ASCII must
  // match exactly.
  if (!FExt.empty() && AsciiUpper(ExtractFileExt(F.Name)) != AsciiUpper(FExt)) return;
  FList->push_back((FOptions & gfBareNames) ? F.Name : Path);
  if (FStopAtFirst) Stop = true;
}

bool WalkFolder(const std::string& Folder, bool Recurse, intptr_t UserValue,
                const TWalkFileProc& FileProc, const TWalkFileProc& FolderProc) {
  if (Folder.empty()) return false;
  std::string dir = Folder;
  // Only one trailing delimiter is dropped, so "a/" gives entry paths "a/x" rather than "a//x".
  if (dir.back() == PathDelim) dir.pop_back();

  TSearchRec f;
  bool stop = false;
  // A nonzero result (a missing, empty or unreadable folder) skips the loop, and the walk returns
  // false.
  if (FindFirst(dir + PathDelim + "*.*", WalkAttr, f) == 0) {
    do {
      const std::string path = dir + PathDelim + f.Name;
      if (f.Attr & faDirectory) {
        if (IsDotEntry(f.Name)) continue;
        if (FolderProc) {
          FolderProc(dir, path, stop, UserValue, f);
          if (stop) break;
        }
        // A true result from the nested walk means a callback below stopped it, so this level
        // stops too and passes the flag up.
        if (Recurse && !(f.Attr & faSymLink) &&
            WalkFolder(path, Recurse, UserValue, FileProc, FolderProc)) {
          stop = true;
          break;
        }
      } else if (FileProc) {
        FileProc(dir, path, stop, UserValue, f);
        if (stop) break;
      }
    } while (FindNext(f) == 0);
  }
  FindClose(f);
  return stop;
}

void FindFiles(const std::string& Folder, std::vector<std::string>& List, const std::string& Ext,
               uint8_t Options) {
  FindFilesEx(Folder, List, Ext, false, Options);
}

void FindFilesEx(const std::string& Folder, std::vector<std::string>& List, const std::string& Ext,
                 bool StopAtFirst, uint8_t Options) {
  TGFObject search(List, Ext, Options, StopAtFirst);
  TWalkFileProc add = [&search](const std::string& Dir, const std::string& Path, bool& Stop,
                                intptr_t User, const TSearchRec& F) {
    search.AddFoundFile(Dir, Path, Stop, User, F);
  };
  // The walk's result is not needed here: Stop only marks that StopAtFirst ended the search early.
  WalkFolder(Folder, (Options & gfSubfolders) != 0, 0, add, nullptr);
}

std::string ExtractFileBaseName(const std::string& FileName) {
  std::string name = ExtractFileName(FileName);
  // The dot is searched in the name only, so a dot in a folder name is never taken: "README" stays
  // "README".
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}
