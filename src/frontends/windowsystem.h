// What the window front end asks of the system that shows its window: Xlib itself on an X
// server, or SDL's video (Wayland, and any driver asked for by name). The front end decides
// what to draw and when; these open the window, hand out its pixels, put them on it and tell
// what the user did.
#pragma once

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>

// The window's pixels: 32-bit words 0x00RRGGBB, rows pitch_words apart.
struct WindowPixels {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  std::size_t pitch_words = 0;
};

enum class WindowEventKind : uint8_t {
  kKey,      // a key that types key (0 for keys without a character), escape for Escape
  kClosed,   // the user closed the window
  kExposed,  // the window shows again what it showed (uncovered, focus changed)
  kResized,  // the pixels are new at another size
};
struct WindowEvent {
  WindowEventKind kind = WindowEventKind::kExposed;
  uint8_t key = 0;
  bool escape = false;
};

struct WindowSystem {
  // Shows the window, titled title, as large as fits the usable area in steps of 320 by 240
  // (at least 640 by 480) with its decorations, centred; false when none opens.
  bool (*open)(const std::string& title);
  // The pixels at the window's size now; *fresh when they are new (a new window or size) and
  // hold nothing yet. False when there are none.
  bool (*pixels)(WindowPixels* pixels, bool* fresh);
  // Puts the pixels on the window.
  void (*show)();
  // The next event that has come, without waiting; false when there is none. Alt+Enter
  // toggles full screen here.
  bool (*next_event)(WindowEvent* event);
  // The descriptor that the events arrive on, or -1 (then the front end looks every 20 ms).
  int (*descriptor)();
  void (*close)();
  // Ends the connection to the display, after the window has closed.
  void (*quit)();
  // What the message box may name as its parent window (SDL's), or null.
  void* (*box_parent)();
};

inline constexpr int kWindowStepWidth = 320;
inline constexpr int kWindowStepHeight = 240;

// The largest step of 320 by 240, at least two, whose window fits an area of usable_width by
// usable_height together with decorations of that size.
inline int window_size_steps(int usable_width, int usable_height, int decorations_width,
                             int decorations_height) {
  const int across = (usable_width - decorations_width) / kWindowStepWidth;
  const int down = (usable_height - decorations_height) / kWindowStepHeight;
  return std::max(2, std::min(across, down));
}

// Set when the display reports an error about the window (another program destroyed it) or
// the connection to the X server is lost: the window is then closed for the viewing, and
// nothing more is asked of the display.
extern volatile bool window_lost;

// On X11, once libX11 is loaded (by SDL or by the program): errors about the window set
// window_lost, and a lost connection sets it and jumps back to display_lost_jump while
// display_calls_guarded is set (Xlib ends the process if its handler returns). Calls into
// the window system run guarded.
void survive_display_loss();
extern sigjmp_buf display_lost_jump;
extern volatile bool display_calls_guarded;
