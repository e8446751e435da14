// What the scroll's wakeups cost on this machine with no work at all: the
// least any program of this design spends per tick. A timer thread sleeps
// to each deadline (absolute, CLOCK_MONOTONIC) and wakes the main thread
// through an eventfd; the main thread writes a repaint's worth of bytes (a
// few hundred) to a socket at most once a refresh, and a second process
// reads them as the X server would. bench/scroll_cpu.sh runs it beside the
// reader, at the reader's tick interval, so their CPU figures compare.
//
// Usage: bench_tick_floor INTERVAL_US SECONDS
// Prints the CPU time of both threads and of the reading process, in % of
// one core.

#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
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

  const int wake = eventfd(0, EFD_CLOEXEC);
  std::atomic<bool> stop{false};
  std::atomic<uint32_t> never{0};
  int64_t timerCpu = 0;
  std::thread timer([&] {
    int64_t next = Nanos(CLOCK_MONOTONIC);
    while (!stop.load()) {
      next += period;
      timespec at{time_t(next / 1'000'000'000), long(next % 1'000'000'000)};
      syscall(SYS_futex, &never, FUTEX_WAIT_BITSET_PRIVATE, 0, &at, nullptr,
              FUTEX_BITSET_MATCH_ANY);
      const uint64_t one = 1;
      if (write(wake, &one, sizeof one) < 0) break;
    }
    timerCpu = Nanos(CLOCK_THREAD_CPUTIME_ID);
  });

  const std::vector<char> repaint(RepaintBytes, 'x');
  const int64_t start = Nanos(CLOCK_MONOTONIC);
  int64_t lastRepaint = start - FrameNs;
  int64_t ticks = 0;
  for (;;) {
    pollfd p{wake, POLLIN, 0};
    poll(&p, 1, -1);
    uint64_t n;
    if (read(wake, &n, sizeof n) < 0) break;
    ++ticks;
    const int64_t now = Nanos(CLOCK_MONOTONIC);
    if (now - lastRepaint >= FrameNs) {
      lastRepaint = now;
      if (write(sockets[0], repaint.data(), repaint.size()) < 0) break;
    }
    if (now - start >= seconds * 1'000'000'000) break;
  }
  stop.store(true);
  timer.join();
  const int64_t mainCpu = Nanos(CLOCK_THREAD_CPUTIME_ID);
  close(sockets[0]);
  std::fflush(stdout);
  waitpid(server, nullptr, 0);
  const double s = double(seconds) * 1e9 / 100.0;
  std::printf("ticks/s %.1f timer %.3f%% main %.3f%% reader %.3f%%\n",
              double(ticks) / double(seconds), double(timerCpu) / s, double(mainCpu) / s,
              double(timerCpu + mainCpu) / s);
  return 0;
}
