#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What identifies one state of a file on disk: a file replaced, rewritten in
// place or touched changes at least one of them.
struct TFileStamp {
  uint64_t Dev = 0;
  uint64_t Ino = 0;  // 0: no file
  int64_t Size = 0;
  int64_t MTimeNs = 0;  // modification time, nanoseconds since 1970
  // Status change time: any write moves it, and unlike the modification time
  // no program can set it back, so a rewrite of the same size that restores
  // the old modification time still shows.
  int64_t CTimeNs = 0;

  bool operator==(const TFileStamp& o) const {
    return Dev == o.Dev && Ino == o.Ino && Size == o.Size && MTimeNs == o.MTimeNs &&
           CTimeNs == o.CTimeNs;
  }
};

// The status of a file, links followed.
struct TFileInfo {
  TFileStamp Stamp;
  bool IsRegular = false;
  bool IsDirectory = false;
  uint32_t Mode = 0;  // permission bits (07777)
  uint32_t Uid = 0;
  uint32_t Gid = 0;
};

enum TStatResult : uint8_t {
  srFound,
  srMissing,  // no such file, or a part of the path is no folder
  srFailed,   // there may be one, but it cannot be reached (permissions, I/O)
};

TStatResult GetFileInfo(const std::string& Path, TFileInfo& Info);

// Size of a regular file; nullopt for anything else or a missing file.
std::optional<int64_t> RegularFileSize(const std::string& Path);

// Reads the whole regular file (a folder, a pipe or a device is no settings
// file), giving the stamp of what was read. A file larger than MaxSize, or
// growing beyond it while read, is not read. nullopt on any failure.
std::optional<std::string> ReadWholeFile(const std::string& FileName, TFileStamp& Stamp,
                                         int64_t MaxSize);

// Reads the first MaxSize bytes of a regular file (all of a smaller one),
// giving the stamp of the whole file. nullopt on any failure.
std::optional<std::string> ReadFileStart(const std::string& FileName, TFileStamp& Stamp,
                                         int64_t MaxSize);

// The wall clock, nanoseconds since 1970: what file modification times are
// compared with.
int64_t WallClockNs();

// Path itself is a symbolic link.
bool IsSymbolicLink(const std::string& Path);
// Path with every link and "."/".." resolved; nullopt when any part is missing.
std::optional<std::string> RealPath(const std::string& Path);

// The folder of FileName, ending in "/" ("./" for a bare name).
std::string FolderOf(const std::string& FileName);

enum TPathState : uint8_t { psExists, psMissing, psUnknown };
// Whether anything is at Path (links followed: a dangling link is missing);
// psUnknown when that cannot be told (a folder on the way cannot be searched).
TPathState PathState(const std::string& Path);

// The real user may write File (what a program run with other rights must
// not get around).
bool FileWritable(const std::string& File);
// The effective user may write Path, as the writes that follow will: for a
// folder, also enter it to create files there. An empty Path is the current
// folder.
bool CanWrite(const std::string& Path, bool AsFolder = false);

// The home folder of the effective user as the password database has it;
// empty when there is none or it is not absolute.
std::string HomeFolderOfUser();

// mkdir -p for a folder of the user's own: each missing level is made
// private (0700). True when Folder is a folder afterwards.
bool MakeFolders(const std::string& Folder);

// Copies From to To when To does not exist yet, through a new file beside To
// that is linked into place, so that a copy made meanwhile by another
// process is never overwritten and no reader sees a part. Failures leave To
// as it was.
void CopyFileIfMissing(const std::string& From, const std::string& To);
