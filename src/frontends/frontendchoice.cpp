#include "frontends/frontendchoice.h"

#include <cstdio>

#include "frontends/terminal/terminalfrontend.h"
#include "frontends/window.h"
#include "host/terminal.h"

namespace {

const FrontEnd* terminal_or_none() {
  return terminal_output_fd() >= 0 ? &terminal_front_end : &none_front_end;
}

}  // namespace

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
