// What the scroll's wakeups cost on this machine with no work at all: the
// least any program of this design spends per tick. One thread waits for a
// periodic timerfd in poll, as the user-interface thread's event loop does,
// reads it, and writes a repaint's worth of bytes (a few hundred) to a
// socket at most once a refresh; a second process reads them as the X
// server would. bench/scroll_cpu.sh runs it beside the reader, at the
// reader's tick interval, so their CPU figures compare.
//
// Usage: bench_tick_floor INTERVAL_US SECONDS
// Prints the CPU time of the reading process and of the server process, in
// % of one core.

#include <poll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int64_t Nanos(clockid_t Clock) {
  timespec t;
  clock_gettime(Clock, &t);
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

constexpr int64_t FrameNs = 16'666'667;  // a 60 Hz screen
constexpr size_t RepaintBytes = 900;     // what a tick's repaint sends, as traced

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s INTERVAL_US SECONDS\n", argv[0]);
    return 2;
  }
  const int64_t period = std::atoll(argv[1]) * 1000;
  const int64_t seconds = std::atoll(argv[2]);
  if (period <= 0 || seconds <= 0) return 2;

  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0) return 1;
  const pid_t server = fork();
  if (server == 0) {
    close(sockets[0]);
    char buf[4096];
    while (read(sockets[1], buf, sizeof buf) > 0) {
    }
    std::printf("server %.3f%%\n",
                100.0 * double(Nanos(CLOCK_PROCESS_CPUTIME_ID)) / 1e9 / double(seconds));
    std::fflush(stdout);
    _exit(0);
  }
  close(sockets[1]);

  const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  const int64_t start = Nanos(CLOCK_MONOTONIC);
  const timespec every{time_t(period / 1'000'000'000), long(period % 1'000'000'000)};
  const int64_t first = start + period;
  const itimerspec at{every, {time_t(first / 1'000'000'000), long(first % 1'000'000'000)}};
  if (timer < 0 || timerfd_settime(timer, TFD_TIMER_ABSTIME, &at, nullptr) != 0) return 1;

  const std::vector<char> repaint(RepaintBytes, 'x');
  int64_t lastRepaint = start - FrameNs;
  int64_t ticks = 0;
  for (;;) {
    pollfd p{timer, POLLIN, 0};
    poll(&p, 1, -1);
    uint64_t n;
    if (read(timer, &n, sizeof n) < 0) continue;
    ticks += int64_t(n);
    const int64_t now = Nanos(CLOCK_MONOTONIC);
    if (now - lastRepaint >= FrameNs) {
      lastRepaint = now;
      if (write(sockets[0], repaint.data(), repaint.size()) < 0) break;
    }
    if (now - start >= seconds * 1'000'000'000) break;
  }
  const int64_t cpu = Nanos(CLOCK_PROCESS_CPUTIME_ID);
  close(sockets[0]);
  std::fflush(stdout);
  waitpid(server, nullptr, 0);
  std::printf("ticks/s %.1f reader %.3f%%\n", double(ticks) / double(seconds),
              double(cpu) / (double(seconds) * 1e9 / 100.0));
  return 0;
}
