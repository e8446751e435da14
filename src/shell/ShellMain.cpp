#include "shell/ShellMain.h"

#include <QApplication>
#include <QScreen>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Program.h"
#include "platform/gfx/Font.h"
#include "shell/QtWidgetSet.h"
#include "shell/SessionSignals.h"
#include "version/VerInfo.h"

namespace {

std::vector<std::string> ArgumentsOf(int argc, char* argv[]) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// Help, the version and a bad option are answered at once, and exit; -1 when
// the program is to start.
int Answer(const TCommandLine& Line) {
  switch (Line.Action) {
    case caHelp:
      std::fputs(CommandLineUsage().c_str(), stdout);
      return 0;
    case caVersion:
      std::printf("pelvance %s\n", GetProgramVersion().c_str());
      return 0;
    case caBadUsage:
      std::fprintf(stderr, "pelvance: %s\n%s", Line.Error.c_str(), CommandLineUsage().c_str());
      return 2;
    default:
      return -1;
  }
}

}  // namespace

int RunPelvance(int argc, char* argv[]) {
  // Help and the version need no display: answered before Qt starts.
  if (int code = Answer(ParseCommandLine(ArgumentsOf(argc, argv), true)); code >= 0) return code;
  TQtWidgetSet::PrepareEnvironment();
  QApplication app(argc, argv);
  // Qt has taken its own options out; what is left is ours.
  const TCommandLine line = ParseCommandLine(ArgumentsOf(argc, argv), false);
  if (int code = Answer(line); code >= 0) return code;
  // Font sizes in points become pixels at the desktop's resolution.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    TFont::SetPixelsPerInch(int32_t(std::lround(screen->logicalDotsPerInch())));
  TQtWidgetSet widgetSet;
  // Installing the widget set also routes the wake-ups of posted messages
  // to it.
  TWidgetSetScope scope(widgetSet);
  TSessionSignals stopSignals;
  return PelvanceMain(line.FileName);
}
