/*
 * Hands the command line to RunPelvance and returns its exit status.
 */
#include "shell/ShellMain.h"

int main(int argc, char* argv[]) {
  return RunPelvance(argc, argv);
}
