#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CorvennaForm.h"
#include "app/PositionSaver.h"
#include "app/PositionStore.h"
#include "app/Program.h"
#include "app/ReadingFigures.h"
#include "drawing/FontStyleText.h"
#include "hyphen/DirScan.h"
#include "platform/os/Exceptions.h"
#include "platform/os/Paths.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/SettingsLocation.h"
#include "platform/ui/Guarded.h"
#include "text/TextUtils.h"
#include "version/VerInfo.h"

namespace {
const char* const Main = "MAIN";
const char* const Recent = "Recent texts";
// Font sizes a hand-edited file may give are kept within what can be drawn.
constexpr int32_t MinFontSize = 1;
constexpr int32_t MaxFontSize = 200;

// Colours are stored as "#RRGGBB"; anything else reads as the default.
TColor ReadColor(const TIniFile& Ini, const std::string& Ident, TColor Default) {
  const std::string s = Ini.ReadString(Main, Ident, "");
  if (s.size() != 7 || s[0] != '#' ||
      s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    return Default;
  const uint32_t v = uint32_t(std::stoul(s.substr(1), nullptr, 16));
  return RGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

std::string ColorText(TColor C) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(C), GetGValue(C), GetBValue(C));
  return buf;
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
    const std::string fileName = GetIniFileName();
    // Not ours, or grown by an older copy that never let go of a position:
    // what its start holds is read, and the next save trims the rest.
    if (IniFileTooLarge(fileName))
      ReportException(Exception("The settings file " + fileName +
                                " is too large; only its first 64 MiB are read."));
    TIniFile ini(fileName);
    // The values as stored: a key this run leaves as it found it is not
    // written back, so that another copy's change of it stays.
    std::vector<std::string> keys = MainSettings().Keys();
    if (TextFile().empty()) keys.push_back("LastText");
    FSavedMain = TReaderSettings::Load(ini, Main, keys);
    lastPos = ini.ReadInteger(Main, "LastPos", 1);
    SetSpeed(ini.ReadInteger(Main, "Speed", 300));
    const int32_t left = ini.ReadInteger(Main, "Left", Left());
    const int32_t top = ini.ReadInteger(Main, "Top", Top());
    // A first start is as wide as the designed window looks at 96 pixels per
    // inch. A stored width looks as wide as it did at the resolution it was
    // set at (96 for a file that does not say).
    // (Two reads tell a width that is missing or unreadable, which gives
    // the default either time, from every number the file may hold.)
    const int32_t width = ini.ReadInteger(Main, "Width", 0);
    const bool hasWidth = width == ini.ReadInteger(Main, "Width", 1);
    PlaceWindow(
        left, top,
        hasWidth ? WidthAtDpi(width, ini.ReadInteger(Main, "WidthDpi", 0), TFont::PixelsPerInch())
                 : FirstRunWidth());
    FTrailPercent = 100;
    Font.SetName(ini.ReadString(Main, "FontName", Font.Name()));
    Font.SetSize(
        std::clamp(ini.ReadInteger(Main, "FontSize", Font.Size()), MinFontSize, MaxFontSize));
    Font.SetStyle(
        TextToFontStyle(ini.ReadString(Main, "FontStyle", FontStyleToText(Font.Style()))));
    Font.SetCharset(
        TFontCharset(uint32_t(ini.ReadInteger(Main, "FontCodePage", Font.Charset())) & 0xFF));
    FLastDir = UnescapeIniPath(ini.ReadLongString(Main, "LastDir", ""));
    SetOnTop(ini.ReadBool(Main, "OnTop", false));
    FUnderline = ini.ReadBool(Main, "Underline", true);
    FJoinLines = ini.ReadBool(Main, "JoinLines", true);
    FSpeedInWords = ini.ReadBool(Main, "SpeedInWords", false);
    SetSlowAtSentenceEnds(ini.ReadBool(Main, "SlowAtSentenceEnds", false));
    SetLineColors({ReadColor(ini, "TextColor", LightColors.Text),
                   ReadColor(ini, "BackColor", LightColors.Back),
                   ReadColor(ini, "UnderlineColor", LightColors.Underline)});
    std::vector<std::string> recent;
    for (size_t i = 1; i <= MaxRecentTexts; ++i)
      recent.push_back(UnescapeIniPath(ini.ReadLongString(Recent, std::to_string(i), "")));
    SetRecentTexts(std::move(recent));
    lastText = UnescapeIniPath(ini.ReadLongString(Main, "LastText", ""));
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
    // Read as any other file is: the window shows at once, and a long book
    // can be cancelled.
    if (!lastText.empty()) RunGuarded([&] { BeginOpenTextFile(lastText, lastPos); });
  }
}

TReaderSettings TCorvennaForm::MainSettings() const {
  // A selected pattern file that could not be read stays the stored choice.
  const std::string hyphenFile =
      FHyphenIndex < 0 && !FUnreadHyphenFile.empty() ? FUnreadHyphenFile : GetHyphenFileName();
  TReaderSettings::TValues keys = {
      {"Speed", std::to_string(Speed())},
      {"Width", std::to_string(Width())},
      {"WidthDpi", std::to_string(TFont::PixelsPerInch())},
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
      {"SpeedInWords", FSpeedInWords ? "1" : "0"},
      {"SlowAtSentenceEnds", SlowAtSentenceEnds() ? "1" : "0"},
      {"TextColor", ColorText(FColors.Text)},
      {"BackColor", ColorText(FColors.Back)},
      {"UnderlineColor", ColorText(FColors.Underline)},
  };
  // A place the window system never reported is not one the user chose:
  // the stored one stays.
  if (PlaceReported()) {
    keys.emplace_back("Left", std::to_string(Left()));
    keys.emplace_back("Top", std::to_string(Top()));
  }
  // After pasted text, or when the last file did not exist, the file keeps
  // the last text it names.
  if (!TextFile().empty()) keys.emplace_back("LastText", EscapeIniPath(TextFile()));
  return TReaderSettings(std::move(keys));
}

void TCorvennaForm::SaveSettings() {
  // The position and every key reach the disk together, in one replace of
  // the file made under the save lock onto the file as it is then: all of
  // them or, when the write fails, none; and what other copies saved in the
  // meantime stays, but for the keys this run changed.
  const std::string fileName = GetIniFileName();
  // The saver's thread is done first: a save it started would wait for
  // this update, and this one, in SavePosition, for that save.
  FPositionSaver->Cancel();
  TIniUpdate update(fileName);
  SavePosition();
  TIniFile ini(fileName);
  const TReaderSettings settings = MainSettings();
  settings.Save(ini, Main, FSavedMain);
  // Every slot is written, so that a shorter list leaves no old names behind.
  for (size_t i = 0; i < MaxRecentTexts; ++i)
    ini.WriteString(Recent, std::to_string(i + 1),
                    i < RecentTexts().size() ? EscapeIniPath(RecentTexts()[i]) : std::string());
  // The file is kept from growing for good: past a size, the entries of
  // files long unread go, never those of the texts this window can reopen.
  std::vector<std::string> keep = RecentTexts();
  keep.push_back(TextFile());
  keep.push_back(UnescapeIniPath(ini.ReadLongString(Main, "LastText", "")));
  TPositionStore(fileName).Prune(keep);
  update.Commit();
  FSavedMain = settings;
}
