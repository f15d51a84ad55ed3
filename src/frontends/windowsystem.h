// The window system beneath SDL's window: the descriptor its events arrive on, for waits that
// poll it beside other descriptors, and a window or an X server lost while the viewing runs
// taken as a closed window rather than the end of the process.
#pragma once

#include <SDL2/SDL.h>

#include <csetjmp>

// The descriptor of the display connection that the window's events come on (X11 or
// Wayland), or -1 (SDL's dummy and offscreen drivers have none).
int display_descriptor(SDL_Window* window);

// Set when the display reports an error about the window (another program destroyed it) or
// the connection to the X server is lost: the window is then closed for the viewing, and
// nothing more is asked of the display.
extern volatile bool window_lost;

// Asks for the window's frame (the window manager's decorations around it) at (x, y) and goes
// on: SDL's own move waits up to a tenth of a second for the window manager to do it, before
// the window has shown anything.
void move_frame(SDL_Window* window, int x, int y);

// On X11, once SDL's video has started: errors about the window set window_lost, and a lost
// connection sets it and jumps back to display_lost_jump while display_calls_guarded is set
// (Xlib ends the process if its handler returns). Calls into SDL's video run guarded.
void survive_display_loss();
extern sigjmp_buf display_lost_jump;
extern volatile bool display_calls_guarded;
