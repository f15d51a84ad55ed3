#include "platform/platform.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/frontend.h"
#include "platform/settings.h"
#include "platform/terminal.h"

namespace {

const FrontEnd* terminal_or_none() {
  return terminal_output_fd() >= 0 ? &terminal_front_end : &none_front_end;
}

const FrontEnd* choose_front_end(DisplayChoice choice) {
  switch (choice) {
    case DisplayChoice::kNone:
      return &none_front_end;
    case DisplayChoice::kWindow:
      std::fputs("tavik: this build cannot open a window; using the terminal\n", stderr);
      return terminal_or_none();
    case DisplayChoice::kTerminal:
    case DisplayChoice::kAuto:
      break;
  }
  return terminal_or_none();
}

}  // namespace

void platform_start(const char* const* envp) {
  std::string errors;
  settings = read_settings(envp, &errors);
  std::fputs(errors.c_str(), stderr);
  install_terminal_signal_handlers();
  console_on_screen = ::isatty(STDOUT_FILENO) != 0;
  front_end = choose_front_end(settings.display);
}

void platform_finish() {
  std::fflush(stdout);
  front_end->shut_down();
  terminal_restore();
}
