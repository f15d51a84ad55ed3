#include "frontends/window.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "frontends/presentation.h"
#include "frontends/problembox.h"
#include "frontends/windowsystem.h"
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
// Window sizes go in steps of half the shape, so that 960 by 720 fits where 1280 by 960 does
// not.
constexpr int kSizeStepWidth = kShapeWidth / 2;
constexpr int kSizeStepHeight = kShapeHeight / 2;
// SDL on Wayland knows neither the panels (its usable bounds are the whole output) nor the
// size of the title bar that libdecor draws: room is left for a panel and a title bar.
constexpr int kWaylandDecorationsHeight = 80;
constexpr int kNoTimeout = -1;

struct Window {
  SDL_Window* window = nullptr;
  int display_fd = -1;
  // The surface the picture was last drawn into, at the size the scale was planned for.
  SDL_Surface* surface = nullptr;
  int surface_width = 0, surface_height = 0;
  SharpScale scale;
  SDL_Rect area{};
  std::vector<uint32_t> staging;   // for a surface that is not 32-bit XRGB
  ShownScreen shown;               // video memory as last drawn into the surface
  std::deque<uint8_t> typed_keys;  // keys pressed while the picture was drawn
  bool closed_by_user = false;
};

Window win;
// Video memory as it was when graphics mode began: the window opens once the screen differs
// from it, or a wait shows it, so that a file refused before anything is drawn shows no window.
ShownScreen blank_screen;
bool in_graphics = false;
// Kept open with its picture after graphics mode ended, for the message box beside it.
bool kept_for_box = false;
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

// Runs work, which calls into SDL's video; a connection to the X server lost on the way
// jumps back here, and the window counts as closed from then on. Work keeps no objects with
// destructors across its calls into SDL. False when the display is gone.
template <typename Work>
bool on_display(Work work) {
  if (window_lost) return false;
  if (display_calls_guarded) {  // inside another guarded call
    work();
    return !window_lost;
  }
  if (sigsetjmp(display_lost_jump, 1) != 0) {
    win.closed_by_user = true;
    return false;
  }
  display_calls_guarded = true;
  work();
  display_calls_guarded = false;
  return !window_lost;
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
    unavailable_reason = sdl.GetError();
    return false;
  }
  const std::string driver = sdl.GetCurrentVideoDriver();
  if (!driver_asked && (driver == "offscreen" || driver == "dummy")) {
    sdl.QuitSubSystem(SDL_INIT_VIDEO);
    unavailable_reason = "SDL found no display, only its " + driver + " driver";
    return false;
  }
  if (driver == "x11") {
    survive_display_loss();
    // The window's surface as an X image in shared memory, put on the window as it is: by
    // default SDL would make it a texture of an OpenGL renderer, which without a GPU costs
    // Mesa's software rasteriser, its threads and some 90 MB, for a copy.
    sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  window_seen = driver != "offscreen" && driver != "dummy";
  on_wayland = driver == "wayland";
  video_started = true;
  return true;
}

// The largest step of 320 by 240, at least 640 by 480, that fits the usable area together
// with the window's decorations.
int fitting_steps(const SDL_Rect& usable, int decorations_width, int decorations_height) {
  return std::max(2, std::min((usable.w - decorations_width) / kSizeStepWidth,
                              (usable.h - decorations_height) / kSizeStepHeight));
}

SDL_Rect usable_bounds() {
  SDL_Rect usable{0, 0, kShapeWidth, kShapeHeight};
  sdl.GetDisplayUsableBounds(0, &usable);
  return usable;
}

// On X11 the window manager's frame is known once the window is on the desktop: a window
// that does not fit with it is made the next size down that does, and the framed window is
// centred on the usable area, since a window manager may place a window where it likes.
void fit_with_frame() {
  sdl.PumpEvents();
  int top = 0, left = 0, bottom = 0, right = 0;
  if (sdl.GetWindowBordersSize(win.window, &top, &left, &bottom, &right) != 0) return;
  const SDL_Rect usable = usable_bounds();
  const int steps = fitting_steps(usable, left + right, top + bottom);
  int width, height;
  sdl.GetWindowSize(win.window, &width, &height);
  if (kSizeStepWidth * steps < width) {
    width = kSizeStepWidth * steps;
    height = kSizeStepHeight * steps;
    sdl.SetWindowSize(win.window, width, height);
  }
  move_frame(win.window, usable.x + (usable.w - width - left - right) / 2,
             usable.y + (usable.h - height - top - bottom) / 2);
}

void close_window() {
  // Once the display has reported the window gone, every call about it would report again,
  // possibly after SDL has put Xlib's fatal handler back: it is left to the process's end.
  if (!window_lost && win.window != nullptr) {
    on_display([] { sdl.DestroyWindow(win.window); });
  }
  win = Window{};
  kept_for_box = false;
}

// The title: the file's own name first, as the desktop's viewers have it, so that a taskbar
// shows it.
std::string window_title() {
  std::string name = picture_name;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos && slash + 1 < name.size()) name.erase(0, slash + 1);
  return name.empty() ? std::string("Tavik") : printable(name) + " - Tavik";
}

void open_window() {
  const std::string title = window_title();
  on_display([&title] {
    const SDL_Rect usable = usable_bounds();
    const int steps = fitting_steps(usable, 0, on_wayland ? kWaylandDecorationsHeight : 0);
    win.window = sdl.CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  kSizeStepWidth * steps, kSizeStepHeight * steps,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (win.window == nullptr) return;
    if (!on_wayland) fit_with_frame();
    write_window_title(win.window, title);
    win.display_fd = display_descriptor(win.window);
  });
  if (win.window == nullptr && !window_lost) {
    report_problem(std::string("tavik: could not open a window: ") + sdl.GetError());
  }
}

// The 4:3 area of a surface, letterboxed.
SDL_Rect shown_area(int width, int height) {
  SDL_Rect area{0, 0, width, width * 3 / 4};
  if (area.h > height) {
    area.h = height;
    area.w = height * 4 / 3;
  }
  area.x = (width - area.w) / 2;
  area.y = (height - area.h) / 2;
  return area;
}

// A new surface's pages in one go: faulted in one at a time as the picture is first drawn,
// the 1,200 pages of a 1280 by 960 image in shared memory take some 4 ms.
void prepare_pages(void* start, std::size_t bytes) {
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(start) + bytes;
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

// Draws the screen into the window's surface when it has changed since it was last drawn
// there, or when the surface is new (a new window, a new size); then puts the surface on the
// window, or, with nothing new and show_anyway false, leaves the window as it is.
void present(bool show_anyway) {
  if (win.window == nullptr || window_lost) return;
  on_display([show_anyway] {
    SDL_Surface* surface = sdl.GetWindowSurface(win.window);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return;
    const bool fresh = surface != win.surface || surface->w != win.surface_width ||
                       surface->h != win.surface_height;
    if (fresh) {
      win.surface = surface;
      win.surface_width = surface->w;
      win.surface_height = surface->h;
      win.area = shown_area(surface->w, surface->h);
      win.scale = plan_sharp_scale(win.area.w, win.area.h);
      win.shown.valid = false;
    }
    // Kept for the box after graphics mode ended, the window shows what it showed then, not
    // the memory that the mode switch cleared.
    if (!screen_changed_since(win.shown) || (!in_graphics && !fresh)) {
      if (show_anyway) sdl.UpdateWindowSurface(win.window);
      return;
    }
    const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                        surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    const auto width = static_cast<std::size_t>(surface->w);
    const auto height = static_cast<std::size_t>(surface->h);
    uint32_t* pixels;
    std::size_t pitch_words;
    if (direct) {
      pixels = static_cast<uint32_t*>(surface->pixels);
      pitch_words = static_cast<std::size_t>(surface->pitch) / sizeof(uint32_t);
      if (fresh) prepare_pages(pixels, height * pitch_words * sizeof(uint32_t));
    } else {
      win.staging.resize(width * height);
      pixels = win.staging.data();
      pitch_words = width;
    }
    const auto left = static_cast<std::size_t>(win.area.x);
    const auto top = static_cast<std::size_t>(win.area.y);
    const auto right = left + static_cast<std::size_t>(win.area.w);
    const auto bottom = top + static_cast<std::size_t>(win.area.h);
    if (fresh || !direct) {  // the letterbox's bars; the area is drawn whole
      for (std::size_t y = 0; y < height; ++y) {
        uint32_t* row = pixels + y * pitch_words;
        if (y < top || y >= bottom) {
          std::fill_n(row, width, 0u);
        } else {
          std::fill_n(row, left, 0u);
          std::fill_n(row + right, width - right, 0u);
        }
      }
    }
    screen_xrgb_sharp(screen_colors(), win.scale, pixels + top * pitch_words + left, pitch_words);
    remember_shown_screen(&win.shown);
    if (!direct) {
      sdl.ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_RGB888, pixels,
                        static_cast<int>(pitch_words * sizeof(uint32_t)), surface->format->format,
                        surface->pixels, surface->pitch);
    }
    sdl.UpdateWindowSurface(win.window);
  });
}

// Opens the window once there is something to show: the screen differs from the blank one,
// or show_blank (a wait shows the screen, whatever it holds).
void show_screen(bool show_blank) {
  if (win.window == nullptr) {
    if (!in_graphics || (!show_blank && !screen_changed_since(blank_screen))) return;
    open_window();
  }
  present(false);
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
      // A new size needs the picture drawn anew at it; an exposed window only the surface put
      // back. On Wayland the frame's decorations show a change of focus only with the next
      // picture the window shows.
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
          event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        present(true);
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

// Takes the events that have come: true with *key set at the first key press (the rest stay
// queued), false when there are no more.
bool next_key_event(uint8_t* key) {
  bool pressed = false;
  on_display([key, &pressed] {
    SDL_Event event;
    while (!pressed && sdl.PollEvent(&event)) pressed = handle_event(event, key);
  });
  return pressed;
}

// While a picture decodes: keys are kept for the next wait, and closing the window or
// pressing Escape ends the viewing.
void take_events_while_drawing() {
  if (win.window == nullptr) return;
  on_display([] {
    SDL_Event event;
    uint8_t key;
    while (sdl.PollEvent(&event)) {
      if (handle_event(event, &key)) {
        if (event.key.keysym.sym == SDLK_ESCAPE) viewing_stop_requested = true;
        win.typed_keys.push_back(key);
      }
    }
  });
  if (window_lost) win.closed_by_user = true;
  if (win.closed_by_user) viewing_stop_requested = true;
}

void window_mode_set(uint8_t old_mode, uint8_t new_mode) {
  terminal_hold_input(new_mode == kGraphicsMode);
  if (new_mode == kGraphicsMode) {
    in_graphics = true;
    remember_shown_screen(&blank_screen);
    return;
  }
  in_graphics = false;
  if (old_mode == kGraphicsMode && !kept_for_box) close_window();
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

void window_progress() {
  take_events_while_drawing();
  show_screen(false);
}

// The tone blocks for a tenth of a second and more (opening the sound device takes its own
// time): what is drawn shows first, as the picture at the trailer should.
void window_beeped(uint16_t) {
  take_events_while_drawing();
  show_screen(false);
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

// Sleeps until the display, standard input (when watched) or extra_fd (when not -1) has
// something, or timeout_ms has passed (kNoTimeout: however long). Without the display's
// descriptor (SDL's dummy and offscreen drivers) it looks again every 20 ms. True when extra_fd
// is ready.
bool sleep_for_input(int extra_fd, int timeout_ms) {
  constexpr int kLookAgain_ms = 20;
  pollfd watched[3];
  nfds_t count = 0;
  if (win.display_fd >= 0) watched[count++] = {win.display_fd, POLLIN, 0};
  if (standard_input_watched) watched[count++] = {STDIN_FILENO, POLLIN, 0};
  const nfds_t extra = count;
  if (extra_fd >= 0) watched[count++] = {extra_fd, POLLIN, 0};
  if (win.display_fd < 0 && (timeout_ms == kNoTimeout || timeout_ms > kLookAgain_ms)) {
    timeout_ms = kLookAgain_ms;
  }
  const int ready = ::poll(watched, count, timeout_ms);
  return ready > 0 && extra_fd >= 0 && watched[extra].revents != 0;
}

// The events first, as for progress: on Wayland the frame's decorations take the state they
// bring (focus) only with the picture presented after them.
void window_screen_complete(uint8_t moment) {
  take_events_while_drawing();
  if (moment == kViewingEndMoment) {
    // A problem after something was drawn shows beside the picture: the window stays.
    kept_for_box = problems_go_to_box() && screen_changed_since(blank_screen);
    show_screen(kept_for_box);
    return;
  }
  show_screen(true);
}

// The keyboard service has just shown the complete screen.
bool window_key_wait(uint8_t* key) {
  if (win.window == nullptr) return false;
  if (!win.typed_keys.empty()) {
    *key = win.typed_keys.front();
    win.typed_keys.pop_front();
    return true;
  }
  while (!win.closed_by_user && !window_lost) {
    if (next_key_event(key) || standard_input_key(key)) return true;
    if (win.closed_by_user || window_lost) break;
    sleep_for_input(-1, kNoTimeout);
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
  uint8_t key;
  for (;;) {
    if (next_key_event(&key) || standard_input_key(&key)) return true;
    if (win.closed_by_user || window_lost) return true;
    const int64_t left_ms = end_ms - monotonic_ms();
    if (left_ms <= 0) return false;
    sleep_for_input(-1, static_cast<int>(left_ms));
  }
}

// A file or pipe that has nothing to read yet: the window's events are taken meanwhile, so
// that Escape and closing end the viewing at once rather than when the input comes. The bytes
// are still read when and as they would have been.
bool window_read_wait(int fd) {
  pollfd input{fd, POLLIN, 0};
  if (!in_graphics || ::poll(&input, 1, 0) != 0) return true;
  // Stalled: the window shows what there is, so that it can be closed.
  show_screen(true);
  for (;;) {
    take_events_while_drawing();
    if (viewing_stop_requested) return false;
    if (sleep_for_input(fd, kNoTimeout)) return true;
    if (standard_input_watched && terminal_escape_pressed()) {
      viewing_stop_requested = true;
      return false;
    }
  }
}

void window_shut_down() {
  if (kept_for_box) return;  // closed with the box
  close_window();
  if (video_started && !window_lost) on_display([] { sdl.QuitSubSystem(SDL_INIT_VIDEO); });
  video_started = false;
  terminal_restore();
}

bool any_terminal() {
  return ::isatty(STDIN_FILENO) != 0 || ::isatty(STDOUT_FILENO) != 0 ||
         ::isatty(STDERR_FILENO) != 0;
}

// While the box is up, the picture kept beside it is drawn again whenever it is uncovered;
// closing the window takes the box with it, and the box's end closes the window.
void keep_window_while_box(const ProblemsBox& box) {
  uint8_t key;
  while (!box_ended(box)) {
    next_key_event(&key);
    if (win.closed_by_user || window_lost) {
      end_problems_box(box);
      break;
    }
    sleep_for_input(box.gone_fd, kNoTimeout);
  }
  wait_problems_box(box);
}

}  // namespace

bool problems_go_to_box() {
  return !reported_problems().empty() && front_end == &window_front_end && window_seen &&
         !any_terminal();
}

void show_problems_beside_window(const std::vector<std::string>& lines) {
  if (!lines.empty() && front_end == &window_front_end && window_seen && !any_terminal()) {
    const std::string title = window_title();
    const ProblemsBox box = start_problems_box(lines, title, win.window, win.display_fd);
    if (kept_for_box && win.window != nullptr && !window_lost) {
      keep_window_while_box(box);
    } else {
      wait_problems_box(box);
    }
  }
  kept_for_box = false;
  if (front_end == &window_front_end) window_shut_down();
}

bool window_display_available(const char* const* envp) {
  if (!start_video(envp)) return false;
  bool opened = false;
  on_display([&opened] {
    SDL_Window* probe = sdl.CreateWindow("Tavik", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    if (probe == nullptr) return;
    sdl.DestroyWindow(probe);
    opened = true;
  });
  if (!opened) {
    unavailable_reason = window_lost ? "the display went away" : sdl.GetError();
    return false;
  }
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
                                .beeped = window_beeped,
                                .progress = window_progress,
                                .screen_complete = window_screen_complete,
                                .shut_down = window_shut_down,
                                .key_pause = window_key_pause,
                                .read_wait = window_read_wait};
