#include "frontends/windowtitle.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xutil.h>
#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "host/sdllibrary.h"
#include "host/sharedlibrary.h"

void prepare_window_titles() {
  // Only the character type, so that the program's texts and numbers stay as they are; where
  // the locale's is not UTF-8, UTF-8 all the same, as names on the desktop are.
  if (std::setlocale(LC_CTYPE, "") == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

namespace {

// The X11 window and its display, from SDL, which is loaded by now; false elsewhere.
bool x11_window_of(SDL_Window* window, Display** display, Window* x_window) {
  // Looked up here rather than with the other SDL functions, so that Xlib's names stay in
  // this file.
  const auto wm_info =
      loaded_function<decltype(&SDL_GetWindowWMInfo)>(kSdlSoname, "SDL_GetWindowWMInfo");
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  const bool found =
      wm_info != nullptr && wm_info(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
  if (found) {
    *display = info.info.x11.display;
    *x_window = info.info.x11.window;
  }
  return found;
}

}  // namespace

namespace {

// WM_NAME as the desktop's toolkits write it, and with utf8_name _NET_WM_NAME as well.
void write_titles(Display* display, Window x_window, const std::string& title, bool utf8_name) {
  constexpr const char* kX11 = "libX11.so.6";  // loaded by now
  const auto to_property =
      loaded_function<decltype(&Xutf8TextListToTextProperty)>(kX11, "Xutf8TextListToTextProperty");
  const auto set_name = loaded_function<decltype(&XSetWMName)>(kX11, "XSetWMName");
  const auto release = loaded_function<decltype(&XFree)>(kX11, "XFree");
  const auto flush = loaded_function<decltype(&XFlush)>(kX11, "XFlush");
  const auto intern = loaded_function<decltype(&XInternAtom)>(kX11, "XInternAtom");
  const auto change = loaded_function<decltype(&XChangeProperty)>(kX11, "XChangeProperty");
  if (to_property != nullptr && set_name != nullptr && release != nullptr && flush != nullptr &&
      intern != nullptr && change != nullptr) {
    if (utf8_name) {
      change(display, x_window, intern(display, "_NET_WM_NAME", False),
             intern(display, "UTF8_STRING", False), 8, PropModeReplace,
             reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    }
    char* list[] = {const_cast<char*>(title.c_str())};
    XTextProperty property{};
    // A title that would lose characters keeps the property as it is.
    if (to_property(display, list, 1, XStdICCTextStyle, &property) == Success) {
      set_name(display, x_window, &property);
      release(property.value);
    }
    flush(display);
  }
}

}  // namespace

void write_window_title(SDL_Window* window, const std::string& title) {
  Display* display = nullptr;
  Window x_window = 0;
  if (x11_window_of(window, &display, &x_window)) write_titles(display, x_window, title, false);
}

void write_x11_window_title(void* display, unsigned long window, const std::string& title) {
  write_titles(static_cast<Display*>(display), window, title, true);
}
