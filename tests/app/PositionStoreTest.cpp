#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "app/PositionSaver.h"
#include "app/PositionStore.h"
#include "platform/settings/IniFile.h"
#include "support/Paths.h"

namespace {

namespace fs = std::filesystem;

class TPositionStoreTest : public ::testing::Test {
 protected:
  std::string Dir = TestPaths::MakeTempDir();
  std::string Ini = Dir + "/pelvance.ini";

  void Spit(const std::string& Data) const { std::ofstream(Ini, std::ios::binary) << Data; }
  std::string Slurp() const {
    std::ifstream in(Ini, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Two paths in the test's folder whose designed keys are the same.
  std::pair<std::string, std::string> Colliding() const {
    std::map<std::string, std::string> seen;
    for (int i = 0; i < 100000; ++i) {
      const std::string name = Dir + "/book" + std::to_string(i) + " - vol 1.txt";
      auto [it, added] = seen.emplace(TPositionStore::MakePositionKey(name), name);
      if (!added) return {it->second, name};
    }
    ADD_FAILURE() << "no two names share a key";
    return {};
  }
  // The old form of a second key: FNV-1a of the path with ASCII case folded.
  static std::string FoldedSecondKey(const std::string& Name) {
    uint32_t h = 2166136261u;
    for (char ch : Name) {
      uint32_t c = uint8_t(ch);
      if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
      h = (h ^ c) * 16777619u;
    }
    char hex[10];
    std::snprintf(hex, sizeof hex, "-%08X", h);
    return TPositionStore::MakePositionKey(Name) + hex;
  }
};

// Every per-file section uses the file's one slot: an encoding chosen for
// one file is never another's, whatever their designed keys, and paths
// differ by any byte, ASCII case included.
TEST_F(TPositionStoreTest, EachFileHasOneSlotForEverySection) {
  const auto [first, second] = Colliding();
  const std::string upper = Dir + "/BOOK.txt", lower = Dir + "/book.txt";
  TPositionStore store(Ini);
  store.Write("Encodings", first, "KOI8-R");
  store.WritePosition(first, 500);
  store.WritePosition(upper, 70);
  EXPECT_EQ(store.Read("Encodings", second, ""), "");
  EXPECT_EQ(store.ReadPosition(second, 1), 1);
  EXPECT_EQ(store.ReadPosition(lower, 1), 1);
  store.Write("Encodings", second, "IBM866");
  store.WritePosition(second, 900);
  store.WritePosition(lower, 80);
  struct {
    std::string File, Encoding;
    int32_t Pos;
  } rows[] = {{first, "KOI8-R", 500}, {second, "IBM866", 900}, {upper, "", 70}, {lower, "", 80}};
  for (const auto& r : rows) {
    EXPECT_EQ(store.Read("Encodings", r.File, ""), r.Encoding) << r.File;
    EXPECT_EQ(store.ReadPosition(r.File, 1), r.Pos) << r.File;
  }
  // The designed key still folds case: the two spellings share it, and
  // the one that came first keeps it, as older copies read it.
  const std::string key = TPositionStore::MakePositionKey(upper);
  EXPECT_EQ(key, TPositionStore::MakePositionKey(lower));
  TIniFile ini(Ini);
  EXPECT_EQ(ini.ReadInteger("Positions", key, 0), 70);
  EXPECT_EQ(ini.ReadString("Position Files", key, ""), upper);
  // Auto takes the choice out and leaves the slot and the position.
  store.Write("Encodings", first, "");
  EXPECT_EQ(store.Read("Encodings", first, "none"), "none");
  EXPECT_EQ(store.ReadPosition(first, 1), 500);
}

// Files of older copies read as before: an entry without a path is the
// file's (unless the last text owns the key), and a second key hashed
// without case is still the file's own.
TEST_F(TPositionStoreTest, OlderFilesReadAsBefore) {
  const auto [first, second] = Colliding();
  const std::string key = TPositionStore::MakePositionKey(first);
  const std::string folded = FoldedSecondKey(second);
  Spit("[MAIN]\r\nLastText=" + first + "\r\n[Positions]\r\n" + key + "=900\r\n" + folded +
       "=40\r\n[Encodings]\r\n" + key + "=KOI8-U\r\n[Position Files]\r\n" + folded + "=" + second +
       "\r\n");
  TPositionStore store(Ini);
  EXPECT_EQ(store.ReadPosition(first, 1), 900);
  EXPECT_EQ(store.Read("Encodings", first, ""), "KOI8-U");
  EXPECT_EQ(store.ReadPosition(second, 1), 40);
  EXPECT_EQ(store.Read("Encodings", second, ""), "");
  store.WritePosition(second, 41);
  EXPECT_EQ(TIniFile(Ini).ReadInteger("Positions", folded, 0), 41);
  // A path alone in a file no copy wrote a path for: its own entry.
  const std::string other = Dir + "/other.txt";
  Spit("[Positions]\r\n" + TPositionStore::MakePositionKey(other) + "=12\r\n");
  EXPECT_EQ(TPositionStore(Ini).ReadPosition(other, 1), 12);
}

// Paths up to the system's limit keep their slot (values read whole).
TEST_F(TPositionStoreTest, LongPathsKeepTheirEntries) {
  std::string path = Dir;
  while (path.size() < 4000) path += "/" + std::string(200, 'd');
  path += "/book.txt";
  const std::string twin = path.substr(0, path.size() - 8) + "BOOK.txt";
  TPositionStore store(Ini);
  store.WritePosition(path, 321);
  store.WritePosition(twin, 5);
  EXPECT_EQ(store.ReadPosition(path, 1), 321);
  EXPECT_EQ(store.ReadPosition(twin, 1), 5);
  store.WritePosition(path, 322);
  EXPECT_EQ(store.ReadPosition(path, 1), 322);
}

// Past the size, entries of missing files go, then all but the ones used
// last; the texts to keep stay whatever their age.
TEST_F(TPositionStoreTest, PruningKeepsTheRecentAndTheKept) {
  const std::string kept = Dir + "/old but open.txt";
  const std::string live = Dir + "/live " + std::string(100, 'l') + ".txt";
  std::ofstream(live) << "x";
  std::ofstream(kept) << "x";
  std::string positions = "[Positions]\r\n", files = "[Position Files]\r\n",
              times = "[Position Times]\r\n";
  auto add = [&](const std::string& Key, const std::string& Path, int64_t Time) {
    positions += Key + "=7\r\n";
    files += Key + "=" + Path + "\r\n";
    times += Key + "=" + std::to_string(Time) + "\r\n";
  };
  const size_t count = TPositionStore::KeptEntries + 30000;
  for (size_t i = 0; i < count; ++i)
    add("PTHX" + std::to_string(i), Dir + "/gone-" + std::string(60, 'g') + std::to_string(i),
        int64_t(1000000 + i));
  add(TPositionStore::MakePositionKey(live), live, 5);
  add(TPositionStore::MakePositionKey(kept), kept, 1);
  Spit("[MAIN]\r\nSpeed=90\r\n" + positions + files + times);
  ASSERT_GT(fs::file_size(Ini), uintmax_t(TPositionStore::PruneSize));
  TPositionStore store(Ini);
  EXPECT_EQ(store.Prune({kept}), count);
  EXPECT_LT(fs::file_size(Ini), uintmax_t(TPositionStore::PruneSize));
  EXPECT_EQ(store.ReadPosition(live, 1), 7);
  EXPECT_EQ(store.ReadPosition(kept, 1), 7);
  EXPECT_EQ(TIniFile(Ini).ReadInteger("MAIN", "Speed", 0), 90);
  // Existing files beyond the most recent ones go too, the oldest first.
  positions = "[Positions]\r\n", files = "[Position Files]\r\n", times = "[Position Times]\r\n";
  for (size_t i = 0; i < count; ++i) {
    const std::string key = "PTHY" + std::to_string(i);
    positions += key + "=7\r\n";
    files += key + "=" + live + "\r\n";
    times += key + "=" + std::to_string(1000 + i) + "\r\n";
  }
  Spit(positions + files + times);
  EXPECT_EQ(store.Prune({}), count - TPositionStore::KeptEntries);
  TIniFile ini(Ini);
  EXPECT_EQ(ini.ReadSection("Positions").size(), TPositionStore::KeptEntries);
  EXPECT_EQ(ini.ReadString("Positions", "PTHY" + std::to_string(count - 1), ""), "7");
  EXPECT_EQ(ini.ReadString("Positions", "PTHY0", ""), "");
  // A small file is left as it is.
  const std::string small = Slurp();
  EXPECT_EQ(store.Prune({}), 0u);
  EXPECT_EQ(Slurp(), small);
}

// The saver's thread writes a snapshot while the caller goes on: a save
// lock held by another program keeps the thread waiting, never the caller.
TEST_F(TPositionStoreTest, SavingWhileReadingNeverWaitsForTheLock) {
  const std::string book = Dir + "/book.txt";
  const std::string lockName = Dir + "/.pelvance.ini.lock";
  const int holder = open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  SetIniLockWait(600000);
  {
    using TClock = TPositionSaver::TClock;
    TPositionSaver saver(std::chrono::seconds(60));
    const TClock::time_point t0 = TClock::now();
    EXPECT_FALSE(saver.Due(book, 10, t0));  // a new text: its minute starts
    EXPECT_FALSE(saver.Due(book, 20, t0 + std::chrono::seconds(59)));
    EXPECT_FALSE(saver.Due(book, 10, t0 + std::chrono::seconds(61)));  // has not moved
    ASSERT_TRUE(saver.Due(book, 30, t0 + std::chrono::seconds(61)));
    saver.Post(Ini, book, 30);
    saver.Post(Ini, book, 31);  // replaces a snapshot not yet saved
    // The caller is back while the lock is still held: nothing is saved.
    EXPECT_EQ(TPositionStore(Ini).ReadPosition(book, 1), 1);
    flock(holder, LOCK_UN);
    saver.Flush();
    EXPECT_EQ(TPositionStore(Ini).ReadPosition(book, 1), 31);
    // A save on the caller's thread is the last word: Cancel drops what
    // the thread has not saved yet.
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    saver.Post(Ini, book, 40);
    std::thread release([&] { flock(holder, LOCK_UN); });
    saver.Cancel();
    TPositionStore(Ini).WritePosition(book, 50);
    release.join();
    saver.Flush();
    EXPECT_EQ(TPositionStore(Ini).ReadPosition(book, 1), 50);
  }
  SetIniLockWait(3000);
  close(holder);
}

}  // namespace
