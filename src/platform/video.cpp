#include "platform/video.h"

#include "platform/frontend.h"
#include "platform/snapshot.h"
#include "platform/textscreen.h"

std::array<uint8_t, kVideoMemoryBytes> video_memory{};
uint8_t video_mode = kTextMode;

bool is_text_mode(uint8_t mode) { return mode <= 3 || mode == 7; }

void set_video_mode(uint8_t mode) {
  const uint8_t old_mode = video_mode;
  // The picture is saved as it stood, before the switch clears it.
  if (old_mode == kGraphicsMode && mode != kGraphicsMode) write_snapshot_if_asked();
  video_memory.fill(0);
  video_mode = mode;
  text_screen_fill(is_text_mode(mode) ? kTextAttribute : 0);
  cursor_row = 0;
  cursor_column = 0;
  front_end->video_mode_set(old_mode, mode);
}

void reset_video() {
  video_memory.fill(0);
  video_mode = kTextMode;
}
