// The one viewing: the file name and the switches from the command line, the handle of the
// open file, and the problems met on the way.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr std::size_t kGifNameBytes = 128;  // a zero-terminated name of up to 127 bytes

extern std::array<char, kGifNameBytes> gif_name;
// The file name as given, however long: the file is opened by it and the problems name it;
// gif_name holds as much of it as the screen shows, its first 127 bytes.
extern std::string gif_path;
extern uint8_t VMode;
extern int16_t gif_file;

inline constexpr uint8_t kColorsOption = 1;      // "-c": 122 two-pixel mixtures
inline constexpr uint8_t kHalfWidthOption = 2;   // "-w"
inline constexpr uint8_t kHalfHeightOption = 4;  // "-h"

// Keeps "tavik: NAME: what" for standard error at the end of the program.
void report_viewing_problem(const std::string& what);
// Puts another text in the place of one that report_viewing_problem kept.
void replace_viewing_problem(const std::string& what, const std::string& replacement);

void reset_viewing();
