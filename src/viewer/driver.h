// The program driver: the command line, the banners and the viewing of one file.
#pragma once

#include <cstdint>

// The program's own main: banners, switches, the test open and the viewing. Its result is
// not used; the process always ends with status 0.
int16_t tavik_main(int16_t argc, const char* const* argv);

void DisplayThePictures();
