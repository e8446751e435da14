#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The settings class: reads and writes one profile file (sections in square
// brackets, key=value lines). Every call names the file again; it is never
// held open.
//
// Reading: section and key names compare without case; keys and values are
// trimmed; a value wrapped in matching double or single quotes reads without
// them; of duplicate sections and keys the first wins; a missing file,
// section or key reads as the default; strings come back with at most 2047
// characters.
//
// The parsed file is kept in memory, shared by every TIniFile of the
// process, for as long as the file on disk keeps its device, inode, size and
// modification time: reading many keys parses it once.
//
// Writing: every other line keeps its place and spelling; a new key goes to
// the end of its section, a new section to the end of the file (lines end in
// CR LF). Each write replaces the file atomically (temporary file
// ".<name>.tmp-<pid>-XXXXXX" in the same folder, locked by its writer, then
// rename), so a crash never leaves a half-written file; temporary files
// that killed writers left behind are removed at the next save. A failed
// write raises EIniFileException "Unable to write to <path>" and leaves the
// old file as it was. A write of the value a key already has changes
// nothing.
//
// Programs sharing the file: every write (on its own, or a TIniUpdate)
// takes an advisory lock on ".<name>.lock" beside the file, reads the file
// as it is then, applies its keys and replaces the file before it lets go,
// so writers at the same moment keep each other's keys. The wait for the
// lock is bounded (SetIniLockWait); after it the write goes ahead unlocked
// and says so on standard error.
//
// Of a file larger than MaxIniFileSize only the whole lines in its first
// MaxIniFileSize bytes are read; a write puts back those lines with the
// change, which trims the file.
class TIniFile {
 public:
  explicit TIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

  const std::string& FileName() const { return FFileName; }

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) const;
  // Decimal with optional sign, or hexadecimal after "0x", "0X" or "$";
  // anything else, and overflow, gives Default.
  int32_t ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const;
  // ReadString without the cut at 2047 characters: for values as long as a
  // path may be.
  std::string ReadLongString(const std::string& Section, const std::string& Ident,
                             const std::string& Default) const;
  // The keys of Section that have a value, in the file's order, each name
  // once with the value a read of it gives (without the cut).
  std::vector<std::pair<std::string, std::string>> ReadSection(const std::string& Section) const;
  // An integer; non-zero is true.
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;

  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  void WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value);
  // Written as "1" or "0".
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  // Removes the key (every line of that name in the section); the section
  // stays, even when empty. Removing a key that is not there writes nothing.
  void DeleteKey(const std::string& Section, const std::string& Ident);
  // DeleteKey for many keys at once, in one pass over the section.
  void DeleteKeys(const std::string& Section, const std::vector<std::string>& Idents);

 private:
  std::string FFileName;
};

constexpr int64_t MaxIniFileSize = int64_t(64) << 20;

// Collects the writes to one file, through any TIniFile, from its creation
// to Commit, and puts them on disk in one atomic replace (one temporary
// file, one fsync, one rename): all of them or, when that fails, none. It
// holds the file's save lock for its whole life and starts from the file as
// it is on disk then, so what it reads is what it writes onto. Reads in
// between see the collected writes. An update inside another one for the
// same file is written with the outer one. Destroyed without Commit (an
// exception on the way) it writes nothing; an inner one destroyed so makes
// the outer one write nothing either.
class TIniUpdate {
 public:
  explicit TIniUpdate(std::string FileName);
  ~TIniUpdate();
  TIniUpdate(const TIniUpdate&) = delete;
  TIniUpdate& operator=(const TIniUpdate&) = delete;

  // Writes what was collected (nothing when no value changed); a failure
  // raises EIniFileException "Unable to write to <path>".
  void Commit();

 private:
  std::string FFileName;
  bool FCommitted = false;
};

// What ReadString and WriteString do with the contents of a settings file,
// on contents held in memory (no cache, no disk). IniWriteString returns
// false when the contents already hold the value and are left as they were.
// Each call parses the contents again.
std::string IniReadString(const std::string& Data, const std::string& Section,
                          const std::string& Ident, const std::string& Default);
bool IniWriteString(std::string& Data, const std::string& Section, const std::string& Ident,
                    const std::string& Value);

// Settings contents in memory, parsed once for many calls: ReadString and
// WriteString give what IniReadString and IniWriteString give on Data().
class TIniContents {
 public:
  explicit TIniContents(const std::string& Data);
  ~TIniContents();
  TIniContents(const TIniContents&) = delete;
  TIniContents& operator=(const TIniContents&) = delete;

  // Not const: a section's key table is built on its first lookup.
  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default);
  // False when the contents already hold the value.
  bool WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  // The contents with every write so far.
  std::string Data() const;

 private:
  struct TParsed;
  std::unique_ptr<TParsed> FParsed;
};

// True while a write or an update of any settings file is under way in
// this process (safe to ask from any thread). Updates and writes may come
// from any thread: one thread's update waits for another's to be written.
bool IniSaveUnderWay();
// How long a write waits for another program's save lock (3 s unless set).
void SetIniLockWait(int32_t Milliseconds);
// The file exists and is larger than MaxIniFileSize.
bool IniFileTooLarge(const std::string& FileName);

// A file or folder path as a value that reads back byte for byte: a value
// that would not (a line break or other control byte, spaces or matching
// quotes at its ends, or a "%" in front) is written as "%" followed by the
// path with those bytes, spaces, quotes and "%" as %XX. Any other path is
// written as it is, as older files hold it, and reads back as it is.
std::string EscapeIniPath(const std::string& Path);
std::string UnescapeIniPath(const std::string& Value);

// The integer reading rule of ReadInteger, on its own.
int32_t StrToIntDef(const std::string& Text, int32_t Default);
