/*
 * Turns the planes of video memory into one colour index a pixel, and those indexes into what a
 * front end can draw: RGB rows, widened rows, an image with the screen in a box, or a sharply
 * scaled 32-bit picture. Sharp scaling takes two steps: a plan, made once for an area's size, says
 * which screen pixels each device column and row mixes, and the drawing applies it to any screen's
 * colours. A copy of the raw memory, kept by the caller, tells whether the screen has changed.
 */
#include "frontends/presentation.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "machine/palette.h"

namespace {

constexpr uint8_t kBlack = 0;
ScreenColors current_colors{};

}  // namespace

DisplayRgb display_rgb(uint8_t color) {
  // The mask keeps the index within the sixteen colours: 0x1F reads colour 15.
  const Rgb& rgb = kDisplayColors[color & 0x0F];
  return {rgb.red, rgb.green, rgb.blue};
}

uint8_t screen_color_at(const VideoMemory& memory, int column, int row) {
  // Even and odd rows lie in separate banks: row 3, column 10 is byte 1 of the odd bank's second
  // row, and pixel 2 within that byte. Nothing checks the range, so both must be on the screen.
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

namespace {

// A plane's byte spread over eight bytes, one a pixel, first pixel (the high bit) first: a
// pixel's plane bit is 1 in its byte.
constexpr std::array<uint64_t, 256> spread_bits() {
  std::array<uint64_t, 256> spread{};
  for (std::size_t byte = 0; byte < spread.size(); ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      // The high bit goes to the lowest byte: 0x80 spreads to 1, and 0x01 to 1 shifted left by 56.
      if ((byte >> (7 - bit)) & 1) spread[byte] |= uint64_t{1} << (8 * bit);
    }
  }
  return spread;
}
constexpr std::array<uint64_t, 256> kSpreadBits = spread_bits();
// The lowest byte must come first in memory, or each group of eight pixels would come out
// mirrored.
static_assert(std::endian::native == std::endian::little, "eight pixels stored as one word");

// A byte of each plane at a time, eight pixels as one word: the colours as screen_color_at
// reads them one by one (the window reads the whole screen at every change).
void fill_screen_colors(const VideoMemory& memory, ScreenColors* colors) {
  for (int row = 0; row < kScreenRows; ++row) {
    const int offset = (row & 1) * kOddRowBank + (row >> 1) * kRowBytes;
    uint8_t* out = &(*colors)[static_cast<std::size_t>(row) * kScreenColumns];
    for (int byte = 0; byte < kRowBytes; ++byte, out += 8) {
      uint64_t eight = 0;
      for (std::size_t plane = 0; plane < kPlaneOffsets.size(); ++plane) {
        // A colour bit times a 0 or 1 byte stays inside its byte.
        eight |=
            kSpreadBits[memory[static_cast<std::size_t>(kPlaneOffsets[plane] + offset + byte)]] *
            kPlaneColorBits[plane];
      }
      std::memcpy(out, &eight, sizeof eight);
    }
  }
}

}  // namespace

ScreenColors screen_colors_of(const VideoMemory& memory) {
  ScreenColors colors;
  fill_screen_colors(memory, &colors);
  return colors;
}

// Refills the one shared buffer, so a reference from an earlier call shows the new screen too;
// copy it to keep the old one.
const ScreenColors& screen_colors() {
  fill_screen_colors(video_memory, &current_colors);
  return current_colors;
}

void screen_rgb_row(const ScreenColors& colors, int row, uint8_t* rgb) {
  const uint8_t* line = &colors[static_cast<std::size_t>(row) * kScreenColumns];
  for (int column = 0; column < kScreenColumns; ++column) {
    // No mask here: the colours must be below 16, as the plane bits make them. The row takes three
    // bytes a column in rgb.
    const Rgb& color = kDisplayColors[line[column]];
    rgb[3 * column] = color.red;
    rgb[3 * column + 1] = color.green;
    rgb[3 * column + 2] = color.blue;
  }
}

// Fills kScreenColumns * block_width entries of indexes: with blocks of 3, column 2 takes entries
// 6 to 8.
void screen_row_in_blocks(const ScreenColors& colors, int row, int block_width, uint8_t* indexes) {
  const uint8_t* line = &colors[static_cast<std::size_t>(row) * kScreenColumns];
  for (int column = 0; column < kScreenColumns; ++column) {
    std::fill_n(indexes + static_cast<std::ptrdiff_t>(column) * block_width, block_width,
                line[column]);
  }
}

// The image is at least one pixel each way, but the box is not clipped to it: the caller must pass
// one that lies inside.
IndexedImage screen_image_in_box(const ScreenColors& colors, int width_px, int height_px,
                                 const PictureBox& box) {
  IndexedImage image;
  image.width = std::max(width_px, 1);
  image.height = std::max(height_px, 1);
  image.colors.assign(static_cast<std::size_t>(image.width) * image.height, kBlack);
  std::vector<int> source_column(static_cast<std::size_t>(box.width));
  for (int x = 0; x < box.width; ++x) {
    // Worked out once for all rows; in a box 1280 wide, x = 3 takes column 3 * 640 / 1280 = 1.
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

namespace {

// One direction of the plan: screen_count pixels across area_px device pixels, through the
// whole multiple at least as large.
std::vector<SharpStep> sharp_steps(int screen_count, int area_px) {
  // Rounded up, so that the multiple is not below the area and twice, further down, cannot go
  // negative: 640 columns over 1000 pixels give factor 2 and multiple 1280.
  const int factor = std::max(1, (area_px + screen_count - 1) / screen_count);
  const int64_t multiple = int64_t{screen_count} * factor;
  std::vector<SharpStep> steps(static_cast<std::size_t>(area_px));
  for (int i = 0; i < area_px; ++i) {
    // The device pixel's centre on the multiple, less half a pixel: (2i + 1) M / 2A - 1/2.
    const int64_t twice = (2 * int64_t{i} + 1) * multiple - area_px;
    // With those numbers, pixel 1 has twice = 3 * 1280 - 1000 = 2840, so at = 1 and fraction =
    // 840: it lies between multiple pixels 1 and 2, which belong to columns 0 and 1, and column 1
    // weighs 108 of 256.
    const int64_t at = twice / (2 * area_px);
    const int64_t fraction = twice % (2 * area_px);
    // The last pixel has no neighbour beyond it and pairs with itself.
    const int64_t next = std::min(at + 1, multiple - 1);
    const auto first = static_cast<uint16_t>(at / factor);
    const auto second = static_cast<uint16_t>(next / factor);
    const auto weight = static_cast<uint16_t>((fraction * 256 + area_px) / (2 * area_px));
    // Both neighbours inside one screen pixel need no blending. A weight other than 0 therefore
    // means that first + 1 exists, which the drawing relies on.
    steps[static_cast<std::size_t>(i)] = {first, second == first ? uint16_t{0} : weight};
  }
  return steps;
}

uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  // Red and blue share one multiplication: a channel reaches at most 255 * 256 + 128, which stays
  // below 65536 and so does not carry into the other. The 0x80 in each rounds to nearest, and a
  // weight of 256 gives b exactly.
  const uint32_t red_blue =
      (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t green = (((a & 0xFF00u) * keep + (b & 0xFF00u) * weight + 0x8000u) >> 8) & 0xFF00u;
  return red_blue | green;
}

// One screen row scaled across.
void sharp_row(const ScreenColors& colors, int row, const std::array<uint32_t, 16>& xrgb,
               const SharpScale& scale, uint32_t* out) {
  const uint8_t* line = &colors[static_cast<std::size_t>(row) * kScreenColumns];
  if (scale.column_factor > 0) {  // plain blocks, as the steps say there
    const auto factor = static_cast<std::size_t>(scale.column_factor);
    for (std::size_t column = 0; column < kScreenColumns; ++column) {
      std::fill_n(out + column * factor, factor, xrgb[line[column]]);
    }
    return;
  }
  for (std::size_t x = 0; x < scale.columns.size(); ++x) {
    const SharpStep step = scale.columns[x];
    const uint32_t first = xrgb[line[step.first]];
    out[x] =
        step.next_weight == 0 ? first : blend(first, xrgb[line[step.first + 1]], step.next_weight);
  }
}

}  // namespace

SharpScale plan_sharp_scale(int width_px, int height_px) {
  SharpScale scale;
  scale.width = std::max(width_px, 1);
  scale.height = std::max(height_px, 1);
  scale.columns = sharp_steps(kScreenColumns, scale.width);
  scale.rows = sharp_steps(kScreenRows, scale.height);
  // Stays 0 unless the width divides evenly: 1280 gives 2, 1000 gives 0 and takes the steps one by
  // one.
  if (scale.width % kScreenColumns == 0) scale.column_factor = scale.width / kScreenColumns;
  return scale;
}

// The caller's pixels must have room for scale.height rows, with pitch_words no less than
// scale.width.
void screen_xrgb_sharp(const ScreenColors& colors, const SharpScale& scale, uint32_t* pixels,
                       std::size_t pitch_words) {
  std::array<uint32_t, 16> xrgb{};
  for (std::size_t color = 0; color < xrgb.size(); ++color) {
    const Rgb& rgb = kDisplayColors[color];
    xrgb[color] = uint32_t{rgb.red} << 16 | uint32_t{rgb.green} << 8 | rgb.blue;
  }
  const auto width = static_cast<std::size_t>(scale.width);
  // The two screen rows that the device row lies between, scaled across once each.
  std::vector<uint32_t> upper(width), lower(width);
  // -1 marks a buffer that holds no row yet.
  int upper_row = -1, lower_row = -1;
  for (std::size_t y = 0; y < scale.rows.size(); ++y) {
    const SharpStep step = scale.rows[y];
    if (step.first != upper_row) {
      // Moving down one screen row, the old lower row becomes the upper one without being scaled
      // again. What lands in lower is a row already passed, so it is marked empty.
      if (step.first == lower_row) {
        std::swap(upper, lower);
        lower_row = -1;
      } else {
        sharp_row(colors, step.first, xrgb, scale, upper.data());
      }
      upper_row = step.first;
    }
    uint32_t* out = pixels + y * pitch_words;
    if (step.next_weight == 0) {
      std::copy(upper.begin(), upper.end(), out);
      continue;
    }
    if (lower_row != step.first + 1) {
      sharp_row(colors, step.first + 1, xrgb, scale, lower.data());
      lower_row = step.first + 1;
    }
    // Where a column takes one screen pixel, its two rows' colours blended at this row's
    // weight come from a table of the 256 pairs, as blending them there would give.
    std::array<uint32_t, 256> pairs;
    // Built anew for each blended device row, since the weight changes from row to row.
    for (std::size_t pair = 0; pair < pairs.size(); ++pair) {
      pairs[pair] = blend(xrgb[pair >> 4], xrgb[pair & 15], step.next_weight);
    }
    const uint8_t* above = &colors[static_cast<std::size_t>(step.first) * kScreenColumns];
    const uint8_t* below = above + kScreenColumns;
    for (std::size_t x = 0; x < width; ++x) {
      const SharpStep column = scale.columns[x];
      // A blended column was already mixed across in upper and lower, so mixing those two down
      // completes the blend in both directions.
      out[x] = column.next_weight == 0
                   ? pairs[static_cast<std::size_t>(above[column.first] << 4 | below[column.first])]
                   : blend(upper[x], lower[x], step.next_weight);
    }
  }
}

void remember_shown_screen(ShownScreen* shown) {
  shown->bytes = video_memory;
  shown->valid = true;
}

bool screen_changed_since(const ShownScreen& shown) {
  // Before anything has been remembered, the screen counts as changed, so the first showing is not
  // skipped.
  return !shown.valid || shown.bytes != video_memory;
}

// A view, not a copy: later writes to video memory show through it.
std::span<const uint8_t> video_memory_bytes() {
  return video_memory;
}
