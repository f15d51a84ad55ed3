/*
 * Maps the display setting to a front end, falling back from window to terminal to none. Only an
 * explicit request for a window reports that it cannot be had.
 */
#include "frontends/frontendchoice.h"

#include "frontends/terminal/terminalfrontend.h"
#include "frontends/window.h"
#include "host/problems.h"
#include "host/terminal.h"

namespace {

const FrontEnd* terminal_or_none() {
  // A negative descriptor means there is no terminal to draw on.
  return terminal_output_fd() >= 0 ? &terminal_front_end : &none_front_end;
}

}  // namespace

const FrontEnd* choose_front_end(DisplayChoice choice, const char* const* envp) {
  switch (choice) {
    case DisplayChoice::kNone:
      return &none_front_end;
    case DisplayChoice::kWindow:
      if (window_display_available(envp)) return &window_front_end;
      report_problem("tavik: no window can be opened on this display (" +
                     window_unavailable_reason() + "); using the terminal");
      return terminal_or_none();
    case DisplayChoice::kAuto:
      if (window_display_available(envp)) return &window_front_end;
      // Automatic choice falls back silently, since no window was asked for.
      break;
    case DisplayChoice::kTerminal:
      break;
  }
  return terminal_or_none();
}
