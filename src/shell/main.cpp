#include <QApplication>

#include "app/Program.h"
#include "shell/QtWidgetSet.h"
#include "shell/SessionSignals.h"

int main(int argc, char* argv[]) {
  TQtWidgetSet::PrepareEnvironment();
  QApplication app(argc, argv);
  TQtWidgetSet widgetSet;
  // Installing the widget set also routes the wake-ups of posted messages
  // (from the timer thread) to it.
  TWidgetSetScope scope(widgetSet);
  TSessionSignals stopSignals;
  return PelvanceMain();
}
