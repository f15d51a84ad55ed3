#include "host/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>

#include "host/clock.h"
#include "host/fatalsignals.h"
#include "host/settings.h"
#include "host/terminalinput.h"

namespace {

constexpr int kNotLookedUp = -2;
int output_fd = kNotLookedUp;
bool sequences_allowed = true;

// What the program wants of the terminal, and what is in effect now: a stop undoes the
// effect and a continue brings it back. Plain flags, so that signal handlers can read them.
volatile sig_atomic_t want_alternate_screen = 0;
volatile sig_atomic_t in_alternate_screen = 0;
volatile sig_atomic_t want_focus_reports = 0;
volatile sig_atomic_t focus_reports_on = 0;
volatile sig_atomic_t raw_wanted_fd = -1;  // the input held raw while graphics mode is on
volatile sig_atomic_t raw_mode_fd = -1;    // the input whose settings are changed now
termios saved_termios{};
termios raw_termios{};
// Keys read from the held input while a picture decodes, for the next wait; a terminal that
// sends endless bytes fills no more than this.
std::deque<uint8_t> typed_ahead;
constexpr std::size_t kMostTypedAhead = 64;
// Called every watch_interval_ms while a key is waited for.
void (*wait_watch)() = nullptr;
int watch_interval_ms = 0;
// What has been read from the terminal so far, an answer perhaps half read, and when its last
// byte came.
InputScanner input_scanner;
int64_t last_input_ms = 0;

// Every control sequence that the program sends to the terminal, but the images' own.
constexpr char kEnterAlternate[] = "\x1b[?1049h\x1b[?25l\x1b[2J\x1b[H";
constexpr char kLeaveAlternate[] = "\x1b[?1049l\x1b[?25h";
constexpr char kClear[] = "\x1b[2J";
constexpr char kResetAttributes[] = "\x1b[0m";
constexpr char kFocusReportsOn[] = "\x1b[?1004h";
constexpr char kFocusReportsOff[] = "\x1b[?1004l";
// What the terminal sends when its window or pane is shown and focused again, and when it is
// left.
constexpr std::string_view kFocusIn = "\x1b[I";
constexpr std::string_view kFocusOut = "\x1b[O";
void (*focus_left)() = nullptr;

// What a resize or a continue asks of whoever draws on the terminal; set before the signal
// handlers are installed.
void (*redraw_requested)() = nullptr;
// Set with each such request, and a byte written to the wake pipe: the signal may be handled on
// a thread of a library's (chafa draws with worker threads), which leaves the key wait's read
// on the main thread uninterrupted, so the wait watches the pipe too.
std::atomic<int> redraw_pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written by signal handlers");
int wake_pipe[2] = {-1, -1};
// How long the rest of a terminal's answer may take to follow its first byte.
constexpr int kAnswerGap_ms = 30;
// The input that was raw when the program was stopped, to be made raw again when it continues.
volatile sig_atomic_t resume_raw_fd = -1;

void write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void write_text(const char* text) {
  const int fd = output_fd;
  if (fd >= 0) write_all(fd, text, std::strlen(text));
}

// ICANON and ECHO off; ISIG kept so that Ctrl-C and Ctrl-Z still work.
bool make_raw(int fd) {
  // Once raw, the settings to put back are the ones saved then.
  if (raw_mode_fd >= 0) return false;
  if (::tcgetattr(fd, &saved_termios) != 0) return false;
  raw_termios = saved_termios;
  raw_termios.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw_termios.c_cc[VMIN] = 1;
  raw_termios.c_cc[VTIME] = 0;
  raw_mode_fd = fd;
  // Keys typed before stay: they are the user's answer to the next wait. Started in the
  // background, the program is stopped here until it is brought to the foreground.
  while (::tcsetattr(fd, TCSANOW, &raw_termios) != 0 && errno == EINTR) {
  }
  return true;
}

// Unread keys are dropped, so that they never reach the shell as a command.
void undo_raw() {
  if (raw_mode_fd < 0) return;
  ::tcsetattr(raw_mode_fd, TCSAFLUSH, &saved_termios);
  raw_mode_fd = -1;
}

void apply_alternate_screen() {
  if (in_alternate_screen || output_fd < 0) return;
  in_alternate_screen = 1;
  write_text(kEnterAlternate);
}

void apply_focus_reports() {
  if (focus_reports_on || output_fd < 0) return;
  focus_reports_on = 1;
  write_text(kFocusReportsOn);
}

void request_redraw() {
  redraw_pending.store(1);
  if (redraw_requested != nullptr) redraw_requested();
  if (wake_pipe[1] >= 0) {
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_pipe[1], &wake, 1);
  }
}

// Empties the wake pipe; true when a redraw was asked for since the last time.
bool take_redraw_request() {
  // The pipe first: a request that comes in between leaves its byte for the next poll.
  char bytes[16];
  while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
  return redraw_pending.exchange(0) != 0;
}

void handle_resize(int) {
  request_redraw();
}

// Ctrl-Z: the shell gets the terminal as it was found while the program is stopped.
void handle_stop(int) {
  const int saved_errno = errno;
  resume_raw_fd = raw_mode_fd;
  terminal_restore();
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop_signal;
  sigemptyset(&stop_signal);
  sigaddset(&stop_signal, SIGTSTP);
  // The handler may run on any thread: the signal mask is the thread's own.
  ::pthread_sigmask(SIG_UNBLOCK, &stop_signal, nullptr);
  std::raise(SIGTSTP);
  // Continued: the continue handler has brought the terminal back.
  struct sigaction action {};
  action.sa_handler = handle_stop;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTSTP, &action, nullptr);
  errno = saved_errno;
}

// After a stop (Ctrl-Z, or a background start stopped at its first terminal change), raw
// input, the alternate screen and the picture come back.
void handle_continue(int) {
  const int saved_errno = errno;
  // Raw input as it was at the stop; or, stopped in the background before any handler ran,
  // the change that was being made.
  const int raw_fd = resume_raw_fd >= 0 ? resume_raw_fd : raw_mode_fd;
  resume_raw_fd = -1;
  if (raw_fd >= 0) {
    raw_mode_fd = raw_fd;
    ::tcsetattr(raw_fd, TCSANOW, &raw_termios);
  }
  if (want_alternate_screen) apply_alternate_screen();
  if (want_focus_reports) apply_focus_reports();
  request_redraw();
  errno = saved_errno;
}

void install_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

bool ignored_at_start(int signal_number) {
  struct sigaction found {};
  return ::sigaction(signal_number, nullptr, &found) == 0 && found.sa_handler == SIG_IGN;
}

}  // namespace

bool terminal_takes_sequences(const char* const* envp) {
  const char* term = lookup(envp, "TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

void terminal_allow_sequences(bool allowed) {
  sequences_allowed = allowed;
}

int terminal_output_fd() {
  if (output_fd == kNotLookedUp) {
    if (!sequences_allowed) {
      output_fd = -1;
    } else if (::isatty(STDOUT_FILENO)) {
      output_fd = STDOUT_FILENO;
    } else {
      output_fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
  }
  return output_fd;
}

bool standard_input_is_foreground_terminal_of(int written_fd) {
  struct stat input {
  }, output{};
  return written_fd >= 0 && ::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp() &&
         ::fstat(STDIN_FILENO, &input) == 0 && ::fstat(written_fd, &output) == 0 &&
         input.st_rdev == output.st_rdev;
}

void terminal_write(const char* bytes, std::size_t length) {
  const int fd = terminal_output_fd();
  if (fd >= 0) write_all(fd, bytes, length);
}

void terminal_bell() {
  terminal_write("\a", 1);
}

void terminal_hold_input(bool held) {
  if (held) {
    if (raw_wanted_fd >= 0 || !::isatty(STDIN_FILENO)) return;
    if (make_raw(STDIN_FILENO)) raw_wanted_fd = STDIN_FILENO;
  } else if (raw_wanted_fd >= 0) {
    raw_wanted_fd = -1;
    undo_raw();
    input_scanner = {};
  }
}

bool terminal_take_typed_ahead(uint8_t* key) {
  if (typed_ahead.empty()) return false;
  *key = typed_ahead.front();
  typed_ahead.pop_front();
  return true;
}

bool terminal_sort_input(std::string_view bytes, std::vector<std::string>* answers) {
  ScannedInput scanned;
  if (!bytes.empty()) last_input_ms = monotonic_ms();
  scan_input(&input_scanner, bytes, &scanned);
  for (const char key : scanned.keys) {
    if (typed_ahead.size() < kMostTypedAhead) typed_ahead.push_back(static_cast<uint8_t>(key));
  }
  for (std::string& answer : scanned.answers) {
    if (answer == kFocusIn && focus_reports_on) request_redraw();
    if (answer == kFocusOut && focus_reports_on && focus_left != nullptr) focus_left();
    if (answers != nullptr) answers->push_back(std::move(answer));
  }
  return scanned.escape_key;
}

void reset_terminal_input() {
  typed_ahead.clear();
  input_scanner = {};
}

bool terminal_input_stalled() {
  if (!scan_input_in_sequence(input_scanner) ||
      monotonic_ms() - last_input_ms < kSequenceStall_ms) {
    return false;
  }
  ScannedInput scanned;
  scan_input_stall(&input_scanner, &scanned);
  return terminal_sort_input(scanned.keys, nullptr) || scanned.escape_key;
}

namespace {

// Reads what the terminal has sent, waiting up to wait_ms for the first of it; the count.
std::size_t read_available(int fd, uint8_t* bytes, std::size_t most, int wait_ms) {
  pollfd input{fd, POLLIN, 0};
  if (::poll(&input, 1, wait_ms) <= 0 || (input.revents & POLLIN) == 0) return 0;
  const ssize_t got = ::read(fd, bytes, most);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// Sorts bytes read from the held input fd; an ESC at their end waits a moment for what
// follows, which tells the Escape key from the start of a sequence. True when the Escape key
// came.
bool sort_read(int fd, const uint8_t* read, std::size_t count) {
  bool escape = terminal_sort_input({reinterpret_cast<const char*>(read), count}, nullptr);
  while (scan_input_escape_waits(input_scanner)) {
    uint8_t bytes[256];
    const std::size_t more = read_available(fd, bytes, sizeof bytes, kAnswerGap_ms);
    if (more == 0) {
      ScannedInput scanned;
      scan_input_pause(&input_scanner, &scanned);
      return terminal_sort_input(scanned.keys, nullptr) || scanned.escape_key || escape;
    }
    escape = terminal_sort_input({reinterpret_cast<const char*>(bytes), more}, nullptr) || escape;
  }
  return escape;
}

}  // namespace

bool terminal_escape_pressed() {
  if (raw_wanted_fd < 0) return false;
  uint8_t bytes[256];
  const std::size_t got = read_available(raw_wanted_fd, bytes, sizeof bytes, 0);
  if (got == 0) return terminal_input_stalled();
  return sort_read(raw_wanted_fd, bytes, got);
}

void terminal_watch_during_waits(void (*watch)(), int interval_ms) {
  wait_watch = watch;
  watch_interval_ms = interval_ms;
}

namespace {

// terminal_read_key, or until deadline_ms (on the monotonic clock; -1: none), when *timed_out
// is set.
bool read_key_until(int fd, uint8_t* key, void (*on_interrupt)(), int64_t deadline_ms,
                    bool* timed_out) {
  *timed_out = false;
  if (fd == STDIN_FILENO && terminal_take_typed_ahead(key)) return true;
  int64_t next_watch_ms = monotonic_ms() + watch_interval_ms;
  // Input held raw for graphics mode stays so; any other terminal is raw for this one read.
  const bool raw_here = terminal_raw_begin(fd);
  bool got_key = false;
  for (;;) {
    // A resize or a continue, perhaps while the picture was still being drawn.
    if (take_redraw_request()) {
      // A shell may set its own modes again when it continues the program.
      if (raw_wanted_fd == fd) ::tcsetattr(fd, TCSANOW, &raw_termios);
      if (on_interrupt != nullptr) on_interrupt();
      // Redrawing may have asked the terminal again, and read keys typed meanwhile.
      if (fd == STDIN_FILENO && terminal_take_typed_ahead(key)) {
        got_key = true;
        break;
      }
    }
    // A sequence begun in the held input is waited for until it stalls, no longer.
    const bool in_sequence = raw_wanted_fd == fd && scan_input_in_sequence(input_scanner);
    const int64_t now_ms = monotonic_ms();
    int64_t wait_ms =
        in_sequence ? std::max<int64_t>(last_input_ms + kSequenceStall_ms - now_ms, 0) : -1;
    if (wait_watch != nullptr) {
      if (now_ms >= next_watch_ms) {
        wait_watch();
        next_watch_ms = now_ms + watch_interval_ms;
      }
      const int64_t watch_in_ms = std::max<int64_t>(next_watch_ms - now_ms, 0);
      wait_ms = wait_ms < 0 ? watch_in_ms : std::min(wait_ms, watch_in_ms);
    }
    if (deadline_ms >= 0) {
      if (now_ms >= deadline_ms) {
        *timed_out = true;
        break;
      }
      wait_ms = wait_ms < 0 ? deadline_ms - now_ms : std::min(wait_ms, deadline_ms - now_ms);
    }
    pollfd watched[2] = {{fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    const int ready = ::poll(watched, wake_pipe[0] >= 0 ? 2 : 1, static_cast<int>(wait_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) {
      if (terminal_input_stalled()) {
        *key = 0x1B;
        got_key = true;
        break;
      }
      continue;
    }
    if (watched[0].revents == 0) continue;  // only the wake pipe
    if (raw_wanted_fd != fd) {
      const ssize_t got = ::read(fd, key, 1);
      if (got < 0 && errno == EINTR) continue;
      got_key = got == 1;
      break;
    }
    // The held input may bring the terminal's late answers as well as keys.
    uint8_t bytes[256];
    const ssize_t got = ::read(fd, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (sort_read(fd, bytes, static_cast<std::size_t>(got))) {
      *key = 0x1B;
      got_key = true;
      break;
    }
    if (terminal_take_typed_ahead(key)) {
      got_key = true;
      break;
    }
  }
  if (raw_here) undo_raw();
  return got_key;
}

}  // namespace

bool terminal_read_key(int fd, uint8_t* key, void (*on_interrupt)()) {
  bool timed_out = false;
  return read_key_until(fd, key, on_interrupt, -1, &timed_out);
}

bool terminal_key_within(int fd, uint32_t duration_ms) {
  uint8_t key = 0;
  bool timed_out = false;
  read_key_until(fd, &key, nullptr, monotonic_ms() + duration_ms, &timed_out);
  return !timed_out;
}

bool terminal_raw_begin(int fd) {
  // Input held raw for graphics mode stays as it is.
  return raw_wanted_fd != fd && make_raw(fd);
}

void terminal_raw_end() {
  undo_raw();
}

void terminal_enter_graphics_screen() {
  if (terminal_output_fd() < 0) return;
  want_alternate_screen = 1;
  apply_alternate_screen();
}

void terminal_leave_graphics_screen() {
  want_alternate_screen = 0;
  if (!in_alternate_screen) return;
  in_alternate_screen = 0;
  write_text(kLeaveAlternate);
}

void terminal_report_focus(bool reported, void (*hidden)()) {
  focus_left = hidden;
  want_focus_reports = reported ? 1 : 0;
  if (reported) {
    if (terminal_output_fd() >= 0) apply_focus_reports();
  } else if (focus_reports_on) {
    focus_reports_on = 0;
    write_text(kFocusReportsOff);
  }
}

void terminal_restore() {
  undo_raw();
  if (focus_reports_on) {
    focus_reports_on = 0;
    write_text(kFocusReportsOff);
  }
  if (in_alternate_screen) {
    in_alternate_screen = 0;
    write_text(kLeaveAlternate);
  }
}

void terminal_on_redraw_request(void (*request)()) {
  redraw_requested = request;
}

void install_terminal_signal_handlers() {
  if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  on_fatal_signal(terminal_restore);
  // A closed standard output loses texts; it must not end the program with the terminal raw.
  std::signal(SIGPIPE, SIG_IGN);
  // No SA_RESTART: a resize or a continue interrupts the key wait, which then redraws.
  install_handler(SIGWINCH, handle_resize);
  // Where the shell has no job control and ignores Ctrl-Z, so does the program.
  if (!ignored_at_start(SIGTSTP)) install_handler(SIGTSTP, handle_stop);
  install_handler(SIGCONT, handle_continue);
}

void terminal_text_clear() {
  write_text(kClear);
}

void terminal_text_cursor(int row, int column) {
  char sequence[32];  // two numbers of up to 11 characters each
  std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, column + 1);
  write_text(sequence);
}

void terminal_reset_attributes() {
  write_text(kResetAttributes);
}
