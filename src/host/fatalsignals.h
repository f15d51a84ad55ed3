// Signals that end the program: what has to be put back first (the terminal, a temporary
// file), then the end that the signal itself gives.
#pragma once

// Adds a step that runs, in the order added, when a signal whose default action ends the
// process arrives. A step must be safe in a signal handler; adding one twice keeps one.
void on_fatal_signal(void (*step)());

// Catches every signal whose default action ends the process and that is in its default state
// now. One ignored at start stays ignored (nohup, a shell's background jobs), and one that a
// runtime beneath the program already handles (a sanitizer's) stays its own. The handler
// runs the steps and ends the process as the signal would have. SIGPIPE is not among them:
// the terminal ignores it.
void install_fatal_signal_handlers();

// Holds those signals back on the calling thread while a few steps must happen together (a
// file named and its name noted for the steps); on release the held ones arrive.
void hold_fatal_signals();
void release_fatal_signals();
