// The controlling terminal: where screen sequences go, raw key reads, and putting everything
// back as it was found on every way out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// False for a terminal that takes no escape sequences: TERM unset, empty or "dumb".
bool terminal_takes_sequences(const char* const* envp);
// Called once at start-up, before the first terminal_output_fd().
void terminal_allow_sequences(bool allowed);

// The terminal that screen sequences go to: standard output when it is one, else /dev/tty,
// else none (-1), and none when sequences are not allowed. Found once.
int terminal_output_fd();
// Whether standard input is a terminal, the program runs in its foreground, and it is the
// device that written_fd writes to: there answers to questions come back where they can be
// read, and setting the terminal up does not stop the program.
bool standard_input_is_foreground_terminal_of(int written_fd);
void terminal_write(const char* bytes, std::size_t length);
void terminal_bell();

// While graphics mode is on, standard input, when it is a terminal, stays raw and without
// echo whatever shows the picture, so that keys typed meanwhile never echo and end the next
// wait; unread keys are dropped when it is let go.
void terminal_hold_input(bool held);

// Sorts bytes read from the terminal: keys are kept for the next wait (a few dozen at most),
// the terminal's answers go to answers, or are dropped when it is null (late ones); a sequence
// at a time across reads, so that no answer, however long or broken, is taken for keys. True
// when the Escape key was among them.
bool terminal_sort_input(std::string_view bytes, std::vector<std::string>* answers);
// Forgets keys kept and any answer begun: input let go, or a test's new start.
void reset_terminal_input();
// A sequence begun in the input that has had no byte for kSequenceStall_ms is dropped, so that
// the keys after it count; true when it was the Escape key.
bool terminal_input_stalled();

// While a picture decodes: reads the keys typed in the held input so far, keeps them for the
// next wait, and tells whether the Escape key was among them.
bool terminal_escape_pressed();
// The next key kept from the decoding, if there is one.
bool terminal_take_typed_ahead(uint8_t* key);

// Reads one keystroke from fd, in raw mode without echo when it is a terminal; false at end of
// input or on an error. A signal that interrupts the wait calls on_interrupt (may be null), and
// while a watch is set (terminal_watch_during_waits) it is called every interval_ms.
bool terminal_read_key(int fd, uint8_t* key, void (*on_interrupt)());
// Waits up to duration_ms for a keystroke on fd, as terminal_read_key reads one (from the held
// input the terminal's answers and reports are sorted out: only a key counts); true when a key
// came, which is taken, at end of input and on an error.
bool terminal_key_within(int fd, uint32_t duration_ms);

// Calls watch every interval_ms while a key is waited for (null: none); for what no signal or
// input tells, such as tmux showing another window over the pane when it reports no focus.
void terminal_watch_during_waits(void (*watch)(), int interval_ms);

// Raw mode without echo on fd for a wait that polls it, left as at a signal; false when fd is
// no terminal. Pending input stays readable.
bool terminal_raw_begin(int fd);
void terminal_raw_end();

// Text mode on the terminal: clearing and cursor placement.
void terminal_text_clear();
void terminal_text_cursor(int row, int column);
// Colours and the like back to the terminal's own, after coloured text.
void terminal_reset_attributes();

// Enters or leaves the alternate screen with the cursor hidden; leaving twice does nothing.
void terminal_enter_graphics_screen();
void terminal_leave_graphics_screen();

// Asks the terminal (tmux) to say when it shows the program's window again, which then asks
// for a redraw as a resize does, and when it hides it, which calls hidden (may be null);
// undone on every way out, as the alternate screen is.
void terminal_report_focus(bool reported, void (*hidden)());

// Undoes raw mode, focus reports, the alternate screen and the hidden cursor. Safe in a signal
// handler and safe to call more than once.
void terminal_restore();

// What a resize of the terminal, or a continue after a stop, calls (from the signal handler):
// whoever draws there has to draw again. Set before the handlers are installed.
void terminal_on_redraw_request(void (*request)());

// Every signal that ends the program restores the terminal first (a step of the fatal signals,
// whose handlers the caller installs); Ctrl-Z restores it while the program is stopped and a
// continue brings the program's state back; a closed standard output (SIGPIPE) is ignored.
void install_terminal_signal_handlers();
