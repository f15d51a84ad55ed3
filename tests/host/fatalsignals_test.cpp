#include "host/fatalsignals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Each step writes a letter to the pipe, so that the test sees what ran, and in which order.
int step_pipe = -1;
void first_step() {
  [[maybe_unused]] const ssize_t written = ::write(step_pipe, "1", 1);
}
void second_step() {
  [[maybe_unused]] const ssize_t written = ::write(step_pipe, "2", 1);
}

struct ChildEnd {
  std::string written;  // what the child wrote to the pipe
  int status = 0;
};

// Runs body in a child process with the two steps added, the handlers installed and no core
// files; then sends it signal_number (0: none) and reads the pipe to its end.
ChildEnd run_child(const std::function<void()>& before_install, const std::function<void()>& body,
                   int signal_number) {
  int pipe_fds[2];
  EXPECT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    step_pipe = pipe_fds[1];
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    before_install();
    on_fatal_signal(first_step);
    on_fatal_signal(second_step);
    on_fatal_signal(first_step);  // once is enough
    install_fatal_signal_handlers();
    body();
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  ChildEnd end;
  char letter = 0;
  // The child says when it is ready for the signal.
  if (signal_number != 0 && ::read(pipe_fds[0], &letter, 1) == 1 && letter == 'r') {
    ::kill(child, signal_number);
  }
  while (::read(pipe_fds[0], &letter, 1) == 1) end.written += letter;
  ::close(pipe_fds[0]);
  ::waitpid(child, &end.status, 0);
  return end;
}

void nothing() {}

void ready_then_wait() {
  [[maybe_unused]] const ssize_t written = ::write(step_pipe, "r", 1);
  for (;;) ::pause();
}

// Every signal whose default ends the process runs the steps, each once, in order, and then
// ends it as the signal would. The faults that a sanitizer catches for itself are left out.
TEST(FatalSignals, EachRunsTheStepsAndThenEndsTheProcessAsItWould) {
  for (const int signal_number :
       {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP,  SIGABRT,      SIGUSR1,
        SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,  SIGXFSZ,      SIGVTALRM,
        SIGPROF, SIGIO,   SIGPWR,  SIGSYS,    SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
    const ChildEnd end = run_child(nothing, ready_then_wait, signal_number);
    EXPECT_EQ(end.written, "12") << strsignal(signal_number);
    ASSERT_TRUE(WIFSIGNALED(end.status)) << strsignal(signal_number) << ": " << end.status;
    EXPECT_EQ(WTERMSIG(end.status), signal_number) << strsignal(signal_number);
  }
}

// nohup and a shell's background jobs ignore hang-up and Ctrl-C for the program: it must not
// catch them again. A handler that was there before (a sanitizer's) stays too.
TEST(FatalSignals, IgnoredOrHandledAtStartStayAsTheyWere) {
  static volatile sig_atomic_t own_handler_ran = 0;
  const ChildEnd end = run_child(
      [] {
        std::signal(SIGHUP, SIG_IGN);
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGUSR2, [](int) { own_handler_ran = 1; });
      },
      [] {
        std::raise(SIGHUP);
        std::raise(SIGINT);
        std::raise(SIGUSR2);
        struct sigaction hang_up {};
        ::sigaction(SIGHUP, nullptr, &hang_up);
        if (hang_up.sa_handler == SIG_IGN && own_handler_ran) {
          [[maybe_unused]] const ssize_t written = ::write(step_pipe, "alive", 5);
        }
      },
      0);
  EXPECT_EQ(end.written, "alive");
  ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
  EXPECT_EQ(WEXITSTATUS(end.status), 0);
}

// A signal that comes while they are held arrives once they are released.
TEST(FatalSignals, HeldSignalsArriveOnRelease) {
  const ChildEnd end = run_child(
      nothing,
      [] {
        hold_fatal_signals();
        std::raise(SIGTERM);
        [[maybe_unused]] const ssize_t written = ::write(step_pipe, "held ", 5);
        release_fatal_signals();
        [[maybe_unused]] const ssize_t after = ::write(step_pipe, "not ended", 9);
      },
      0);
  EXPECT_EQ(end.written, "held 12");
  ASSERT_TRUE(WIFSIGNALED(end.status));
  EXPECT_EQ(WTERMSIG(end.status), SIGTERM);
}

}  // namespace
