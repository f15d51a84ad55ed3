// The graphics screen read back out of the four planes of video memory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 200;

// The display colour (0..15) of one screen pixel.
uint8_t screen_color_at(const std::array<uint8_t, 65536>& memory, int column, int row);
// The whole screen as 640 by 200 RGB triples, row by row.
std::vector<uint8_t> screen_rgb(const std::array<uint8_t, 65536>& memory);
