// Console output: formatted text to standard output, at the cursor of the text screen when
// standard output is the screen.
#pragma once

#include <cstdint>

// Each print is flushed before it returns, so that it starts at the cursor placed before it.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when standard output is the screen, so that printed text moves the cursor.
extern bool console_on_screen;
// False only under the recording front end, which keeps test output clean.
extern bool console_to_stdout;
// True when standard output is a file, a pipe or a terminal that takes no cursor movements:
// texts that the screen puts on separate rows get a line feed between them there.
extern bool console_plain_stream;

// Ends a plain stream with a line feed when its last text had none.
void console_finish_stream();
