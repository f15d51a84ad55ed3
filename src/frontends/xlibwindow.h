// The window on an X server through Xlib itself: a plain window, the picture put on it as an
// image in shared memory. Far fewer libraries to load and requests to make than SDL's video,
// which is most of the way to the first picture.
#pragma once

#include <string>

#include "frontends/windowsystem.h"

// Connects to the X server that DISPLAY names; false with *reason when that fails or the
// screen is not 24-bit true colour (SDL then takes over).
bool start_xlib_window_system(std::string* reason);

extern const WindowSystem xlib_window_system;
