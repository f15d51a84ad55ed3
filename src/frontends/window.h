// The graphics screen in a desktop window (SDL2), at the 4:3 shape of the real display.
#pragma once

#include <string>

#include "frontends/frontend.h"

// True when SDL's video starts on a real display and a window opens there. The environment
// decides: DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER naming a driver on purpose.
bool window_display_available(const char* const* envp);
// Why it was not, for the message that names the fallback.
const std::string& window_unavailable_reason();

// The name shown in the title bar: "Tavik - " and this.
void set_window_picture_name(const std::string& name);
const std::string& window_picture_name();

// True once the window's video has started on a display that a person sees, not on SDL's
// dummy or offscreen driver.
bool window_on_display();

// Text mode goes to the terminal as with the terminal front end; mode 16 opens the window.
extern const FrontEnd window_front_end;
