#include "shell/Guarded.h"

#include <cstdio>

#include "platform/Exceptions.h"
#include "platform/Forms.h"

void ReportException(const std::exception& E) noexcept {
  try {
    Application().ShowException(E);
  } catch (...) {
    // The error box itself failed (out of memory, most likely): the message
    // still reaches the terminal.
    std::fprintf(stderr, "%s\n", E.what());
  }
}

void ReportUnknownException() noexcept {
  ReportException(Exception("Unknown error"));
}
