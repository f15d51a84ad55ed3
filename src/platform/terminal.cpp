/*
 * Drives the controlling terminal: it finds where sequences go, reads single keys in raw mode, and
 * switches to the alternate screen for pictures. Two flags record what has been changed, and
 * terminal_restore undoes just that, whether it is called at shutdown or from a signal handler.
 * The front end at the end maps mode changes, refreshes and key waits onto these functions and
 * onto the picture drawing.
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/settings.h"
#include "platform/terminalpicture.h"

namespace {

// Distinct from -1, the result of a failed open, so that a failure is not tried again.
constexpr int kNotLookedUp = -2;
int output_fd = kNotLookedUp;

// What has to be undone; plain flags so that a signal handler can read them.
volatile sig_atomic_t in_alternate_screen = 0;
volatile sig_atomic_t raw_mode_fd = -1;
termios saved_termios{};

// Carries on after a short write or a signal, and gives up silently on any other error.
void write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Uses the descriptor already found and never opens one, as it also runs in a signal handler.
// Until terminal_output_fd has been called it writes nothing.
void write_text(const char* text) {
  const int fd = output_fd;
  if (fd >= 0) write_all(fd, text, std::strlen(text));
}

void handle_resize(int) { terminal_picture_resized(); }

// With the default action back in place, the raised signal ends the program as that signal would
// have, so the parent sees the true cause.
void handle_signal(int signal_number) {
  terminal_restore();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

int terminal_output_fd() {
  if (output_fd == kNotLookedUp) {
    if (::isatty(STDOUT_FILENO)) {
      output_fd = STDOUT_FILENO;
    } else {
      output_fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
  }
  return output_fd;
}

void terminal_write(const char* bytes, std::size_t length) {
  const int fd = terminal_output_fd();
  if (fd >= 0) write_all(fd, bytes, length);
}

void terminal_bell() { terminal_write("\a", 1); }

bool terminal_read_key(int fd, uint8_t* key, void (*on_interrupt)()) {
  termios raw{};
  const bool is_terminal = ::tcgetattr(fd, &saved_termios) == 0;
  if (is_terminal) {
    raw = saved_termios;
    // Keep ISIG so that Ctrl-C still interrupts; the handler puts the settings back.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // The read returns as soon as one byte is there and waits without a time limit.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Set after saved_termios is filled and before the mode changes, so that a signal at any point
    // from here finds valid settings to put back.
    raw_mode_fd = fd;
    ::tcsetattr(fd, TCSAFLUSH, &raw);
  }
  ssize_t got;
  for (;;) {
    got = ::read(fd, key, 1);
    // Zero bytes is the end of input and leaves the loop too; only a signal makes it read again.
    if (got >= 0 || errno != EINTR) break;
    if (on_interrupt != nullptr) on_interrupt();
  }
  if (is_terminal) {
    ::tcsetattr(fd, TCSAFLUSH, &saved_termios);
    raw_mode_fd = -1;
  }
  return got == 1;
}

void terminal_enter_graphics_screen() {
  if (terminal_output_fd() < 0 || in_alternate_screen) return;
  // Set before the sequence goes out, so that a signal during the write still leads to leaving the
  // screen.
  in_alternate_screen = 1;
  write_text("\x1b[?1049h\x1b[?25l\x1b[2J\x1b[H");
}

void terminal_leave_graphics_screen() {
  if (!in_alternate_screen) return;
  in_alternate_screen = 0;
  write_text("\x1b[?1049l\x1b[?25h");
}

void terminal_restore() {
  if (raw_mode_fd >= 0) {
    ::tcsetattr(raw_mode_fd, TCSAFLUSH, &saved_termios);
    raw_mode_fd = -1;
  }
  terminal_leave_graphics_screen();
}

void install_terminal_signal_handlers() {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction action{};
    action.sa_handler = handle_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
  // No SA_RESTART: a resize interrupts the key wait, which then redraws the picture.
  struct sigaction resize{};
  resize.sa_handler = handle_resize;
  sigemptyset(&resize.sa_mask);
  ::sigaction(SIGWINCH, &resize, nullptr);
}

namespace {

constexpr uint8_t kGraphics = 16;
bool showing_picture = false;

// Entering graphics prepares the picture before the first draw. Leaving it ends the picture before
// the old screen returns, so that the clearing below acts on the text screen. A switch between two
// text modes only clears and homes the cursor.
void terminal_mode_set(uint8_t old_mode, uint8_t new_mode) {
  if (new_mode == kGraphics) {
    terminal_enter_graphics_screen();
    terminal_picture_begin(settings_environment, settings.terminal);
    showing_picture = true;
    terminal_picture_draw();
  } else {
    if (old_mode == kGraphics) {
      showing_picture = false;
      terminal_picture_end();
      terminal_leave_graphics_screen();
    }
    terminal_text_clear();
    terminal_text_cursor(0, 0);
  }
}

void terminal_refresh() {
  if (showing_picture) terminal_picture_draw();
}

// At a key wait on the picture, a resize redraws it to the new size.
bool terminal_key_wait(uint8_t* key) {
  if (showing_picture) terminal_picture_draw_complete();
  // False hands the wait back to wait_key, which then reads standard input itself.
  if (!showing_picture || !::isatty(STDIN_FILENO)) return false;
  if (!terminal_read_key(STDIN_FILENO, key, terminal_picture_draw_complete)) *key = 0;
  return true;
}

// The services call hooks such as beeped without a null test, so a hook with nothing to do still
// needs a function.
void ignore_text(const char*, std::size_t) {}
void ignore_beep(uint16_t) {}
void clear_text(uint8_t) { terminal_text_clear(); }

}  // namespace

void terminal_text_clear() { write_text("\x1b[2J"); }

void terminal_text_cursor(int16_t row, int16_t column) {
  char sequence[24];
  // Rows and columns count from 0 here and from 1 in the sequence: row 5, column 1 becomes "6;2".
  std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, column + 1);
  write_text(sequence);
}

// The values follow the order of FrontEnd's members. key_pause and clock_ms stay null, so
// animations wait on standard input and the monotonic clock.
const FrontEnd terminal_front_end{"terminal",        terminal_mode_set, clear_text,
                                  terminal_text_cursor, ignore_text,    terminal_key_wait,
                                  ignore_beep,          terminal_refresh, terminal_restore};
