// The window through SDL's video: on Wayland, and on whatever driver SDL_VIDEODRIVER names.
#pragma once

#include <string>

#include "frontends/windowsystem.h"

// Starts SDL's video on a display; false with *reason when there is none (SDL's dummy and
// offscreen drivers count only when asked for by name). *seen: the display is one that a
// person sees (not dummy or offscreen).
bool start_sdl_window_system(const char* const* envp, std::string* reason, bool* seen);

extern const WindowSystem sdl_window_system;
