#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/RecentTexts.h"
#include "support/Paths.h"

// Newest first, each name once, at most ten; a stored list keeps its order
// and skips empty slots.
TEST(RecentTextsTest, NewestFirstOnceAndAtMostTen) {
  TRecentTexts r;
  for (int i = 0; i < 12; ++i) r.Add("/t/" + std::to_string(i));
  r.Add("/t/5");
  ASSERT_EQ(r.Names().size(), TRecentTexts::MaxCount);
  EXPECT_EQ(r.Names()[0], "/t/5");
  EXPECT_EQ(r.Names()[1], "/t/11");
  EXPECT_EQ(r.Names().back(), "/t/2");

  r.Assign({"/a", "", "/b", "/a", "/c"});
  EXPECT_EQ(r.Names(), (std::vector<std::string>{"/a", "/b", "/c"}));
  r.Remove("/b");
  EXPECT_EQ(r.Names(), (std::vector<std::string>{"/a", "/c"}));
}

// The submenu: one item a text, in order; one disabled item when there is
// none; texts that are gone are dropped first.
TEST(RecentTextsTest, TheMenuShowsTheTextsThatExist) {
  const std::string dir = TestPaths::MakeTempDir();
  std::ofstream(dir + "/here.txt") << "x";
  TRecentTexts r;
  r.Assign({dir + "/here.txt", dir + "/gone.txt"});
  r.DropMissing();
  const auto entries = r.MenuEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Caption, dir + "/here.txt");
  EXPECT_EQ(entries[0].Index, 0);
  EXPECT_TRUE(entries[0].Enabled);

  r.Remove(dir + "/here.txt");
  const auto none = r.MenuEntries();
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].Caption, "No recent texts");
  EXPECT_FALSE(none[0].Enabled);
}
