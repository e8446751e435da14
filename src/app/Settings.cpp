#include <algorithm>

#include "app/CorvennaForm.h"
#include "app/Program.h"
#include "common/FontStyleText.h"
#include "dialogs/VerInfo.h"
#include "hyphen/DirScan.h"
#include "platform/Exceptions.h"
#include "platform/Guarded.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/SettingsLocation.h"
#include "text/TextUtils.h"

namespace {
const char* const Main = "MAIN";
// Font sizes a hand-edited file may give are kept within what can be drawn.
constexpr int32_t MinFontSize = 1;
constexpr int32_t MaxFontSize = 200;
// What no stored value can be: a read that gives it found no key.
const char* const NoValue = "\x01";
}  // namespace

std::string TCorvennaForm::GetIniFileName() {
  const std::string module = GetModulePath();
  const std::string base = ExtractFileBaseName(module);
  // Beside the program, or in the user's configuration folder for a program
  // installed where its user cannot write.
  return LocateSettingsFile(WithTrailingChar(ExtractFilePath(module), PathDelim), base,
                            base + ".ini");
}

void TCorvennaForm::LoadSettings() {
  std::string lastText;
  int32_t lastPos;
  {
    const std::string fileName = GetIniFileName();
    // Not ours, and reading it would fill the memory: the defaults are used
    // and the file is left as it is (saving it fails, with a message).
    if (IniFileTooLarge(fileName))
      ReportException(Exception("The settings file " + fileName +
                                " is too large to be read; default settings are used."));
    TIniFile ini(fileName);
    // The values as stored: a key this run leaves as it found it is not
    // written back, so that another copy's change of it stays.
    FSavedMain = MainSettings();
    if (FTextFile.empty()) FSavedMain.emplace_back("LastText", "");
    for (auto& [key, value] : FSavedMain) value = ini.ReadString(Main, key, NoValue);
    lastPos = ini.ReadInteger(Main, "LastPos", 1);
    FSpeed = ini.ReadInteger(Main, "Speed", 300);
    const int32_t left = ini.ReadInteger(Main, "Left", Left());
    const int32_t top = ini.ReadInteger(Main, "Top", Top());
    PlaceWindow(left, top, ini.ReadInteger(Main, "Width", Width()));
    FTrailPercent = 100;
    Font.SetName(ini.ReadString(Main, "FontName", Font.Name()));
    Font.SetSize(
        std::clamp(ini.ReadInteger(Main, "FontSize", Font.Size()), MinFontSize, MaxFontSize));
    Font.SetStyle(
        TextToFontStyle(ini.ReadString(Main, "FontStyle", FontStyleToText(Font.Style()))));
    Font.SetCharset(
        TFontCharset(uint32_t(ini.ReadInteger(Main, "FontCodePage", Font.Charset())) & 0xFF));
    FLastDir = UnescapeIniPath(ini.ReadString(Main, "LastDir", ""));
    SetOnTop(ini.ReadBool(Main, "OnTop", false));
    FUnderline = ini.ReadBool(Main, "Underline", true);
    FJoinLines = ini.ReadBool(Main, "JoinLines", true);
    lastText = UnescapeIniPath(ini.ReadString(Main, "LastText", ""));
    AutoDetectonOpen1->SetChecked(ini.ReadBool(Main, "HyphenAutoDetection", true));
    if (!AutoDetectonOpen1->Checked()) {
      // A stored pattern file that can no longer be read must not stop the
      // program from starting: the error is shown and start-up goes on.
      RunGuarded([&] { RestoreHyphenFile(ini.ReadString(Main, "HyphenFile", "")); });
    }
  }
  // A file named on the command line takes the last text's place. One that
  // cannot be read is reported, and the last text shows as it would have.
  if (StartTextFile.empty() || !RunGuarded([&] { OpenNamedFile(StartTextFile); })) {
    if (!lastText.empty()) RunGuarded([&] { OpenTextFile(lastText, lastPos); });
  }
}

std::vector<std::pair<std::string, std::string>> TCorvennaForm::MainSettings() const {
  // A selected pattern file that could not be read stays the stored choice.
  const std::string hyphenFile =
      FHyphenIndex < 0 && !FUnreadHyphenFile.empty() ? FUnreadHyphenFile : GetHyphenFileName();
  std::vector<std::pair<std::string, std::string>> keys = {
      {"Speed", std::to_string(FSpeed)},
      {"Left", std::to_string(Left())},
      {"Top", std::to_string(Top())},
      {"Width", std::to_string(Width())},
      {"FontName", Font.Name()},
      {"FontSize", std::to_string(Font.Size())},
      {"FontStyle", FontStyleToText(Font.Style())},
      {"FontCodePage", std::to_string(Font.Charset())},
      {"LastDir", EscapeIniPath(FLastDir)},
      {"HyphenFile", hyphenFile},
      {"HyphenAutoDetection", AutoDetectonOpen1->Checked() ? "1" : "0"},
      {"OnTop", GetOnTop() ? "1" : "0"},
      {"Underline", FUnderline ? "1" : "0"},
      {"JoinLines", FJoinLines ? "1" : "0"},
  };
  // After pasted text, or when the last file did not exist, the file keeps
  // the last text it names.
  if (!FTextFile.empty()) keys.emplace_back("LastText", EscapeIniPath(FTextFile));
  return keys;
}

void TCorvennaForm::SaveSettings() {
  // The position and every key reach the disk together, in one replace of
  // the file made under the save lock onto the file as it is then: all of
  // them or, when the write fails, none; and what other copies saved in the
  // meantime stays, but for the keys this run changed.
  const std::string fileName = GetIniFileName();
  TIniUpdate update(fileName);
  SavePosition();
  TIniFile ini(fileName);
  const auto keys = MainSettings();
  for (const auto& [key, value] : keys) {
    const auto saved = std::find_if(FSavedMain.begin(), FSavedMain.end(),
                                    [&key = key](const auto& k) { return k.first == key; });
    if (saved == FSavedMain.end() || saved->second != value) ini.WriteString(Main, key, value);
  }
  update.Commit();
  FSavedMain = keys;
}
