/*
 * Fits the emulated screen into a given number of device pixels without blending colours.
 * picture_box finds the centred area, and sharp_screen_image decodes video memory once, then fills
 * that area by looking up a source row and column for each device pixel.
 */
#include "platform/sharpscale.h"

#include <algorithm>

#include "platform/screenimage.h"

namespace {

constexpr uint8_t kBlack = 0;

}  // namespace

PictureBox picture_box(int width_px, int height_px) {
  width_px = std::max(width_px, 1);
  height_px = std::max(height_px, 1);
  int width, height;
  // A narrow area is limited by its width, a wide one by its height: 800 by 480 gives 640 by 480
  // with 80 pixels free on the left. The added 2 and 1 round to the nearest pixel, and 64-bit
  // products keep large sizes from overflowing.
  if (int64_t{width_px} * 3 <= int64_t{height_px} * 4) {
    width = width_px;
    height = static_cast<int>((int64_t{width_px} * 3 + 2) / 4);
  } else {
    height = height_px;
    width = static_cast<int>((int64_t{height_px} * 4 + 1) / 3);
  }
  width = std::clamp(width, 1, width_px);
  height = std::clamp(height, 1, height_px);
  return {(width_px - width) / 2, (height_px - height) / 2, width, height};
}

IndexedImage sharp_screen_image(const std::array<uint8_t, 65536>& memory, int width_px,
                                int height_px) {
  const PictureBox box = picture_box(width_px, height_px);
  IndexedImage image;
  image.width = std::max(width_px, 1);
  image.height = std::max(height_px, 1);
  // Black everywhere first, as the loops below write only inside the box.
  image.colors.assign(static_cast<std::size_t>(image.width) * image.height, kBlack);

  std::vector<uint8_t> screen(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  for (int row = 0; row < kScreenHeight; ++row) {
    for (int column = 0; column < kScreenWidth; ++column) {
      screen[static_cast<std::size_t>(row) * kScreenWidth + column] =
          screen_color_at(memory, column, row);
    }
  }
  std::vector<int> source_column(static_cast<std::size_t>(box.width));
  // Worked out once for all rows. In a box 960 wide, x = 0, 1, 2, 3 take columns 0, 0, 1, 2; in
  // one narrower than 640 some columns are skipped.
  for (int x = 0; x < box.width; ++x) {
    source_column[static_cast<std::size_t>(x)] =
        static_cast<int>(int64_t{x} * kScreenWidth / box.width);
  }
  for (int y = 0; y < box.height; ++y) {
    const int source_row = static_cast<int>(int64_t{y} * kScreenHeight / box.height);
    const uint8_t* source = &screen[static_cast<std::size_t>(source_row) * kScreenWidth];
    uint8_t* out = &image.colors[static_cast<std::size_t>(box.top + y) * image.width + box.left];
    for (int x = 0; x < box.width; ++x) out[x] = source[source_column[static_cast<std::size_t>(x)]];
  }
  return image;
}
