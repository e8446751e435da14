#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/ReaderSettings.h"
#include "platform/settings/IniFile.h"
#include "support/Paths.h"

namespace {

// Load takes what the file holds (keys it lacks have no value); Save writes
// what differs from what the file was known to hold, and nothing else, so a
// key another copy changed meanwhile stays as that copy left it.
TEST(ReaderSettingsTest, SavesOnlyWhatThisRunChanged) {
  const std::string ini = TestPaths::MakeTempDir() + "/pelvance.ini";
  std::ofstream(ini, std::ios::binary)
      << "[MAIN]\r\nSpeed=0x12C\r\nWidth=409\r\nOnTop=0\r\nLastText=" << std::string(3000, 'p')
      << "\r\n";
  TIniFile file(ini);
  const TReaderSettings stored =
      TReaderSettings::Load(file, "MAIN", {"Speed", "Width", "OnTop", "Underline", "LastText"});
  EXPECT_EQ(stored.Value("Speed"), "0x12C");
  EXPECT_EQ(stored.Value("Underline"), std::nullopt);
  EXPECT_EQ(stored.Value("LastText")->size(), 3000u);  // read whole

  // Another copy changes OnTop; this run changed Width and has Underline.
  file.WriteString("MAIN", "OnTop", "1");
  const TReaderSettings now({{"Speed", "0x12C"},
                             {"Width", "500"},
                             {"OnTop", "0"},
                             {"Underline", "1"},
                             {"LastText", std::string(3000, 'p')}});
  EXPECT_EQ(now.ChangedFrom(stored),
            (TReaderSettings::TValues{{"Width", "500"}, {"Underline", "1"}}));
  now.Save(file, "MAIN", stored);
  std::ifstream in(ini, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[MAIN]\r\nSpeed=0x12C\r\nWidth=500\r\nOnTop=1\r\nLastText=" +
                            std::string(3000, 'p') + "\r\nUnderline=1\r\n");
  EXPECT_TRUE(now.ChangedFrom(now).empty());
}

}  // namespace
