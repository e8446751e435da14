// The program as it is, with every repaint traced: with PELVANCE_PAINT_TRACE
// set to a file name, each repaint that reaches the window system appends a
// line "<CLOCK_MONOTONIC ns> <pixels>" to that file. bench/scroll_cpu.sh -p
// reads it for the pacing of what the program sends. Only this build
// traces; the installed program has no such hook.

#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "shell/FormWindow.h"
#include "shell/ShellMain.h"

namespace {

std::FILE* GTrace = nullptr;

void TraceRepaint(long long Pixels) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(GTrace, "%lld %lld\n", now.tv_sec * 1000000000LL + now.tv_nsec, Pixels);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (const char* name = std::getenv("PELVANCE_PAINT_TRACE"); name != nullptr && *name) {
    GTrace = std::fopen(name, "we");
    if (GTrace != nullptr) SetRepaintObserver(TraceRepaint);
  }
  const int code = RunPelvance(argc, argv);
  if (GTrace != nullptr) std::fclose(GTrace);
  return code;
}
