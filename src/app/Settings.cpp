#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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
const char* const Recent = "Recent texts";

// Colours are stored as "#RRGGBB"; anything else reads as the default.
TColor ReadColor(const TIniFile& Ini, const std::string& Ident, TColor Default) {
  const std::string s = Ini.ReadString(Main, Ident, "");
  if (s.size() != 7 || s[0] != '#' ||
      s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    return Default;
  const uint32_t v = uint32_t(std::stoul(s.substr(1), nullptr, 16));
  return RGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

void WriteColor(TIniFile& Ini, const std::string& Ident, TColor C) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(C), GetGValue(C), GetBValue(C));
  Ini.WriteString(Main, Ident, buf);
}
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
    // A first start is as wide as the designed window looks at 96 pixels per inch.
    PlaceWindow(left, top, ini.ReadInteger(Main, "Width", FirstRunWidth()));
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
    FSpeedInWords = ini.ReadBool(Main, "SpeedInWords", false);
    SetLineColors({ReadColor(ini, "TextColor", LightColors.Text),
                   ReadColor(ini, "BackColor", LightColors.Back),
                   ReadColor(ini, "UnderlineColor", LightColors.Underline)});
    std::vector<std::string> recent;
    for (size_t i = 1; i <= MaxRecentTexts; ++i)
      recent.push_back(ini.ReadString(Recent, std::to_string(i), ""));
    SetRecentTexts(std::move(recent));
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
  ini.WriteInteger(Main, "Left", Left());
  ini.WriteInteger(Main, "Top", Top());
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
  ini.WriteBool(Main, "SpeedInWords", FSpeedInWords);
  WriteColor(ini, "TextColor", FColors.Text);
  WriteColor(ini, "BackColor", FColors.Back);
  WriteColor(ini, "UnderlineColor", FColors.Underline);
  // Every slot is written, so that a shorter list leaves no old names behind.
  for (size_t i = 0; i < MaxRecentTexts; ++i)
    ini.WriteString(Recent, std::to_string(i + 1),
                    i < FRecentTexts.size() ? FRecentTexts[i] : std::string());
  if (!FTextFile.empty()) ini.WriteString(Main, "LastText", FTextFile);
  update.Commit();
}
