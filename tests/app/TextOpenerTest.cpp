#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "app/TextOpener.h"
#include "support/Paths.h"

namespace {

// The done events as the window would get them, one by one.
class TDoneEvents {
 public:
  TTextOpener::TDoneEvent Event() {
    return [this](uint32_t Number) {
      std::lock_guard<std::mutex> lock(FLock);
      FNumbers.push_back(Number);
      FWake.notify_all();
    };
  }
  // Waits for the done event of read Number.
  void WaitFor(uint32_t Number) {
    std::unique_lock<std::mutex> lock(FLock);
    FWake.wait(lock, [&] {
      for (uint32_t n : FNumbers)
        if (n == Number) return true;
      return false;
    });
  }

 private:
  std::mutex FLock;
  std::condition_variable FWake;
  std::vector<uint32_t> FNumbers;
};

// A FictionBook of many sections, large enough that its reading reports
// progress many times.
std::string WriteBook(const std::string& Dir, int Sections) {
  const std::string name = Dir + "/long.fb2";
  std::ofstream f(name, std::ios::binary);
  f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><body>\n";
  for (int i = 1; i <= Sections; ++i)
    f << "<section><title><p>Chapter " << i << "</p></title><p>It was a long day in part " << i
      << ", and nothing happened in it.</p></section>\n";
  f << "</body></FictionBook>\n";
  return name;
}

const TDecodeRequest Request{0, 1252, {}};

}  // namespace

// A book read in the background comes with its chapters; what fails is
// rethrown to the one who takes the result.
TEST(TTextOpenerTest, ReadsInTheBackground) {
  const std::string dir = TestPaths::MakeTempDir();
  const std::string book = WriteBook(dir, 50);
  TDoneEvents done;
  TTextOpener opener(done.Event());
  const uint32_t first = opener.Start(book, Request);
  EXPECT_TRUE(opener.Busy());
  done.WaitFor(first);
  const TDecodedText text = opener.Take();
  EXPECT_FALSE(opener.Busy());
  EXPECT_EQ(text.Text.rfind("Chapter 1\nIt was a long day in part 1,", 0), 0u);
  EXPECT_EQ(text.Chapters.size(), 50u);

  const uint32_t second = opener.Start(dir + "/missing.txt", Request);
  done.WaitFor(second);
  EXPECT_ANY_THROW(opener.Take());
}

// A cancelled read stops at the reader's next check and gives no text; a
// read started over another cancels it, and only the newer one's result is
// taken. A read still under way when the opener goes is waited for.
TEST(TTextOpenerTest, CancelledAndReplacedReads) {
  const std::string dir = TestPaths::MakeTempDir();
  const std::string book = WriteBook(dir, 20000);
  TDoneEvents done;
  TTextOpener opener(done.Event());
  const uint32_t cancelled = opener.Start(book, Request);
  opener.Cancel();
  EXPECT_FALSE(opener.Busy());
  done.WaitFor(cancelled);
  EXPECT_THROW(opener.Take(), EBookCancelled);

  opener.Start(book, Request);
  const uint32_t newer = opener.Start(book, Request);
  done.WaitFor(newer);
  EXPECT_EQ(opener.Take().Chapters.size(), 20000u);

  {
    TTextOpener going(done.Event());
    going.Start(book, Request);
  }
}
