// What a terminal that answers no size question still shows of itself: the program that runs
// it and the X window that it says it draws in (WINDOWID), for its cell size in pixels.
#pragma once

#include <string>

// The name of the program that started this session: the terminal emulator, for a session
// started in one (its process name as /proc has it, such as "qterminal"), also through
// script(1), which relays it at its size; empty when not found.
std::string terminal_program_name();

// The size in pixels of the X window that envp's WINDOWID names on envp's DISPLAY, asked of
// the X server through libX11, opened at the first call; false when there is none, or no
// libX11 (which is then not reported: the size is only a guess's help).
bool terminal_window_size(const char* const* envp, int* width_px, int* height_px);
