#include "support/AsNobody.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

// Runs Argv, returning its exit status and what it wrote to stdout and stderr.
int RunCapturing(const char* const* Argv, std::string& Output) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    execvp(Argv[0], const_cast<char* const*>(Argv));
    std::perror(Argv[0]);
    _exit(127);
  }
  close(fds[1]);
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) Output.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

bool RanAsNobody() {
  if (geteuid() != 0) return false;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) {
    ADD_FAILURE() << "cannot find this test program to run it as nobody";
    return true;
  }
  exe[n] = '\0';
  // 65534 is nobody and nogroup on Debian; the supplementary groups go too.
  const char* const argv[] = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                              exe,       filter.c_str(),  nullptr};
  std::string output;
  const int status = RunCapturing(argv, output);
  // Exactly this test must have run and passed: a filter that matched
  // nothing would pass too.
  EXPECT_TRUE(status == 0 && output.find("[  PASSED  ] 1 test.") != std::string::npos &&
              output.find("[  SKIPPED ]") == std::string::npos)
      << "the test as the user nobody (setpriv, exit status " << status << "):\n"
      << output;
  return true;
}
