#pragma once

class TCorvennaForm;
class TPrefForm;
class TAboutForm;

// The program's three forms, created at start in this order; the first is
// the main form. They exist while PelvanceMain runs (nullptr otherwise).
extern TCorvennaForm* CorvennaForm;
extern TPrefForm* PrefForm;
extern TAboutForm* AboutForm;

// Creates the three forms (the reading window's FormCreate runs now).
void CreatePelvanceForms();
// The program's start: initialises the application, creates the forms and
// runs the message loop of the installed widget set until the application
// terminates; then the forms are destroyed. Returns the exit code.
int PelvanceMain();
