#include "shell/SessionSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/settings/IniFile.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Guarded.h"

namespace {
constexpr int StopSignals[] = {SIGTERM, SIGINT, SIGHUP};
// What the watchdog reads: a signal number, or this for "the program has ended".
constexpr char Finished = 0;

int SignalSockets[2] = {-1, -1};
int WatchPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int Signal) {
  // The interrupted code may be about to look at errno.
  const int savedErrno = errno;
  const char byte = char(Signal);
  // Async-signal-safe; a full socket or pipe only means a stop is already pending.
  [[maybe_unused]] ssize_t n = ::write(SignalSockets[0], &byte, 1);
  n = ::write(WatchPipe[1], &byte, 1);
  errno = savedErrno;
}

void CloseAll(int (&Fds)[2]) {
  for (int& fd : Fds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}
}  // namespace

TSessionSignals::TSessionSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, SignalSockets) != 0)
    return;
  if (::pipe2(WatchPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    CloseAll(SignalSockets);
    return;
  }
  FNotifier = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, [this] { Activated(); });
  FWatchdog = std::thread([this] { Watch(); });
  struct sigaction sa = {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : StopSignals) ::sigaction(sig, &sa, nullptr);
}

TSessionSignals::~TSessionSignals() {
  struct sigaction sa = {};
  sa.sa_handler = SIG_DFL;
  for (int sig : StopSignals) ::sigaction(sig, &sa, nullptr);
  if (FWatchdog.joinable()) {
    const char byte = Finished;
    [[maybe_unused]] ssize_t n = ::write(WatchPipe[1], &byte, 1);
    FWatchdog.join();
  }
  delete FNotifier;
  CloseAll(SignalSockets);
  CloseAll(WatchPipe);
}

void TSessionSignals::Activated() {
  char buffer[16];
  while (::read(SignalSockets[1], buffer, sizeof buffer) > 0) {
  }
  RunGuarded([] { Application().TerminateUnattended(); });
}

void TSessionSignals::Watch() {
  using TClock = std::chrono::steady_clock;
  int signal = 0;  // the first stop asked for; 0 while none
  TClock::time_point deadline;
  bool canPoll = true;
  for (;;) {
    int timeout = -1;
    if (signal != 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
      timeout = int(std::max<int64_t>(left.count(), 0));
    }
    if (!canPoll) {
      // Without poll the pipe cannot be watched: with a stop asked for,
      // the grace is waited out; without one there is nothing to do.
      if (signal == 0) return;
      std::this_thread::sleep_until(deadline);
      break;
    }
    pollfd p = {WatchPipe[0], POLLIN, 0};
    int ready = ::poll(&p, 1, timeout);
    if (ready == 0) break;  // the grace period is over
    if (ready < 0) {
      canPoll = errno == EINTR;
      continue;
    }
    char buffer[16];
    ssize_t n;
    while ((n = ::read(WatchPipe[0], buffer, sizeof buffer)) > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] == Finished) return;
        if (signal == 0) {
          signal = buffer[i];
          deadline = TClock::now() + std::chrono::milliseconds(GraceMs);
        }
      }
    }
  }
  // A save under way (the settings written as the program ends) is given
  // some more time: cut short, it would lose the session's settings.
  const auto saveDeadline = TClock::now() + std::chrono::milliseconds(SaveGraceMs);
  while (IniSaveUnderWay() && TClock::now() < saveDeadline) {
    pollfd p = {WatchPipe[0], POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) {
      char buffer[16];
      ssize_t n;
      while ((n = ::read(WatchPipe[0], buffer, sizeof buffer)) > 0)
        for (ssize_t i = 0; i < n; ++i)
          if (buffer[i] == Finished) return;
    }
  }
  // The normal end did not come in time: the signal does what it does to a
  // program that does not handle it.
  struct sigaction sa = {};
  sa.sa_handler = SIG_DFL;
  ::sigaction(signal, &sa, nullptr);
  ::kill(::getpid(), signal);
  ::_exit(128 + signal);
}
