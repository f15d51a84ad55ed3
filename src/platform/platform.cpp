#include "platform/platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "frontends/audio.h"
#include "frontends/frontend.h"
#include "frontends/frontendchoice.h"
#include "frontends/snapshot.h"
#include "frontends/terminal/terminalpicture.h"
#include "frontends/window.h"
#include "host/fatalsignals.h"
#include "host/problems.h"
#include "host/settings.h"
#include "host/standardinput.h"
#include "host/terminal.h"
#include "host/terminalquery.h"
#include "machine/textscreen.h"
#include "platform/console.h"
#include "platform/video.h"

namespace {

// The screen's clearing would wipe them now: they are told with the viewing's problems.
void keep_setting_errors(const std::string& errors) {
  std::size_t start = 0;
  // Only text closed by a newline is reported: "a\nb\n" gives "a" and "b". The messages from
  // read_settings all end in one.
  for (std::size_t end = errors.find('\n'); end != std::string::npos;
       start = end + 1, end = errors.find('\n', start)) {
    report_problem(errors.substr(start, end - start));
  }
}

// TERM unset or "dumb" where the picture would be drawn in the terminal: the terminal is asked
// all the same, and one that answers is taken for what it says it is; one that does not is
// told why there is no picture.
bool terminal_answers_anyway(const char* const* envp) {
  const DisplayChoice display = settings.display;
  const char* x_display = lookup(envp, "DISPLAY");
  const char* wayland_display = lookup(envp, "WAYLAND_DISPLAY");
  const bool window_likely = (x_display != nullptr && *x_display != '\0') ||
                             (wayland_display != nullptr && *wayland_display != '\0');
  if (display == DisplayChoice::kNone || display == DisplayChoice::kWindow ||
      (display == DisplayChoice::kAuto && window_likely)) {
    return false;
  }
  if (terminal_answers_without_term()) return true;
  if (::isatty(STDIN_FILENO)) {
    const char* term = lookup(envp, "TERM");
    report_problem(std::string("tavik: no picture: TERM is ") +
                   (term == nullptr || *term == '\0' ? "unset" : "\"" + std::string(term) + "\"") +
                   " and the terminal answered no question, so it was sent plain text only");
  }
  return false;
}

}  // namespace

void platform_start(const char* const* envp, const char* picture_name) {
  set_window_picture_name(picture_name);
  std::string errors;
  settings = read_settings(envp, &errors);
  settings_environment = envp;
  keep_setting_errors(errors);
  take_picture_from_standard_input(picture_name);
  // Known by device and inode: through "-", /dev/stdin, a link or any other name.
  struct stat picture {};
  if (picture_file_status(picture_name, &picture)) {
    protect_from_snapshot(picture.st_dev, picture.st_ino);
  }
  on_leaving_graphics(write_snapshot_if_asked);
  terminal_on_redraw_request(terminal_picture_resized);
  install_terminal_signal_handlers();
  on_fatal_signal(remove_snapshot_temporary);
  install_fatal_signal_handlers();
  const bool sequences = terminal_takes_sequences(envp) || terminal_answers_anyway(envp);
  terminal_allow_sequences(sequences);
  console_on_screen = ::isatty(STDOUT_FILENO) != 0;
  console_plain_stream = !console_on_screen || !sequences;
  front_end = choose_front_end(settings.display, envp);
}

void platform_finish() {
  std::fflush(stdout);
  front_end->shut_down();
  audio_shut_down();
  terminal_restore();
  // The shell's prompt starts on a line of its own.
  if (terminal_output_fd() >= 0 && cursor_column != 0) terminal_write("\r\n", 2);
  console_finish_stream();
  const std::vector<std::string> problems = reported_problems();
  print_problems();
  show_problems_beside_window(problems);
}
