#include "frontends/window.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>

#include "frontends/presentation.h"
#include "frontends/problembox.h"
#include "frontends/sdlwindow.h"
#include "frontends/windowsystem.h"
#include "frontends/xlibwindow.h"
#include "host/clock.h"
#include "host/printable.h"
#include "host/problems.h"
#include "host/settings.h"
#include "host/terminal.h"

namespace {

constexpr int kNoTimeout = -1;

struct Window {
  bool open = false;
  int display_fd = -1;
  SharpScale scale;  // for the pixels' size now
  int area_left = 0, area_top = 0, area_width = 0, area_height = 0;
  ShownScreen shown;               // video memory as last drawn into the pixels
  std::deque<uint8_t> typed_keys;  // keys pressed while the picture was drawn
  bool closed_by_user = false;
};

Window win;
// What shows the window: Xlib itself on an X server, SDL's video elsewhere.
const WindowSystem* window_system = nullptr;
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
std::string unavailable_reason;

// Runs work, which calls into the window system; a connection to the X server lost on the
// way jumps back here, and the window counts as closed from then on. Work keeps no objects
// with destructors across those calls. False when the display is gone.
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

// An X server, unless SDL is asked for a driver by name: Xlib itself, with SDL where that
// fails; Wayland through SDL.
bool start_window_system(const char* const* envp) {
  if (window_system != nullptr) return true;
  const bool driver_asked = lookup(envp, "SDL_VIDEODRIVER") != nullptr;
  if (!driver_asked && lookup(envp, "DISPLAY") == nullptr &&
      lookup(envp, "WAYLAND_DISPLAY") == nullptr) {
    unavailable_reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  bool started = false;
  if (!driver_asked && lookup(envp, "DISPLAY") != nullptr) {
    on_display([&started] { started = start_xlib_window_system(&unavailable_reason); });
    if (started) {
      window_system = &xlib_window_system;
      window_seen = true;
      return true;
    }
  }
  on_display([&started, envp] {
    started = start_sdl_window_system(envp, &unavailable_reason, &window_seen);
  });
  if (!started) {
    if (window_lost) unavailable_reason = "the display went away";
    return false;
  }
  window_system = &sdl_window_system;
  return true;
}

void close_window() {
  // Once the display has reported the window gone, every call about it would report again:
  // it is left to the process's end.
  if (!window_lost && win.open) on_display([] { window_system->close(); });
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
    win.open = window_system->open(title);
    if (win.open) win.display_fd = window_system->descriptor();
  });
  if (!win.open && !window_lost) report_problem("tavik: could not open a window");
}

// A new surface's pages in one go: faulted in one at a time as the picture is first drawn,
// the 1,200 pages of a 1280 by 960 image in shared memory take some 4 ms.
void prepare_pages(void* start, std::size_t bytes) {
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(start) + bytes;
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

// The letterbox around the 4:3 area of new pixels, and the plan for the area.
void lay_out(const WindowPixels& pixels) {
  int area_width = pixels.width, area_height = pixels.width * 3 / 4;
  if (area_height > pixels.height) {
    area_height = pixels.height;
    area_width = pixels.height * 4 / 3;
  }
  win.area_left = (pixels.width - area_width) / 2;
  win.area_top = (pixels.height - area_height) / 2;
  win.area_width = area_width;
  win.area_height = area_height;
  win.scale = plan_sharp_scale(area_width, area_height);
  win.shown.valid = false;
  const auto width = static_cast<std::size_t>(pixels.width);
  const auto left = static_cast<std::size_t>(win.area_left);
  const auto right = left + static_cast<std::size_t>(area_width);
  const auto top = static_cast<std::size_t>(win.area_top);
  const auto bottom = top + static_cast<std::size_t>(area_height);
  prepare_pages(pixels.pixels, static_cast<std::size_t>(pixels.height) * pixels.pitch_words * 4);
  for (std::size_t y = 0; y < static_cast<std::size_t>(pixels.height); ++y) {
    uint32_t* row = pixels.pixels + y * pixels.pitch_words;
    if (y < top || y >= bottom) {
      std::fill_n(row, width, 0u);
    } else {  // the area is drawn whole
      std::fill_n(row, left, 0u);
      std::fill_n(row + right, width - right, 0u);
    }
  }
}

// Draws the screen into the window's pixels when it has changed since it was last drawn
// there, or when the pixels are new (a new window, a new size); then puts them on the window,
// or, with nothing new and show_anyway false, leaves the window as it is.
void present(bool show_anyway) {
  if (!win.open || window_lost) return;
  on_display([show_anyway] {
    WindowPixels pixels;
    bool fresh = false;
    if (!window_system->pixels(&pixels, &fresh)) return;
    if (fresh) lay_out(pixels);
    // Kept for the box after graphics mode ended, the window shows what it showed then, not
    // the memory that the mode switch cleared.
    if (!screen_changed_since(win.shown) || (!in_graphics && !fresh)) {
      if (show_anyway || fresh) window_system->show();
      return;
    }
    screen_xrgb_sharp(
        screen_colors(), win.scale,
        pixels.pixels + static_cast<std::size_t>(win.area_top) * pixels.pitch_words + win.area_left,
        pixels.pitch_words);
    remember_shown_screen(&win.shown);
    window_system->show();
  });
}

// Opens the window once there is something to show: the screen differs from the blank one,
// or show_blank (a wait shows the screen, whatever it holds).
void show_screen(bool show_blank) {
  if (!win.open) {
    if (!in_graphics || (!show_blank && !screen_changed_since(blank_screen))) return;
    open_window();
  }
  present(false);
}

// Handles one event; returns true with *key set when it was a key press.
bool handle_event(const WindowEvent& event, uint8_t* key) {
  switch (event.kind) {
    case WindowEventKind::kClosed:
      win.closed_by_user = true;
      return false;
    case WindowEventKind::kExposed:
    case WindowEventKind::kResized:
      present(true);
      return false;
    case WindowEventKind::kKey:
      *key = event.key;
      return true;
  }
  return false;
}

// Takes the events that have come: true with *key set at the first key press (the rest stay
// queued), false when there are no more.
bool next_key_event(uint8_t* key) {
  bool pressed = false;
  on_display([key, &pressed] {
    WindowEvent event;
    while (!pressed && window_system->next_event(&event)) pressed = handle_event(event, key);
  });
  return pressed;
}

// While a picture decodes: keys are kept for the next wait, and closing the window or
// pressing Escape ends the viewing.
void take_events_while_drawing() {
  if (!win.open) return;
  on_display([] {
    WindowEvent event;
    uint8_t key;
    while (window_system->next_event(&event)) {
      if (handle_event(event, &key)) {
        if (event.escape) viewing_stop_requested = true;
        win.typed_keys.push_back(key);
      }
    }
  });
  if (window_lost) win.closed_by_user = true;
  if (win.closed_by_user) viewing_stop_requested = true;
}

bool any_terminal() {
  return ::isatty(STDIN_FILENO) != 0 || ::isatty(STDOUT_FILENO) != 0 ||
         ::isatty(STDERR_FILENO) != 0;
}

// Problems go to a message box where the window was on a display that a person sees and none
// of standard input, output and error is a terminal.
bool box_for_problems() {
  return front_end == &window_front_end && window_seen && !any_terminal();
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
  window_progress();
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
    kept_for_box =
        !reported_problems().empty() && box_for_problems() && screen_changed_since(blank_screen);
    show_screen(kept_for_box);
    return;
  }
  show_screen(true);
}

// The keyboard service has just shown the complete screen.
bool window_key_wait(uint8_t* key) {
  if (!win.open) return false;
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
  if (!win.open) return false;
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
  if (window_system != nullptr && !window_lost) on_display([] { window_system->quit(); });
  window_system = nullptr;
  terminal_restore();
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

void show_problems_beside_window(const std::vector<std::string>& lines) {
  if (!lines.empty() && box_for_problems()) {
    const std::string title = window_title();
    void* parent = win.open && window_system != nullptr ? window_system->box_parent() : nullptr;
    const ProblemsBox box =
        start_problems_box(lines, title, static_cast<SDL_Window*>(parent), win.display_fd);
    if (kept_for_box && win.open && !window_lost) {
      keep_window_while_box(box);
    } else {
      wait_problems_box(box);
    }
  }
  kept_for_box = false;
  if (front_end == &window_front_end) window_shut_down();
}

bool window_display_available(const char* const* envp) {
  if (!start_window_system(envp)) return false;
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
