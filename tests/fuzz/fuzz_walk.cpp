// libFuzzer target: one whole viewing of the input, as the program does it: graphics mode,
// the open, the walk with descriptors, LZW, placement and the frame buffer, the close and text
// mode. The first byte chooses the switches (bits 0 to 2) and whether GIF89a is shown (bit 3);
// the rest is the file, served from memory. An endless animation ends at a key that comes at
// a fixed time of the recording front end's clock.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/recording.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "support/hostilefiles.h"
#include "support/program.h"
#include "viewer/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  reset_program();
  VMode = data[0] & (kColorsOption | kHalfWidthOption | kHalfHeightOption);
  if (data[0] & 0x08) settings.gif89a = Gif89aChoice::kShow;
  scheduled_key_ms = kAnimationKey_ms;
  add_memory_file("fuzz.gif", data + 1, size - 1);
  std::strcpy(gif_name.data(), "fuzz.gif");
  DisplayThePictures();
  // Every way out closes the file and returns to text mode.
  if (open_file_count() != 0 || video_mode != kTextMode) std::abort();
  return 0;
}
