/*
 * Gives Xlib two handlers that record an error in window_lost, which nothing here clears; only a
 * lost connection during a guarded call also jumps out of Xlib.
 */
#include "frontends/windowsystem.h"

#include "host/sharedlibrary.h"

volatile bool window_lost = false;
sigjmp_buf display_lost_jump;
volatile bool display_calls_guarded = false;

namespace {

int note_window_lost(void*, void*) {
  window_lost = true;
  // Xlib ignores this value and carries on; its default handler would end the process.
  return 0;
}

int note_connection_lost(void*) {
  window_lost = true;
  if (display_calls_guarded) {
    // Cleared before the jump, so a later loss outside a guarded call cannot jump to a stale
    // frame.
    display_calls_guarded = false;
    siglongjmp(display_lost_jump, 1);
  }
  return 0;
}

}  // namespace

void survive_display_loss() {
  // Nothing to do when libX11 is not loaded: not on X11.
  using ErrorHandler = int (*)(void*, void*);
  using IoErrorHandler = int (*)(void*);
  if (auto set =
          loaded_function<ErrorHandler (*)(ErrorHandler)>("libX11.so.6", "XSetErrorHandler")) {
    set(note_window_lost);
  }
  if (auto set = loaded_function<IoErrorHandler (*)(IoErrorHandler)>("libX11.so.6",
                                                                     "XSetIOErrorHandler")) {
    set(note_connection_lost);
  }
}
