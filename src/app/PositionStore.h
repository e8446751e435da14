#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// What the settings file keeps for each text file: its reading position
// ("Positions"), the encoding chosen for it ("Encodings"), the direction
// chosen for it ("Directions"), and any later section kept per file. All of them use one slot per
// file, a key decided by one rule here:
//
// - The designed key, MakePositionKey of the path, when "Position Files"
//   names this path under it (paths compare byte for byte: on this system
//   "Book.txt" and "book.txt" are two files), or names no path at all: an
//   entry an older copy wrote, taken as the file's own unless the last
//   text, which has the same key, is another file.
// - Otherwise a second key: the designed key and an independent hash of
//   the path ("PTH...-89ABCDEF"), when it is free or this file's. Older
//   copies hashed the path without ASCII case; a second key of that form
//   that names this path is still found.
// - Otherwise none: the file keeps nothing (a 64-bit coincidence).
//
// A write claims the slot by writing the path beside it in "Position
// Files", with the time of the write in "Position Times" (seconds since
// 1970), which tells which entries were used last when the file grows
// past PruneSize.
class TPositionStore {
 public:
  explicit TPositionStore(std::string IniName) : FIniName(std::move(IniName)) {}

  // "PTH" and the decimal digits, raised to A..J, of the designed 32-bit
  // hash of Name with ASCII letters folded to capitals.
  static std::string MakePositionKey(const std::string& Name);
  // How often the position is saved while the line scrolls: a minute, or
  // PELVANCE_POSITION_SAVE_SECONDS (a test seam).
  static std::chrono::steady_clock::duration SaveInterval();

  // The value of FileName's entry in Section; Default when it has none.
  std::string Read(const std::string& Section, const std::string& FileName,
                   const std::string& Default) const;
  int32_t ReadPosition(const std::string& FileName, int32_t DefaultPos) const;

  // Stores Value as FileName's entry in Section (an empty Value removes
  // the entry), in one update of the file under its save lock. Raises the
  // settings file's write error.
  void Write(const std::string& Section, const std::string& FileName, const std::string& Value);
  void WritePosition(const std::string& FileName, int32_t Pos);

  // Above this size the file is pruned at exit.
  static constexpr int64_t PruneSize = int64_t(4) << 20;
  // How many of the entries used last pruning keeps.
  static constexpr size_t KeptEntries = 10000;
  // When the file is larger than PruneSize: removes the entries of files
  // that no longer exist, then all but the KeptEntries used last. The
  // entries of the files in Keep (the open and the recent texts) always
  // stay. Joins the update under way, if any. Returns how many files'
  // entries went.
  size_t Prune(const std::vector<std::string>& Keep);

 private:
  std::string FIniName;
};
