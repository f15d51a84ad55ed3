#include "frontends/sdlwindow.h"

#include <SDL2/SDL_syswm.h>

#include <cstdlib>
#include <vector>

#include "frontends/windowtitle.h"
#include "host/printable.h"
#include "host/quietstderr.h"
#include "host/sdllibrary.h"
#include "host/settings.h"
#include "host/sharedlibrary.h"

namespace {

// SDL on Wayland knows neither the panels (its usable bounds are the whole output) nor the
// size of the title bar that libdecor draws: room is left for a panel and a title bar.
constexpr int kWaylandDecorationsHeight = 80;

SDL_Window* window = nullptr;
std::vector<uint32_t> staging;  // for a surface that is not 32-bit XRGB
SDL_Surface* surface = nullptr;
int surface_width = 0, surface_height = 0;
bool video_started = false;
bool on_wayland = false;

bool window_info(SDL_SysWMinfo* info) {
  const auto wm_info =
      loaded_function<decltype(&SDL_GetWindowWMInfo)>(kSdlSoname, "SDL_GetWindowWMInfo");
  SDL_VERSION(&info->version);
  return wm_info != nullptr && wm_info(window, info) == SDL_TRUE;
}

SDL_Rect usable_bounds() {
  SDL_Rect usable{0, 0, 2 * kWindowStepWidth, 2 * kWindowStepHeight};
  sdl.GetDisplayUsableBounds(0, &usable);
  return usable;
}

// Asks for the frame (the window manager's decorations) at (x, y) and goes on: SDL's own move
// waits up to a tenth of a second for the window manager to do it.
void move_frame(int x, int y) {
  SDL_SysWMinfo info;
  using MoveWindow = int (*)(void*, unsigned long, int, int);
  using Flush = int (*)(void*);
  const auto move = loaded_function<MoveWindow>("libX11.so.6", "XMoveWindow");
  const auto flush = loaded_function<Flush>("libX11.so.6", "XFlush");
  if (window_info(&info) && info.subsystem == SDL_SYSWM_X11 && move != nullptr &&
      flush != nullptr) {
    // A reparented window's position is its frame's (north-west gravity).
    move(info.info.x11.display, info.info.x11.window, x, y);
    flush(info.info.x11.display);
    return;
  }
  int top = 0, left = 0;
  sdl.GetWindowBordersSize(window, &top, &left, nullptr, nullptr);
  sdl.SetWindowPosition(window, x + left, y + top);
}

// On X11 the window manager's frame is known once the window is on the desktop: a window
// that does not fit with it is made the next size down that does, and the framed window is
// centred on the usable area, since a window manager may place a window where it likes.
void fit_with_frame() {
  sdl.PumpEvents();
  int top = 0, left = 0, bottom = 0, right = 0;
  if (sdl.GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return;
  const SDL_Rect usable = usable_bounds();
  const int steps = window_size_steps(usable.w, usable.h, left + right, top + bottom);
  int width, height;
  sdl.GetWindowSize(window, &width, &height);
  if (kWindowStepWidth * steps < width) {
    width = kWindowStepWidth * steps;
    height = kWindowStepHeight * steps;
    sdl.SetWindowSize(window, width, height);
  }
  move_frame(usable.x + (usable.w - width - left - right) / 2,
             usable.y + (usable.h - height - top - bottom) / 2);
}

bool sdl_open(const std::string& title) {
  const SDL_Rect usable = usable_bounds();
  const int steps =
      window_size_steps(usable.w, usable.h, 0, on_wayland ? kWaylandDecorationsHeight : 0);
  window = sdl.CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            kWindowStepWidth * steps, kWindowStepHeight * steps,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return false;
  if (!on_wayland) fit_with_frame();
  write_window_title(window, title);
  surface = nullptr;
  return true;
}

bool sdl_pixels(WindowPixels* pixels, bool* fresh) {
  SDL_Surface* now = sdl.GetWindowSurface(window);
  if (now == nullptr || now->w <= 0 || now->h <= 0) return false;
  *fresh = now != surface || now->w != surface_width || now->h != surface_height;
  surface = now;
  surface_width = now->w;
  surface_height = now->h;
  pixels->width = now->w;
  pixels->height = now->h;
  if (now->format->format == SDL_PIXELFORMAT_RGB888 ||
      now->format->format == SDL_PIXELFORMAT_ARGB8888) {
    pixels->pixels = static_cast<uint32_t*>(now->pixels);
    pixels->pitch_words = static_cast<std::size_t>(now->pitch) / sizeof(uint32_t);
    staging.clear();
  } else {
    staging.resize(static_cast<std::size_t>(now->w) * static_cast<std::size_t>(now->h));
    pixels->pixels = staging.data();
    pixels->pitch_words = static_cast<std::size_t>(now->w);
    *fresh = true;  // drawn whole each time, then converted
  }
  return true;
}

void sdl_show() {
  if (surface == nullptr) return;
  if (!staging.empty()) {
    sdl.ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_RGB888, staging.data(),
                      surface->w * static_cast<int>(sizeof(uint32_t)), surface->format->format,
                      surface->pixels, surface->pitch);
  }
  sdl.UpdateWindowSurface(window);
}

bool is_modifier(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
      return true;
    default:
      return false;
  }
}

// The character a key types, as the keyboard would give it; 0 for keys without one.
uint8_t key_character(const SDL_Keysym& keysym) {
  const SDL_Keycode key = keysym.sym;
  if (key >= 0x80 || key < 0) return 0;
  uint8_t c = static_cast<uint8_t>(key);
  const bool shift = (keysym.mod & KMOD_SHIFT) != 0;
  const bool caps = (keysym.mod & KMOD_CAPS) != 0;
  if (c >= 'a' && c <= 'z') {
    if (keysym.mod & KMOD_CTRL) return static_cast<uint8_t>(c - 'a' + 1);
    if (shift != caps) c = static_cast<uint8_t>(c - 'a' + 'A');
  }
  return c;
}

bool sdl_next_event(WindowEvent* out) {
  SDL_Event event;
  while (sdl.PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        out->kind = WindowEventKind::kClosed;
        return true;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            out->kind = WindowEventKind::kClosed;
            return true;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            out->kind = WindowEventKind::kResized;
            return true;
          // On Wayland the frame's decorations show a change of focus only with the next
          // picture the window shows.
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            out->kind = WindowEventKind::kExposed;
            return true;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN: {
        const SDL_Keysym& keysym = event.key.keysym;
        if ((keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (keysym.mod & KMOD_ALT)) {
          const bool full = (sdl.GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
          sdl.SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          break;
        }
        if (is_modifier(keysym.sym)) break;
        out->kind = WindowEventKind::kKey;
        out->key = key_character(keysym);
        out->escape = keysym.sym == SDLK_ESCAPE;
        return true;
      }
      default:
        break;
    }
  }
  return false;
}

int sdl_descriptor() {
  SDL_SysWMinfo info;
  if (!window_info(&info)) return -1;
  if (info.subsystem == SDL_SYSWM_X11) {
    const auto number = loaded_function<int (*)(void*)>("libX11.so.6", "XConnectionNumber");
    return number != nullptr ? number(info.info.x11.display) : -1;
  }
  if (info.subsystem == SDL_SYSWM_WAYLAND) {
    const auto fd = loaded_function<int (*)(void*)>("libwayland-client.so.0", "wl_display_get_fd");
    return fd != nullptr ? fd(info.info.wl.display) : -1;
  }
  return -1;
}

void sdl_close() {
  if (window != nullptr) sdl.DestroyWindow(window);
  window = nullptr;
  surface = nullptr;
  staging.clear();
}

void sdl_quit() {
  if (video_started) sdl.QuitSubSystem(SDL_INIT_VIDEO);
  video_started = false;
}

void* sdl_box_parent() {
  return window;
}

}  // namespace

bool start_sdl_window_system(const char* const* envp, std::string* reason, bool* seen) {
  if (video_started) return true;
  const bool driver_asked = lookup(envp, "SDL_VIDEODRIVER") != nullptr;
  if (!load_sdl_library()) {
    *reason = std::string(kSdlSoname) + " could not be loaded";
    return false;
  }
  // Without this SDL falls back to an offscreen driver and reports success with no display.
  sdl.SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  // A picture left waiting for its key does not keep the screen from blanking, as other
  // viewers' do not.
  sdl.SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  prepare_window_titles();
  // The program takes single keys, never composed characters: without a compose table of its
  // own Xlib's input method reads the locale's whole one as SDL starts, 8 ms of the way to the
  // first picture. Only for the start: what the program starts later (zenity for the message
  // box) has the environment as it was.
  const bool compose_named = std::getenv("XCOMPOSEFILE") != nullptr;
  if (!compose_named) ::setenv("XCOMPOSEFILE", "/dev/null", 1);
  QuietStandardError quiet;
  const int started = sdl.InitSubSystem(SDL_INIT_VIDEO);
  if (!compose_named) ::unsetenv("XCOMPOSEFILE");
  if (started != 0) {
    *reason = sdl.GetError();
    return false;
  }
  const std::string driver = sdl.GetCurrentVideoDriver();
  if (!driver_asked && (driver == "offscreen" || driver == "dummy")) {
    sdl.QuitSubSystem(SDL_INIT_VIDEO);
    *reason = "SDL found no display, only its " + driver + " driver";
    return false;
  }
  if (driver == "x11") {
    survive_display_loss();
    // The window's surface as an X image in shared memory, put on the window as it is: by
    // default SDL would make it a texture of an OpenGL renderer, which without a GPU costs
    // Mesa's software rasteriser, its threads and some 90 MB, for a copy. (Wayland has no
    // such surface: there SDL's renderer stays.)
    sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  *seen = driver != "offscreen" && driver != "dummy";
  on_wayland = driver == "wayland";
  video_started = true;
  SDL_Window* probe = sdl.CreateWindow("Tavik", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
  if (probe == nullptr) {
    *reason = sdl.GetError();
    return false;
  }
  sdl.DestroyWindow(probe);
  return true;
}

const WindowSystem sdl_window_system{.open = sdl_open,
                                     .pixels = sdl_pixels,
                                     .show = sdl_show,
                                     .next_event = sdl_next_event,
                                     .descriptor = sdl_descriptor,
                                     .close = sdl_close,
                                     .quit = sdl_quit,
                                     .box_parent = sdl_box_parent};
