#include "frontends/presentation.h"

#include <algorithm>

#include "machine/palette.h"

namespace {

constexpr uint8_t kBlack = 0;
ScreenColors current_colors{};

}  // namespace

DisplayRgb display_rgb(uint8_t color) {
  const Rgb& rgb = kDisplayColors[color & 0x0F];
  return {rgb.red, rgb.green, rgb.blue};
}

uint8_t screen_color_at(const VideoMemory& memory, int column, int row) {
  const int offset = (row & 1) * kOddRowBank + (row >> 1) * kRowBytes + (column >> 3);
  const uint8_t mask = kPixelMasks[static_cast<std::size_t>(column & 7)];
  uint8_t color = 0;
  for (std::size_t plane = 0; plane < kPlaneOffsets.size(); ++plane) {
    if (memory[static_cast<std::size_t>(kPlaneOffsets[plane] + offset)] & mask) {
      color |= kPlaneColorBits[plane];
    }
  }
  return color;
}

ScreenColors screen_colors_of(const VideoMemory& memory) {
  ScreenColors colors;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      colors[static_cast<std::size_t>(row) * kScreenColumns + column] =
          screen_color_at(memory, column, row);
    }
  }
  return colors;
}

const ScreenColors& screen_colors() {
  current_colors = screen_colors_of(video_memory);
  return current_colors;
}

void screen_rgb_row(const ScreenColors& colors, int row, uint8_t* rgb) {
  const uint8_t* line = &colors[static_cast<std::size_t>(row) * kScreenColumns];
  for (int column = 0; column < kScreenColumns; ++column) {
    const Rgb& color = kDisplayColors[line[column]];
    rgb[3 * column] = color.red;
    rgb[3 * column + 1] = color.green;
    rgb[3 * column + 2] = color.blue;
  }
}

void screen_row_in_blocks(const ScreenColors& colors, int row, int block_width, uint8_t* indexes) {
  const uint8_t* line = &colors[static_cast<std::size_t>(row) * kScreenColumns];
  for (int column = 0; column < kScreenColumns; ++column) {
    std::fill_n(indexes + static_cast<std::ptrdiff_t>(column) * block_width, block_width,
                line[column]);
  }
}

IndexedImage screen_image_in_box(const ScreenColors& colors, int width_px, int height_px,
                                 const PictureBox& box) {
  IndexedImage image;
  image.width = std::max(width_px, 1);
  image.height = std::max(height_px, 1);
  image.colors.assign(static_cast<std::size_t>(image.width) * image.height, kBlack);
  std::vector<int> source_column(static_cast<std::size_t>(box.width));
  for (int x = 0; x < box.width; ++x) {
    source_column[static_cast<std::size_t>(x)] =
        static_cast<int>(int64_t{x} * kScreenColumns / box.width);
  }
  for (int y = 0; y < box.height; ++y) {
    const int source_row = static_cast<int>(int64_t{y} * kScreenRows / box.height);
    const uint8_t* source = &colors[static_cast<std::size_t>(source_row) * kScreenColumns];
    uint8_t* out = &image.colors[static_cast<std::size_t>(box.top + y) * image.width + box.left];
    for (int x = 0; x < box.width; ++x) out[x] = source[source_column[static_cast<std::size_t>(x)]];
  }
  return image;
}

void remember_shown_screen(ShownScreen* shown) {
  shown->bytes = video_memory;
  shown->valid = true;
}

bool screen_changed_since(const ShownScreen& shown) {
  return !shown.valid || shown.bytes != video_memory;
}

std::span<const uint8_t> video_memory_bytes() {
  return video_memory;
}
