#include "host/terminalwindow.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/settings.h"
#include "host/sharedlibrary.h"

namespace {

// A process's parent, from the fourth field of /proc/PID/stat (after the name in parentheses,
// which may hold blanks).
pid_t parent_of(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return -1;
  char text[512];
  const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  const std::string_view stat(text, length);
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string_view::npos || name_end + 4 >= stat.size()) return -1;
  // ") S PPID ..."
  const std::string_view rest = stat.substr(name_end + 4);
  int parent = -1;
  std::from_chars(rest.data(), rest.data() + rest.size(), parent);
  return parent;
}

constexpr int kMostRelays = 8;

// The name of a process as /proc has it; empty when not found.
std::string program_name(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/comm", static_cast<int>(pid));
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return {};
  char name[64] = {};
  const bool read = std::fgets(name, sizeof name, file) != nullptr;
  std::fclose(file);
  if (!read) return {};
  std::string program = name;
  if (!program.empty() && program.back() == '\n') program.pop_back();
  return program;
}

struct X11 {
  decltype(&XOpenDisplay) open_display;
  decltype(&XGetWindowAttributes) get_window_attributes;
  decltype(&XCloseDisplay) close_display;
  decltype(&XSetErrorHandler) set_error_handler;
};

// A window that has gone is an X error, which must not end the program.
int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

std::string terminal_program_name() {
  // script(1) relays a terminal of the same size on a terminal of its own: the emulator is
  // the one that started script's session.
  std::string program;
  pid_t leader = ::getsid(0);
  for (int relays = 0; relays < kMostRelays && leader > 0; ++relays) {
    const pid_t terminal = parent_of(leader);
    if (terminal <= 1) return {};
    program = program_name(terminal);
    if (program != "script") return program;
    leader = ::getsid(terminal);
  }
  return {};
}

bool terminal_window_size(const char* const* envp, int* width_px, int* height_px) {
  const char* id_text = lookup(envp, "WINDOWID");
  const char* display_name = lookup(envp, "DISPLAY");
  if (id_text == nullptr || display_name == nullptr || *display_name == '\0') return false;
  unsigned long id = 0;
  const std::string_view digits = id_text;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (error != std::errc{} || end != digits.data() + digits.size() || id == 0) return false;
  // Only a guess of the cell size hangs on it: a missing library is no problem to tell.
  std::string missing;
  static void* library = open_shared_library("libX11.so.6", &missing);
  if (library == nullptr) return false;
  X11 x{};
  find_function(library, "XOpenDisplay", &x.open_display, &missing);
  find_function(library, "XGetWindowAttributes", &x.get_window_attributes, &missing);
  find_function(library, "XCloseDisplay", &x.close_display, &missing);
  find_function(library, "XSetErrorHandler", &x.set_error_handler, &missing);
  if (!missing.empty()) return false;
  Display* display = x.open_display(display_name);
  if (display == nullptr) return false;
  const auto old_handler = x.set_error_handler(ignore_x_error);
  XWindowAttributes attributes{};
  const bool found = x.get_window_attributes(display, id, &attributes) != 0;
  x.set_error_handler(old_handler);
  x.close_display(display);
  if (!found || attributes.width <= 0 || attributes.height <= 0) return false;
  *width_px = attributes.width;
  *height_px = attributes.height;
  return true;
}
