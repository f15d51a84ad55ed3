// The red, green and blue values of the 16 display colours, in colour number order
// (bit 0 blue, bit 1 green, bit 2 red, bit 3 intensity; brown has half green).
#pragma once

#include <array>
#include <cstdint>

struct Rgb {
  uint8_t red, green, blue;
};

inline constexpr std::array<Rgb, 16> kDisplayColors{{
    {0, 0, 0},        // 0 black
    {0, 0, 170},      // 1 blue
    {0, 170, 0},      // 2 green
    {0, 170, 170},    // 3 cyan
    {170, 0, 0},      // 4 red
    {170, 0, 170},    // 5 magenta
    {170, 85, 0},     // 6 brown
    {170, 170, 170},  // 7 light grey
    {85, 85, 85},     // 8 dark grey
    {85, 85, 255},    // 9 light blue
    {85, 255, 85},    // 10 light green
    {85, 255, 255},   // 11 light cyan
    {255, 85, 85},    // 12 light red
    {255, 85, 255},   // 13 light magenta
    {255, 255, 85},   // 14 yellow
    {255, 255, 255},  // 15 white
}};
