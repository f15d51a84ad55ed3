// A picture read from standard input: it gets a descriptor of its own, and descriptor 0 gets
// the controlling terminal, so that the key waits never read the picture's bytes (or its end).
#pragma once

#include <sys/stat.h>

// When name means standard input ("-" when no file has that name, or a name for the very file
// that standard input is: /dev/stdin, /proc/self/fd/0, the file it was redirected from), takes it
// as the picture and puts the controlling terminal on descriptor 0, or, with none, an input that
// ends at once. Standard input that is a terminal stays where it is. Called once at start-up.
void take_picture_from_standard_input(const char* name);

// A new descriptor of that picture when name is its name, else -1.
int open_standard_input_picture(const char* name);

// Whether the picture is standard input.
bool picture_is_standard_input();

// The status of the picture that name means, for its device and inode: standard input's own
// when the picture comes from there, else the named file's, links followed. False when there
// is none.
bool picture_file_status(const char* name, struct stat* status);
