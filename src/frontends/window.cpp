#include "frontends/window.h"

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>

#include "frontends/presentation.h"
#include "frontends/windowtitle.h"
#include "host/clock.h"
#include "host/printable.h"
#include "host/problems.h"
#include "host/quietstderr.h"
#include "host/sdllibrary.h"
#include "host/settings.h"
#include "host/terminal.h"

namespace {

constexpr int kShapeWidth = 640;  // the 4:3 shape of the display, and the smallest window
constexpr int kShapeHeight = 480;
// How often a wait on the window also looks at standard input.
constexpr int kInputCheckInterval_ms = 20;
// SDL on Wayland knows neither the panels (its usable bounds are the whole output) nor the
// size of the title bar that libdecor draws: room is left for a panel and a title bar.
constexpr int kWaylandDecorationsHeight = 80;

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* screen = nullptr;  // 640 by 200, streamed from video memory
  SDL_Texture* sharp = nullptr;   // the screen at whole multiples, scaled down linearly
  int sharp_width = 0, sharp_height = 0;
  std::deque<uint8_t> typed_keys;  // keys pressed while the picture was drawn
  bool closed_by_user = false;
};

Window win;
std::string picture_name;
bool have_terminal = false;
// A window on a real display is looked at by someone; SDL's dummy and offscreen drivers,
// asked for on purpose, show nothing.
bool window_seen = false;
// Whether a wait on the window also reads standard input; see standard_input_key.
bool standard_input_watched = false;

bool video_started = false;
bool on_wayland = false;
std::string unavailable_reason;
// Set when the display reports an error about the window, as when another program destroys it.
volatile bool window_lost = false;

// Xlib's own handler ends the process at the first error, with the terminal left raw; a
// window destroyed from outside then ends the viewing as a closed one does instead.
int note_window_lost(void*, void*) {
  window_lost = true;
  return 0;
}

void survive_lost_window() {
  void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return;  // not on X11
  using ErrorHandler = int (*)(void*, void*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  if (auto set_handler = reinterpret_cast<SetErrorHandler>(::dlsym(x11, "XSetErrorHandler"))) {
    set_handler(note_window_lost);
  }
  ::dlclose(x11);
}

bool start_video(const char* const* envp) {
  if (video_started) return true;
  const bool driver_asked = lookup(envp, "SDL_VIDEODRIVER") != nullptr;
  if (!driver_asked && lookup(envp, "DISPLAY") == nullptr &&
      lookup(envp, "WAYLAND_DISPLAY") == nullptr) {
    unavailable_reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  if (!load_sdl_library()) {
    unavailable_reason = std::string(kSdlSoname) + " could not be loaded";
    return false;
  }
  // Without this SDL falls back to an offscreen driver and reports success with no display.
  sdl.SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  prepare_window_titles();
  QuietStandardError quiet;
  if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) {
    unavailable_reason = sdl.GetError();
    return false;
  }
  const std::string driver = sdl.GetCurrentVideoDriver();
  if (!driver_asked && (driver == "offscreen" || driver == "dummy")) {
    sdl.QuitSubSystem(SDL_INIT_VIDEO);
    unavailable_reason = "SDL found no display, only its " + driver + " driver";
    return false;
  }
  if (driver == "x11") survive_lost_window();
  window_seen = driver != "offscreen" && driver != "dummy";
  on_wayland = driver == "wayland";
  video_started = true;
  return true;
}

// The largest whole multiple of 640 by 480 that fits the usable area together with the
// window's decorations, at least 640 by 480.
int fitting_factor(int decorations_width, int decorations_height) {
  SDL_Rect usable{0, 0, kShapeWidth, kShapeHeight};
  sdl.GetDisplayUsableBounds(0, &usable);
  return std::max(1, std::min((usable.w - decorations_width) / kShapeWidth,
                              (usable.h - decorations_height) / kShapeHeight));
}

// On X11 the window manager's frame is known once the window is on the desktop: a window
// that does not fit with it is made the next size down that does.
void fit_with_frame() {
  sdl.PumpEvents();
  int top = 0, left = 0, bottom = 0, right = 0;
  if (sdl.GetWindowBordersSize(win.window, &top, &left, &bottom, &right) != 0) return;
  const int factor = fitting_factor(left + right, top + bottom);
  int width, height;
  sdl.GetWindowSize(win.window, &width, &height);
  if (kShapeWidth * factor >= width) return;
  sdl.SetWindowSize(win.window, kShapeWidth * factor, kShapeHeight * factor);
  sdl.SetWindowPosition(win.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void close_window() {
  // Once the display has reported the window gone, every call about it would report again,
  // possibly after SDL has put Xlib's fatal handler back: it is left to the process's end.
  if (window_lost) {
    win = Window{};
    return;
  }
  if (win.sharp != nullptr) sdl.DestroyTexture(win.sharp);
  if (win.screen != nullptr) sdl.DestroyTexture(win.screen);
  if (win.renderer != nullptr) sdl.DestroyRenderer(win.renderer);
  if (win.window != nullptr) sdl.DestroyWindow(win.window);
  win = Window{};
}

bool open_window() {
  const int factor = fitting_factor(0, on_wayland ? kWaylandDecorationsHeight : 0);
  const int width = kShapeWidth * factor, height = kShapeHeight * factor;
  const std::string title = "Tavik - " + printable(picture_name);
  win.window = sdl.CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (win.window != nullptr) {
    if (!on_wayland) fit_with_frame();
    win.renderer = sdl.CreateRenderer(win.window, -1, 0);
  }
  if (win.renderer != nullptr) {
    // The renderer may have made the window anew, with SDL's title.
    write_window_title(win.window, title);
    win.screen = sdl.CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, kScreenColumns, kScreenRows);
  }
  if (win.screen == nullptr) {
    report_problem(std::string("tavik: could not open a window: ") + sdl.GetError());
    close_window();
    return false;
  }
  sdl.SetTextureScaleMode(win.screen, SDL_ScaleModeNearest);
  return true;
}

// The 4:3 area of the window's content, letterboxed.
SDL_Rect shown_area() {
  int width, height;
  sdl.GetRendererOutputSize(win.renderer, &width, &height);
  SDL_Rect area{0, 0, width, width * 3 / 4};
  if (area.h > height) {
    area.h = height;
    area.w = height * 4 / 3;
  }
  area.x = (width - area.w) / 2;
  area.y = (height - area.h) / 2;
  return area;
}

void copy_screen() {
  void* pixels;
  int pitch;
  if (sdl.LockTexture(win.screen, nullptr, &pixels, &pitch) != 0) return;
  std::array<uint32_t, kDisplayColorCount> argb{};
  for (uint8_t color = 0; color < kDisplayColorCount; ++color) {
    const DisplayRgb rgb = display_rgb(color);
    argb[color] = 0xFF000000u | uint32_t{rgb.red} << 16 | uint32_t{rgb.green} << 8 | rgb.blue;
  }
  const ScreenColors& colors = screen_colors();
  for (int y = 0; y < kScreenRows; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    const uint8_t* source = &colors[static_cast<std::size_t>(y) * kScreenColumns];
    for (int x = 0; x < kScreenColumns; ++x) row[x] = argb[source[x]];
  }
  sdl.UnlockTexture(win.screen);
}

// Nearest-neighbour to the next whole multiple in each direction, then linear down to the
// area: every emulated pixel keeps its exact colour at its centre, and rows stay even.
void present() {
  if (win.renderer == nullptr || window_lost) return;
  copy_screen();
  const SDL_Rect area = shown_area();
  const int sharp_width =
      kScreenColumns * std::max(1, (area.w + kScreenColumns - 1) / kScreenColumns);
  const int sharp_height = kScreenRows * std::max(1, (area.h + kScreenRows - 1) / kScreenRows);
  if (win.sharp == nullptr || sharp_width != win.sharp_width || sharp_height != win.sharp_height) {
    if (win.sharp != nullptr) sdl.DestroyTexture(win.sharp);
    win.sharp = sdl.CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  sharp_width, sharp_height);
    win.sharp_width = sharp_width;
    win.sharp_height = sharp_height;
    if (win.sharp != nullptr) sdl.SetTextureScaleMode(win.sharp, SDL_ScaleModeLinear);
  }
  sdl.SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
  if (win.sharp != nullptr && sdl.SetRenderTarget(win.renderer, win.sharp) == 0) {
    sdl.RenderCopy(win.renderer, win.screen, nullptr, nullptr);
    sdl.SetRenderTarget(win.renderer, nullptr);
    sdl.RenderClear(win.renderer);
    sdl.RenderCopy(win.renderer, win.sharp, nullptr, &area);
  } else {
    sdl.RenderClear(win.renderer);
    sdl.RenderCopy(win.renderer, win.screen, nullptr, &area);
  }
  sdl.RenderPresent(win.renderer);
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

// Handles one event; returns true with *key set when it was a key press.
bool handle_event(const SDL_Event& event, uint8_t* key) {
  switch (event.type) {
    case SDL_QUIT:
      win.closed_by_user = true;
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) win.closed_by_user = true;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        present();
      }
      return false;
    case SDL_KEYDOWN: {
      const SDL_Keysym& keysym = event.key.keysym;
      if ((keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (keysym.mod & KMOD_ALT)) {
        const bool full = (sdl.GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        sdl.SetWindowFullscreen(win.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return false;
      }
      if (is_modifier(keysym.sym)) return false;
      *key = key_character(keysym);
      return true;
    }
    default:
      return false;
  }
}

void window_mode_set(uint8_t old_mode, uint8_t new_mode) {
  terminal_hold_input(new_mode == kGraphicsMode);
  if (new_mode == kGraphicsMode) {
    if (win.window == nullptr) open_window();
    present();
    return;
  }
  if (old_mode == kGraphicsMode) close_window();
  if (have_terminal) {
    terminal_text_clear();
    terminal_text_cursor(0, 0);
  }
}

void window_clear(uint8_t) {
  if (have_terminal) terminal_text_clear();
}

void window_cursor(int16_t row, int16_t column) {
  if (have_terminal) terminal_text_cursor(row, column);
}

// While a picture decodes: keys are kept for the next wait, and closing the window or
// pressing Escape ends the viewing.
void window_progress() {
  if (win.window == nullptr) return;
  SDL_Event event;
  uint8_t key;
  while (sdl.PollEvent(&event)) {
    if (handle_event(event, &key)) {
      if (event.key.keysym.sym == SDLK_ESCAPE) viewing_stop_requested = true;
      win.typed_keys.push_back(key);
    }
  }
  if (window_lost) win.closed_by_user = true;
  if (win.closed_by_user) viewing_stop_requested = true;
  present();
}

// A key typed in the terminal ends the wait as a key in the window does. Standard input that
// is no terminal is read only where nobody can see the window, and there its end ends the
// wait, so that a script never hangs; a window on view waits for its user instead, whatever a
// launcher left on standard input, and a terminal that goes away leaves the window waiting.
// False while there is nothing to read.
bool standard_input_key(uint8_t* key) {
  if (terminal_take_typed_ahead(key)) return true;
  if (!standard_input_watched) return false;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, 0) <= 0) return false;
  if ((input.revents & POLLNVAL) == 0 && terminal_read_key(STDIN_FILENO, key, nullptr)) return true;
  if (window_seen) {
    standard_input_watched = false;
    return false;
  }
  *key = 0;
  return true;
}

// The events first, as for progress: on Wayland the frame's decorations take the state they
// bring (focus) only with the picture presented after them.
void window_screen_complete(uint8_t) {
  window_progress();
}

// The keyboard service has just shown the complete screen.
bool window_key_wait(uint8_t* key) {
  if (win.window == nullptr) return false;
  if (!win.typed_keys.empty()) {
    *key = win.typed_keys.front();
    win.typed_keys.pop_front();
    return true;
  }
  SDL_Event event;
  while (!win.closed_by_user && !window_lost) {
    if (sdl.WaitEventTimeout(&event, kInputCheckInterval_ms) != 0 && handle_event(event, key)) {
      return true;
    }
    if (standard_input_key(key)) return true;
  }
  *key = 0;  // closing the window ends the wait
  return true;
}

// During an animation: a key pressed while the image was drawn, or one within the time; closing
// the window ends the animation as a key does.
bool window_key_pause(uint32_t duration_ms) {
  if (win.window == nullptr) return false;
  if (!win.typed_keys.empty()) {
    win.typed_keys.pop_front();
    return true;
  }
  const int64_t end_ms = monotonic_ms() + duration_ms;
  SDL_Event event;
  uint8_t key;
  for (int64_t left_ms = duration_ms; left_ms > 0; left_ms = end_ms - monotonic_ms()) {
    if (win.closed_by_user || window_lost) return true;
    const int wait_ms = static_cast<int>(std::min<int64_t>(left_ms, kInputCheckInterval_ms));
    if (sdl.WaitEventTimeout(&event, wait_ms) && handle_event(event, &key)) return true;
    if (standard_input_key(&key)) return true;
  }
  return win.closed_by_user || window_lost;
}

void window_shut_down() {
  close_window();
  if (video_started && !window_lost) sdl.QuitSubSystem(SDL_INIT_VIDEO);
  video_started = false;
  terminal_restore();
}

}  // namespace

bool window_display_available(const char* const* envp) {
  if (!start_video(envp)) return false;
  SDL_Window* probe = sdl.CreateWindow("Tavik", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
  if (probe == nullptr) {
    unavailable_reason = sdl.GetError();
    return false;
  }
  sdl.DestroyWindow(probe);
  have_terminal = terminal_output_fd() >= 0;
  standard_input_watched = !window_seen || ::isatty(STDIN_FILENO) != 0;
  return true;
}

const std::string& window_unavailable_reason() {
  return unavailable_reason;
}

void set_window_picture_name(const std::string& name) {
  picture_name = name;
}

const std::string& window_picture_name() {
  return picture_name;
}

bool window_on_display() {
  return window_seen;
}

const FrontEnd window_front_end{.name = "window",
                                .video_mode_set = window_mode_set,
                                .screen_cleared = window_clear,
                                .cursor_placed = window_cursor,
                                .key_wait = window_key_wait,
                                .progress = window_progress,
                                .screen_complete = window_screen_complete,
                                .shut_down = window_shut_down,
                                .key_pause = window_key_pause};
