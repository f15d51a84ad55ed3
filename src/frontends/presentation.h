// The screen as the front ends present it. This module alone reads video memory and the display
// colours: the window, the snapshots and the terminal's images and symbols all take their
// pixels from it, so that a new palette or picture format is a change here and in its writer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/videomemory.h"

inline constexpr std::size_t kScreenPixels = std::size_t{kScreenColumns} * kScreenRows;
inline constexpr std::size_t kDisplayColorCount = 16;

// One display colour (0..15) per screen pixel, row by row from the top left.
using ScreenColors = std::array<uint8_t, kScreenPixels>;

struct DisplayRgb {
  uint8_t red, green, blue;
};

// The red, green and blue values that a display colour (0..15) shows.
DisplayRgb display_rgb(uint8_t color);

// The display colour of one screen pixel of a planar memory.
uint8_t screen_color_at(const VideoMemory& memory, int column, int row);
// Every pixel's display colour: of the screen now, or of a memory given (for tests). The
// screen's lives in this module and is read anew at each call.
const ScreenColors& screen_colors();
ScreenColors screen_colors_of(const VideoMemory& memory);

// One screen row of colours as RGB triples (640 of them).
void screen_rgb_row(const ScreenColors& colors, int row, uint8_t* rgb);
// One screen row enlarged across: every pixel block_width colour indexes wide.
void screen_row_in_blocks(const ScreenColors& colors, int row, int block_width, uint8_t* indexes);

// A place in device pixels.
struct PictureBox {
  int left, top, width, height;
};

// One display colour (0..15) per device pixel, row by row.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> colors;
};

// An image of width_px by height_px with the screen drawn into box by nearest neighbour: every
// screen pixel a block of whole device pixels once the box is at least 640 by 200. The rest is
// black.
IndexedImage screen_image_in_box(const ScreenColors& colors, int width_px, int height_px,
                                 const PictureBox& box);

// Sharp scaling into an area of device pixels: nearest neighbour to the next whole multiple of
// 640 by 200 at least as large in each direction, then linear down to the area. Every device
// pixel whose centre lies inside one emulated pixel shows its colour exactly; only where two
// emulated pixels meet are they blended. One step of the plan: the screen column (or row) and
// the next one's weight out of 256.
struct SharpStep {
  uint16_t first;
  uint16_t next_weight;  // 0: the first alone
};
struct SharpScale {
  int width = 0, height = 0;
  std::vector<SharpStep> columns, rows;
  int column_factor = 0;  // a whole multiple of 640 across: each column that many pixels wide
};
SharpScale plan_sharp_scale(int width_px, int height_px);

// The screen scaled by the plan as 0x00RRGGBB words, row after row pitch_words apart.
void screen_xrgb_sharp(const ScreenColors& colors, const SharpScale& scale, uint32_t* pixels,
                       std::size_t pitch_words);

// What was last shown, to tell whether the screen has changed since.
struct ShownScreen {
  VideoMemory bytes{};
  bool valid = false;
};
void remember_shown_screen(ShownScreen* shown);
bool screen_changed_since(const ShownScreen& shown);

// Video memory as it is, byte for byte in its planar layout, for the raw snapshot.
std::span<const uint8_t> video_memory_bytes();
