#pragma once

#include <string>
#include <vector>

// What the program was asked to do on its command line:
//   pelvance [FILE]      read FILE (or, without it, the text of the last run)
//   pelvance --help      print the usage and end
//   pelvance --version   print the version and end
enum TCommandAction { caRead, caHelp, caVersion, caBadUsage };

struct TCommandLine {
  TCommandAction Action = caRead;
  // The text file to open at start-up, as given; empty for none.
  std::string FileName;
  // Why the command line was refused (caBadUsage).
  std::string Error;
};

// Reads the arguments after the program name. "--" ends the options: what
// follows is a file name even if it starts with "-". A second file name, an
// empty one or an unknown option is refused; help wins over everything.
// With LeaveSingleDash set and a single-dash option on the line, only our own
// options and unknown "--" options count: the window system's toolkit has
// options of its own ("-platform xcb", "-reverse") that it takes out first,
// and what it leaves is then read again without the flag.
TCommandLine ParseCommandLine(const std::vector<std::string>& Args, bool LeaveSingleDash);

// The usage text, ending in a line break.
std::string CommandLineUsage();
