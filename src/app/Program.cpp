/*
 * Starts the program: records the start file, initialises the application, creates the three
 * forms, runs the message loop, then clears the form pointers.
 */
#include "app/Program.h"

#include "app/CorvennaForm.h"
#include "dialogs/AboutForm.h"
#include "dialogs/PrefForm.h"
#include "platform/ui/Forms.h"

TCorvennaForm* CorvennaForm = nullptr;
TPrefForm* PrefForm = nullptr;
TAboutForm* AboutForm = nullptr;
std::string StartTextFile;

void CreatePelvanceForms() {
  Application().CreateForm(CorvennaForm);
  Application().CreateForm(PrefForm);
  Application().CreateForm(AboutForm);
}

int PelvanceMain(const std::string& StartFile) {
  // Set before CreatePelvanceForms, during which the reading window's FormCreate runs and may read
  // it.
  StartTextFile = StartFile;
  Application().Initialize();
  CreatePelvanceForms();
  Application().Run();
  CorvennaForm = nullptr;
  PrefForm = nullptr;
  AboutForm = nullptr;
  return 0;
}
