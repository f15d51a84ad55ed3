#include "frontends/windowsystem.h"

#include <dlfcn.h>

volatile bool window_lost = false;
sigjmp_buf display_lost_jump;
volatile bool display_calls_guarded = false;

namespace {

int note_window_lost(void*, void*) {
  window_lost = true;
  return 0;
}

int note_connection_lost(void*) {
  window_lost = true;
  if (display_calls_guarded) {
    display_calls_guarded = false;
    siglongjmp(display_lost_jump, 1);
  }
  return 0;
}

}  // namespace

void survive_display_loss() {
  void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return;  // not on X11
  using ErrorHandler = int (*)(void*, void*);
  using IoErrorHandler = int (*)(void*);
  if (auto set =
          reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(::dlsym(x11, "XSetErrorHandler"))) {
    set(note_window_lost);
  }
  if (auto set = reinterpret_cast<IoErrorHandler (*)(IoErrorHandler)>(
          ::dlsym(x11, "XSetIOErrorHandler"))) {
    set(note_connection_lost);
  }
  ::dlclose(x11);  // still held by whoever loaded it
}
