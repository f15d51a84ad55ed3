#include "platform/platform.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/audio.h"
#include "platform/console.h"
#include "platform/frontend.h"
#include "platform/problems.h"
#include "platform/settings.h"
#include "platform/snapshot.h"
#include "platform/terminal.h"
#include "platform/terminalfrontend.h"
#include "platform/terminalpicture.h"
#include "platform/textscreen.h"
#include "platform/video.h"
#include "platform/window.h"

namespace {

const FrontEnd* terminal_or_none() {
  return terminal_output_fd() >= 0 ? &terminal_front_end : &none_front_end;
}

const FrontEnd* choose_front_end(DisplayChoice choice, const char* const* envp) {
  switch (choice) {
    case DisplayChoice::kNone:
      return &none_front_end;
    case DisplayChoice::kWindow:
      if (window_display_available(envp)) return &window_front_end;
      std::fprintf(stderr,
                   "tavik: no window can be opened on this display (%s); using the terminal\n",
                   window_unavailable_reason().c_str());
      return terminal_or_none();
    case DisplayChoice::kAuto:
      if (window_display_available(envp)) return &window_front_end;
      break;
    case DisplayChoice::kTerminal:
      break;
  }
  return terminal_or_none();
}

}  // namespace

void platform_start(const char* const* envp, const char* picture_name) {
  set_window_picture_name(picture_name);
  std::string errors;
  settings = read_settings(envp, &errors);
  settings_environment = envp;
  std::fputs(errors.c_str(), stderr);
  protect_from_snapshot(picture_name);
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
  print_problems();
}
