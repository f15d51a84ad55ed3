// Descriptors 0, 1 and 2 always open, so that no descriptor the program opens takes the place
// of a closed standard input, output or error (and a key wait never waits on a pipe of its
// own, nor a message lands in a snapshot).
#pragma once

// Opens /dev/null on each of the three that is closed. Called first, before anything opens a
// descriptor.
void open_missing_standard_descriptors();
