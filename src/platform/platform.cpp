#include "platform/platform.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "frontends/audio.h"
#include "frontends/frontend.h"
#include "frontends/frontendchoice.h"
#include "frontends/snapshot.h"
#include "frontends/terminal/terminalpicture.h"
#include "frontends/window.h"
#include "host/problems.h"
#include "host/settings.h"
#include "host/standardinput.h"
#include "host/terminal.h"
#include "machine/textscreen.h"
#include "platform/console.h"
#include "platform/video.h"

namespace {

// The screen's clearing would wipe them now: they are told with the viewing's problems.
void keep_setting_errors(const std::string& errors) {
  std::size_t start = 0;
  for (std::size_t end = errors.find('\n'); end != std::string::npos;
       start = end + 1, end = errors.find('\n', start)) {
    report_problem(errors.substr(start, end - start));
  }
}

}  // namespace

void platform_start(const char* const* envp, const char* picture_name) {
  set_window_picture_name(picture_name);
  std::string errors;
  settings = read_settings(envp, &errors);
  settings_environment = envp;
  keep_setting_errors(errors);
  protect_from_snapshot(picture_name);
  take_picture_from_standard_input(picture_name);
  on_leaving_graphics(write_snapshot_if_asked);
  terminal_on_redraw_request(terminal_picture_resized);
  install_terminal_signal_handlers();
  const bool sequences = terminal_takes_sequences(envp);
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
