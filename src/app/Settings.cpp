#include <algorithm>

#include "app/CorvennaForm.h"
#include "app/Program.h"
#include "common/FontStyleText.h"
#include "dialogs/VerInfo.h"
#include "hyphen/DirScan.h"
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
    TIniFile ini(GetIniFileName());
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
    FLastDir = ini.ReadString(Main, "LastDir", "");
    SetOnTop(ini.ReadBool(Main, "OnTop", false));
    FUnderline = ini.ReadBool(Main, "Underline", true);
    FJoinLines = ini.ReadBool(Main, "JoinLines", true);
    lastText = ini.ReadString(Main, "LastText", "");
    AutoDetectonOpen1->SetChecked(ini.ReadBool(Main, "HyphenAutoDetection", true));
    if (!AutoDetectonOpen1->Checked()) {
      // A stored pattern file that can no longer be read must not stop the
      // program from starting: the error is shown and start-up goes on.
      RunGuarded([&] { RestoreHyphenFile(ini.ReadString(Main, "HyphenFile", "")); });
    }
  }
  // A file named on the command line takes the last text's place. One that
  // cannot be read is reported, and the last text shows as it would have.
  if (!StartTextFile.empty() && RunGuarded([&] { OpenNamedFile(StartTextFile); })) return;
  if (!lastText.empty()) RunGuarded([&] { OpenTextFile(lastText, lastPos); });
}

void TCorvennaForm::SaveSettings() {
  // The position and every key reach the disk together, in one replace of
  // the file: all of them or, when the write fails, none.
  TIniUpdate update(GetIniFileName());
  SavePosition();
  TIniFile ini(GetIniFileName());
  ini.WriteInteger(Main, "Speed", FSpeed);
  // A place the window system never reported is not one the user chose:
  // the stored one stays.
  if (PlaceReported()) {
    ini.WriteInteger(Main, "Left", Left());
    ini.WriteInteger(Main, "Top", Top());
  }
  ini.WriteInteger(Main, "Width", Width());
  ini.WriteString(Main, "FontName", Font.Name());
  ini.WriteInteger(Main, "FontSize", Font.Size());
  ini.WriteString(Main, "FontStyle", FontStyleToText(Font.Style()));
  ini.WriteInteger(Main, "FontCodePage", Font.Charset());
  ini.WriteString(Main, "LastDir", FLastDir);
  ini.WriteString(Main, "HyphenFile", GetHyphenFileName());
  ini.WriteBool(Main, "HyphenAutoDetection", AutoDetectonOpen1->Checked());
  ini.WriteBool(Main, "OnTop", GetOnTop());
  ini.WriteBool(Main, "Underline", FUnderline);
  ini.WriteBool(Main, "JoinLines", FJoinLines);
  if (!FTextFile.empty()) ini.WriteString(Main, "LastText", FTextFile);
  update.Commit();
}
