#pragma once

// The whole program: the command line, Qt, the widget set, the reading
// window and its message loop. Returns the exit code.
int RunPelvance(int argc, char* argv[]);
