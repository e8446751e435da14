/*
 * Checks a first start with no settings file: the window comes up paused and empty, with the
 * designed place, font and speed. On exit it writes every main setting with those values, but
 * never a last text or position.
 */
#include "app/AppFixture.h"
#include "platform/settings/IniFile.h"
#include "version/VerInfo.h"

TEST_F(TAppTest, FirstStartWithoutSettingsUsesTheDesign) {
  TCorvennaForm& f = Start();
  EXPECT_EQ(f.Left(), 49);
  EXPECT_EQ(f.Top(), 122);
  EXPECT_EQ(f.Width(), 409);
  EXPECT_EQ(f.Font.Name(), "Times New Roman");
  EXPECT_EQ(f.Font.Size(), 11);
  EXPECT_EQ(f.Speed(), 300);
  EXPECT_TRUE(f.Paused());
  EXPECT_TRUE(f.Underline());
  EXPECT_TRUE(f.AutoDetectonOpen1->Checked());
  EXPECT_TRUE(f.None1->Checked());
  EXPECT_EQ(f.HyphenIndex(), -1);
  EXPECT_EQ(f.Title(), "Pelvance " + GetProgramVersion() + " - Right click for the menu");
  EXPECT_EQ(f.StatusText(), f.Title());  // no text: no percentage, no speed
  // The clock exists from the start but stays off while paused.
  ASSERT_NE(f.Clock(), nullptr);
  EXPECT_FALSE(f.Clock()->Enabled());
  EXPECT_TRUE(Host->Errors.empty());
  EXPECT_EQ(Host->Forms.size(), 3u);
  EXPECT_EQ(Application().MainForm(), &f);

  // Stop writes the settings file, so it can only be read after this.
  Stop();
  TIniFile ini(IniPath());
  for (const char* key :
       {"Speed", "Left", "Top", "Width", "FontName", "FontSize", "FontStyle", "FontCodePage",
        "LastDir", "HyphenFile", "HyphenAutoDetection", "OnTop", "Underline"})
    EXPECT_NE(ini.ReadString("MAIN", key, "<absent>"), "<absent>") << key;
  // Nothing was opened, so there is no last text or position to store.
  EXPECT_EQ(ini.ReadString("MAIN", "LastPos", "<absent>"), "<absent>");
  EXPECT_EQ(ini.ReadString("MAIN", "LastText", "<absent>"), "<absent>");
  EXPECT_EQ(ini.ReadInteger("MAIN", "Left", 0), 49);
  EXPECT_EQ(ini.ReadInteger("MAIN", "Top", 0), 122);
  EXPECT_EQ(ini.ReadInteger("MAIN", "Width", 0), 409);
  // A font with no style is written as "Regular".
  EXPECT_EQ(ini.ReadString("MAIN", "FontStyle", ""), "Regular");
  EXPECT_EQ(ini.ReadInteger("MAIN", "FontSize", 0), 11);
  EXPECT_EQ(ini.ReadInteger("MAIN", "Speed", 0), 300);
}
