#include "platform/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kNotLookedUp = -2;
int output_fd = kNotLookedUp;

// What has to be undone; plain flags so that a signal handler can read them.
volatile sig_atomic_t in_alternate_screen = 0;
volatile sig_atomic_t raw_mode_fd = -1;
termios saved_termios{};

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

bool terminal_read_key(int fd, uint8_t* key) {
  termios raw{};
  const bool is_terminal = ::tcgetattr(fd, &saved_termios) == 0;
  if (is_terminal) {
    raw = saved_termios;
    // Keep ISIG so that Ctrl-C still interrupts; the handler puts the settings back.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_mode_fd = fd;
    ::tcsetattr(fd, TCSAFLUSH, &raw);
  }
  ssize_t got;
  do {
    got = ::read(fd, key, 1);
  } while (got < 0 && errno == EINTR);
  if (is_terminal) {
    ::tcsetattr(fd, TCSAFLUSH, &saved_termios);
    raw_mode_fd = -1;
  }
  return got == 1;
}

void terminal_enter_graphics_screen() {
  if (terminal_output_fd() < 0 || in_alternate_screen) return;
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
}

namespace {

void terminal_mode_set(uint8_t old_mode, uint8_t new_mode) {
  constexpr uint8_t kGraphics = 16;
  if (new_mode == kGraphics) {
    terminal_enter_graphics_screen();
  } else {
    if (old_mode == kGraphics) terminal_leave_graphics_screen();
    write_text("\x1b[2J\x1b[H");
  }
}

void terminal_clear(uint8_t) { write_text("\x1b[2J"); }

void terminal_cursor(int16_t row, int16_t column) {
  char sequence[24];
  std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, column + 1);
  write_text(sequence);
}

void ignore_text(const char*, std::size_t) {}
bool no_key_wait(uint8_t*) { return false; }
void ignore_beep(uint16_t) {}
void nothing() {}

}  // namespace

const FrontEnd terminal_front_end{"terminal",     terminal_mode_set, terminal_clear,
                                  terminal_cursor, ignore_text,       no_key_wait,
                                  ignore_beep,     nothing,           terminal_restore};
