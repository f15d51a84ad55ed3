/*
 * Encodes a palette image as a sixel string by handing libsixel the pixel indexes, the display
 * colours as palette and a callback that collects the output. The library is loaded first, and
 * each of its two objects is released on every path that made it.
 */
#include "frontends/terminal/sixelimage.h"

#include <array>

#include "host/sixellibrary.h"

namespace {

// The output may come in several pieces, each of size bytes and not ended by a null, so they are
// appended in order.
int append_to_string(char* data, int size, void* sequence) {
  static_cast<std::string*>(sequence)->append(data, static_cast<std::size_t>(size));
  return 0;
}

}  // namespace

std::string sixel_image_sequence(const IndexedImage& image) {
  if (!load_sixel_library()) return {};
  std::string sequence;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel.output_new(&output, append_to_string, &sequence, nullptr))) return {};
  if (SIXEL_FAILED(sixel.dither_new(&dither, static_cast<int>(kDisplayColorCount), nullptr))) {
    sixel.output_unref(output);
    return {};
  }
  // The pixels are already palette indexes: libsixel takes them as they are, with the
  // display colours as the palette, and quantises nothing.
  std::array<unsigned char, kDisplayColorCount * 3> palette{};
  for (std::size_t i = 0; i < kDisplayColorCount; ++i) {
    const DisplayRgb rgb = display_rgb(static_cast<uint8_t>(i));
    palette[3 * i] = rgb.red;
    palette[3 * i + 1] = rgb.green;
    palette[3 * i + 2] = rgb.blue;
  }
  sixel.dither_set_palette(dither, palette.data());
  sixel.dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  sixel.output_set_palette_type(output, SIXEL_PALETTETYPE_RGB);
  sixel.output_set_encode_policy(output, SIXEL_ENCODEPOLICY_SIZE);
  const SIXELSTATUS status = sixel.encode(const_cast<unsigned char*>(image.colors.data()),
                                          image.width, image.height, 8, dither, output);
  sixel.dither_unref(dither);
  sixel.output_unref(output);
  // Pieces written before a failure may already be in the string, so it is dropped rather than
  // returned cut short.
  if (SIXEL_FAILED(status)) return {};
  return sequence;
}
