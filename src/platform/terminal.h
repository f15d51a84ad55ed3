// The controlling terminal: where screen sequences go, raw key reads, and putting everything
// back as it was found on every way out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/frontend.h"

// The terminal that screen sequences go to: standard output when it is one, else /dev/tty,
// else none (-1). Found once.
int terminal_output_fd();
void terminal_write(const char* bytes, std::size_t length);
void terminal_bell();

// Reads one keystroke from fd, in raw mode without echo when it is a terminal; false at end of
// input or on an error. A signal that interrupts the wait calls on_interrupt (may be null).
bool terminal_read_key(int fd, uint8_t* key, void (*on_interrupt)());

// Raw mode without echo on fd for a wait that polls it, left as at a signal; false when fd is
// no terminal. Pending input stays readable.
bool terminal_raw_begin(int fd);
void terminal_raw_end();

// Text mode on the terminal: clearing and cursor placement.
void terminal_text_clear();
void terminal_text_cursor(int16_t row, int16_t column);

// Enters or leaves the alternate screen with the cursor hidden; leaving twice does nothing.
void terminal_enter_graphics_screen();
void terminal_leave_graphics_screen();

// Undoes raw mode, the alternate screen and the hidden cursor. Safe in a signal handler and
// safe to call more than once.
void terminal_restore();

// Ctrl-C, termination and hang-up restore the terminal before the program ends.
void install_terminal_signal_handlers();

// Text mode through ANSI sequences; graphics mode on the alternate screen.
extern const FrontEnd terminal_front_end;
