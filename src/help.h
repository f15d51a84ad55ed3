// The answers to "tavik --help" and "tavik --version", given without touching the screen.
#pragma once

#include <string>

// True, with the answer printed on standard output, when the command line asks for help or
// the version and names no file of that name.
bool answer_help_or_version(int argc, const char* const* argv);

// The text of --help, its settings from the settings table.
std::string help_text();
