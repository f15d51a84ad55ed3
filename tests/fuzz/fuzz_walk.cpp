// libFuzzer target: one whole viewing of the input, as the program does it: graphics mode,
// the open, the walk with descriptors, LZW, placement and the frame buffer, the close and text
// mode. Then the walk once more on each drawing path, which must agree at every moment that
// video memory can be seen. The first byte chooses the switches (bits 0 to 2), whether GIF89a
// is shown (bit 3; an endless animation then ends at a key that comes at a fixed time of the
// recording front end's clock) and a read that fails (bits 4 to 7: 0 none, n the read at byte
// 4,096 x (n - 1)); the rest is the file, served from memory. The paths are compared on the
// file as the same viewing reads it, the run path at the vector level that the input's length
// picks (of those the machine has), so that every level meets every kind of input; at that
// level the file's bytes are matched as a colour map too, against the one-by-one search.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "color/colormatch.h"
#include "gif/viewing.h"
#include "host/settings.h"
#include "host/vectorlevel.h"
#include "machine/videomemory.h"
#include "platform/files.h"
#include "support/hostilefiles.h"
#include "support/memoryfiles.h"
#include "support/pathcompare.h"
#include "support/program.h"
#include "support/recording.h"
#include "viewer/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  reset_program();
  const uint8_t vmode = data[0] & (kColorsOption | kHalfWidthOption | kHalfHeightOption);
  const unsigned failing_read = data[0] >> 4;
  const std::size_t fail_at =
      failing_read == 0 ? static_cast<std::size_t>(-1) : (failing_read - 1) * std::size_t{4096};
  VMode = vmode;
  if (data[0] & 0x08) settings.gif89a = Gif89aChoice::kShow;
  scheduled_key_ms = kAnimationKey_ms;
  add_memory_file("fuzz.gif", data + 1, size - 1, fail_at);
  std::strcpy(gif_name.data(), "fuzz.gif");
  DisplayThePictures();
  // Every way out closes the file and returns to text mode.
  if (open_file_count() != 0 || video_mode != kTextMode) std::abort();

  const std::vector<uint8_t> file(data + 1, data + size);
  const bool gif89a_shown = (data[0] & 0x08) != 0;
  const WalkTrace reference = trace_walk(file, vmode, false, fail_at, gif89a_shown);
  const VectorLevel chosen = vector_level;
  const VectorLevel picked = kVectorLevels[size % std::size(kVectorLevels)];
  if (vector_level_available(picked)) vector_level = picked;
  const WalkTrace runs = trace_walk(file, vmode, true, fail_at, gif89a_shown);
  // The file's bytes as a colour map, matched at the same level, against the search that
  // visits every candidate.
  std::array<ColorMapEntry, 256> colors{};
  const std::size_t color_count = std::min<std::size_t>(file.size() / 3, colors.size());
  if (color_count > 0) std::memcpy(colors.data(), file.data(), 3 * color_count);
  std::array<uint8_t, 256> entries{};
  nearest_entries(colors.data(), static_cast<int>(color_count), (vmode & kColorsOption) != 0,
                  entries.data());
  vector_level = chosen;
  for (std::size_t k = 0; k < color_count; ++k) {
    if (entries[k] != nearest_entry_one_by_one(colors[k], (vmode & kColorsOption) != 0)) {
      std::fprintf(stderr, "the colour searches differ on colour %zu\n", k);
      std::abort();
    }
  }
  const std::string difference = first_difference(reference, runs);
  if (!difference.empty()) {
    std::fprintf(stderr, "the drawing paths differ: %s\n", difference.c_str());
    std::abort();
  }
  return 0;
}
