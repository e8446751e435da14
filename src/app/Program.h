#pragma once

#include <string>

class TCorvennaForm;
class TPrefForm;
class TAboutForm;

// The program's three forms, created at start in this order; the first is
// the main form. They exist while PelvanceMain runs (nullptr otherwise).
extern TCorvennaForm* CorvennaForm;
extern TPrefForm* PrefForm;
extern TAboutForm* AboutForm;

// The text file named on the command line: the reading window opens it at
// start-up in place of the last text. Empty for none.
extern std::string StartTextFile;

// Creates the three forms (the reading window's FormCreate runs now).
void CreatePelvanceForms();
// The program's start: initialises the application, creates the forms and
// runs the message loop of the installed widget set until the application
// terminates; then the forms are destroyed. Returns the exit code.
// StartFile: the text file named on the command line, or empty.
int PelvanceMain(const std::string& StartFile = {});
