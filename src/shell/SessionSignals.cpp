#include "shell/SessionSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

#include "platform/Forms.h"
#include "shell/Guarded.h"

namespace {
int SignalSockets[2] = {-1, -1};

extern "C" void OnStopSignal(int) {
  const char byte = 1;
  // Async-signal-safe; a full socket only means a stop is already pending.
  [[maybe_unused]] ssize_t n = ::write(SignalSockets[0], &byte, 1);
}
}  // namespace

TSessionSignals::TSessionSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, SignalSockets) != 0)
    return;
  FNotifier = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, [this] { Activated(); });
  struct sigaction sa = {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

TSessionSignals::~TSessionSignals() {
  delete FNotifier;
  struct sigaction sa = {};
  sa.sa_handler = SIG_DFL;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
  for (int& fd : SignalSockets) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void TSessionSignals::Activated() {
  char buffer[16];
  while (::read(SignalSockets[1], buffer, sizeof buffer) > 0) {
  }
  RunGuarded([] { Application().Terminate(); });
}
