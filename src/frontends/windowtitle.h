// The window's title on the desktop: the name as it is, UTF-8 included, in both of X11's title
// properties (_NET_WM_NAME and WM_NAME), and in Wayland's.
#pragma once

#include <SDL2/SDL.h>

#include <string>

// Before SDL's video starts: Xlib writes titles in the character set of the locale, and in
// the C locale a UTF-8 name comes out garbled and without _NET_WM_NAME.
void prepare_window_titles();

// After the window is made with its title and its renderer: on X11, WM_NAME again as the desktop's
// toolkits write it (STRING where Latin-1 holds the title, else COMPOUND_TEXT), in place of the
// locale's own encoding, which ICCCM readers do not know.
void write_window_title(SDL_Window* window, const std::string& title);

// The same for a window the program made itself with Xlib (display, window: Xlib's Display*
// and Window), _NET_WM_NAME in UTF-8 included.
void write_x11_window_title(void* display, unsigned long window, const std::string& title);
