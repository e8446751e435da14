#pragma once

#include <exception>
#include <string>

// The one way an event handler runs: an exception it raises is shown in the
// standard error box (Application().ShowException) and goes no further, so
// the program goes on, as the design wants for any exception that reaches
// the message loop. Every call from the host into the program's code, and
// every step that must not stop what surrounds it, goes through RunGuarded.

// Shows the error box; when even that fails (out of memory, most likely),
// the message goes to the terminal. Never throws.
void ReportException(const std::exception& E) noexcept;
// For a thrown object that is no std::exception: "Unknown error".
void ReportUnknownException() noexcept;

// Shows the error box with Message once the message loop gets to it; for
// code that runs where a box must not open (painting, measuring text).
// Without a host it is shown at once.
void ReportLater(const std::string& Message);

// Runs Handler; true when it returned normally, false when it raised an
// error, which has been reported.
template <class F>
bool RunGuarded(F&& Handler) noexcept {
  try {
    Handler();
    return true;
  } catch (const std::exception& E) {
    ReportException(E);
  } catch (...) {
    ReportUnknownException();
  }
  return false;
}
