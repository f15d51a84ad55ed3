#include "frontends/windowsystem.h"

#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

#include "host/sdllibrary.h"

volatile bool window_lost = false;
sigjmp_buf display_lost_jump;
volatile bool display_calls_guarded = false;

namespace {

constexpr const char* kX11Soname = "libX11.so.6";
constexpr const char* kWaylandSoname = "libwayland-client.so.0";

// A function of a library that SDL has loaded already, or null.
template <typename Function>
Function loaded_function(const char* soname, const char* name) {
  void* library = ::dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  auto function = reinterpret_cast<Function>(::dlsym(library, name));
  ::dlclose(library);  // SDL still holds it
  return function;
}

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

int display_descriptor(SDL_Window* window) {
  const auto wm_info =
      loaded_function<decltype(&SDL_GetWindowWMInfo)>(kSdlSoname, "SDL_GetWindowWMInfo");
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (wm_info == nullptr || wm_info(window, &info) != SDL_TRUE) return -1;
  if (info.subsystem == SDL_SYSWM_X11) {
    using ConnectionNumber = int (*)(void*);
    const auto number = loaded_function<ConnectionNumber>(kX11Soname, "XConnectionNumber");
    return number != nullptr ? number(info.info.x11.display) : -1;
  }
  if (info.subsystem == SDL_SYSWM_WAYLAND) {
    using DisplayFd = int (*)(void*);
    const auto fd = loaded_function<DisplayFd>(kWaylandSoname, "wl_display_get_fd");
    return fd != nullptr ? fd(info.info.wl.display) : -1;
  }
  return -1;
}

void move_frame(SDL_Window* window, int x, int y) {
  const auto wm_info =
      loaded_function<decltype(&SDL_GetWindowWMInfo)>(kSdlSoname, "SDL_GetWindowWMInfo");
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  using MoveWindow = int (*)(void*, unsigned long, int, int);
  using Flush = int (*)(void*);
  const auto move = loaded_function<MoveWindow>(kX11Soname, "XMoveWindow");
  const auto flush = loaded_function<Flush>(kX11Soname, "XFlush");
  if (wm_info != nullptr && wm_info(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
      move != nullptr && flush != nullptr) {
    // A reparented window's position is its frame's (north-west gravity).
    move(info.info.x11.display, info.info.x11.window, x, y);
    flush(info.info.x11.display);
    return;
  }
  int top = 0, left = 0;
  sdl.GetWindowBordersSize(window, &top, &left, nullptr, nullptr);
  sdl.SetWindowPosition(window, x + left, y + top);
}

void survive_display_loss() {
  using ErrorHandler = int (*)(void*, void*);
  using IoErrorHandler = int (*)(void*);
  const auto set_handler =
      loaded_function<ErrorHandler (*)(ErrorHandler)>(kX11Soname, "XSetErrorHandler");
  const auto set_io_handler =
      loaded_function<IoErrorHandler (*)(IoErrorHandler)>(kX11Soname, "XSetIOErrorHandler");
  if (set_handler != nullptr) set_handler(note_window_lost);
  if (set_io_handler != nullptr) set_io_handler(note_connection_lost);
}
