#pragma once

#include <stdexcept>
#include <string>

// The general exception class: every error the program raises with a fixed
// message ("Zero-count is not allowed", "Not enough system timers", ...).
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
  std::string Message() const { return what(); }
};

// Opening or reading a file failed; the message names the file:
// Cannot open file "<path>". <reason>
class EFileStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EFOpenError : public EFileStreamError {
 public:
  using EFileStreamError::EFileStreamError;
};
class EReadError : public EFileStreamError {
 public:
  using EFileStreamError::EFileStreamError;
};

// The settings file could not be written: "Unable to write to <path>".
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

// A heap block could not be had.
class EOutOfMemory : public Exception {
 public:
  using Exception::Exception;
};

// The window system cannot give a picture of the size asked for:
// "Out of system resources".
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};
