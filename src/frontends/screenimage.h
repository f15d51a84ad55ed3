// The graphics screen read back out of the four planes of video memory.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/videomemory.h"

// The display colour (0..15) of one screen pixel.
uint8_t screen_color_at(const VideoMemory& memory, int column, int row);
// The whole screen as 640 by 200 RGB triples, row by row.
std::vector<uint8_t> screen_rgb(const VideoMemory& memory);
