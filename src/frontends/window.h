// The graphics screen in a desktop window (SDL2), at the 4:3 shape of the real display.
#pragma once

#include <string>
#include <vector>

#include "frontends/frontend.h"

// True when SDL's video starts on a real display and a window opens there. The environment
// decides: DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER naming a driver on purpose.
bool window_display_available(const char* const* envp);
// Why it was not, for the message that names the fallback.
const std::string& window_unavailable_reason();

// The file name as given; the title bar shows its last part: "name.gif - Tavik".
void set_window_picture_name(const std::string& name);

// The lines in a message box (nothing when they do not go to one), beside the window when it
// was kept with a picture drawn before a problem came; the window closes with the box. Then
// the window's shut-down.
void show_problems_beside_window(const std::vector<std::string>& lines);

// Text mode goes to the terminal as with the terminal front end; mode 16 opens the window.
extern const FrontEnd window_front_end;
