#include "frontends/terminal/indexedpng.h"

#include <array>
#include <cstring>

#include "host/pnglibrary.h"

namespace {

void append_to_string(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(libpng.get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// Passed explicitly because libpng, given a null flush function, falls back to one that treats the
// string as a FILE.
void no_flush(png_structp) {}

// Nothing of libpng's own reaches the terminal, where it would land in the picture: a failure
// leaves this picture undrawn, a warning changes nothing of it.
void encoding_failed(png_structp png, png_const_charp) {
  libpng.longjmp(png, 1);
}
void warning_dropped(png_structp, png_const_charp) {}

}  // namespace

std::string indexed_png(const IndexedImage& image) {
  std::string bytes;
  if (!load_png_library()) return bytes;
  png_structp png =
      libpng.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, encoding_failed, warning_dropped);
  png_infop info = png ? libpng.create_info_struct(png) : nullptr;
  if (info == nullptr) {
    libpng.destroy_write_struct(&png, nullptr);
    return bytes;
  }
  // Two pixels a byte, the first in the high half.
  std::vector<png_byte> row((static_cast<std::size_t>(image.width) + 1) / 2);
  if (setjmp(png_jump_buffer(png))) {
    libpng.destroy_write_struct(&png, &info);
    return {};
  }
  libpng.set_write_fn(png, &bytes, append_to_string, no_flush);
  libpng.set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                  static_cast<png_uint_32>(image.height), 4, PNG_COLOR_TYPE_PALETTE,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, kDisplayColorCount> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const DisplayRgb rgb = display_rgb(static_cast<uint8_t>(i));
    palette[i] = {rgb.red, rgb.green, rgb.blue};
  }
  libpng.set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // Palette images compress best unfiltered, and at the highest level: over SSH the bytes
  // count, and the redraw pace keeps the time in check.
  libpng.set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  libpng.set_compression_level(png, 9);
  libpng.write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* colors = &image.colors[static_cast<std::size_t>(y) * image.width];
    std::memset(row.data(), 0, row.size());
    for (int x = 0; x < image.width; ++x) {
      row[static_cast<std::size_t>(x) / 2] |=
          static_cast<png_byte>((colors[x] & 0x0f) << ((x & 1) ? 0 : 4));
    }
    libpng.write_row(png, row.data());
  }
  libpng.write_end(png, nullptr);
  libpng.destroy_write_struct(&png, &info);
  return bytes;
}
