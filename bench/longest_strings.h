// The costliest input per byte: a two-colour GIF87a whose codes name the longest strings the
// table can hold, over and over, in an image of 65,535 rows.
#pragma once

#include <cstdint>
#include <vector>

// The file: entries 6 to 4,095, each one longer than the last, then the 4,091-character
// string of entry 4,095 `repeats` times; the image is `width` columns wide.
std::vector<uint8_t> longest_strings_gif(uint16_t width, int repeats);
