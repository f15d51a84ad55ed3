#include "host/fatalsignals.h"

#include <pthread.h>

#include <array>
#include <csignal>

namespace {

// Every signal whose default action ends the process (SIGKILL apart, which cannot be caught),
// but SIGPIPE; the real-time signals are added from SIGRTMIN to SIGRTMAX.
constexpr std::array kFatalSignals{SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT,
                                   SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV, SIGUSR2,   SIGALRM,
                                   SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                   SIGIO,   SIGPWR,    SIGSYS};

constexpr int kMostSteps = 8;
std::array<void (*)(), kMostSteps> steps{};
volatile sig_atomic_t step_count = 0;

sigset_t caught{};        // the signals handled here
sigset_t mask_at_hold{};  // the thread's mask before hold_fatal_signals
bool installed = false;

void end_as_the_signal_would(int signal_number) {
  for (int i = 0; i < step_count; ++i) steps[static_cast<std::size_t>(i)]();
  // Blocked while the handler runs: it arrives, with its default action, when the handler
  // returns, and a fault's instruction faults again.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

sigset_t fatal_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kFatalSignals) sigaddset(&set, signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    sigaddset(&set, signal_number);
  }
  return set;
}

}  // namespace

void on_fatal_signal(void (*step)()) {
  for (int i = 0; i < step_count; ++i) {
    if (steps[static_cast<std::size_t>(i)] == step) return;
  }
  if (step_count == kMostSteps) return;
  steps[static_cast<std::size_t>(step_count)] = step;
  step_count = step_count + 1;
}

void install_fatal_signal_handlers() {
  if (installed) return;
  installed = true;
  const sigset_t all = fatal_signal_set();
  sigemptyset(&caught);
  struct sigaction action {};
  action.sa_handler = end_as_the_signal_would;
  // One signal's steps at a time on a thread: a second signal waits for the end of the first.
  action.sa_mask = all;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(&all, signal_number) != 1) continue;
    struct sigaction found {};
    if (::sigaction(signal_number, nullptr, &found) != 0 || found.sa_handler != SIG_DFL) continue;
    if (::sigaction(signal_number, &action, nullptr) == 0) sigaddset(&caught, signal_number);
  }
}

void hold_fatal_signals() {
  ::pthread_sigmask(SIG_BLOCK, &caught, &mask_at_hold);
}

void release_fatal_signals() {
  ::pthread_sigmask(SIG_SETMASK, &mask_at_hold, nullptr);
}
