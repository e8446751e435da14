#pragma once

#include <exception>

// Qt's event loop must never see an exception. Every call from a Qt event
// into the program's code goes through RunGuarded: an error ends in the
// standard error box and the program goes on, as the design wants for any
// exception that reaches the message loop.
void ReportException(const std::exception& E) noexcept;
void ReportUnknownException() noexcept;

template <class F>
void RunGuarded(F&& Action) noexcept {
  try {
    Action();
  } catch (const std::exception& E) {
    ReportException(E);
  } catch (...) {
    ReportUnknownException();
  }
}
