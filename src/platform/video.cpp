#include "platform/video.h"

#include "frontends/frontend.h"
#include "machine/textscreen.h"

namespace {
void (*leaving_graphics)() = nullptr;
}  // namespace

void on_leaving_graphics(void (*hook)()) {
  leaving_graphics = hook;
}

void set_video_mode(uint8_t mode) {
  const uint8_t old_mode = video_mode;
  // The picture is seen and saved as it stood, before the switch clears it.
  if (old_mode == kGraphicsMode && mode != kGraphicsMode) {
    front_end->screen_complete(kViewingEndMoment);
    if (leaving_graphics != nullptr) leaving_graphics();
  }
  video_memory.fill(0);
  video_mode = mode;
  text_screen_start_mode(is_text_mode(mode) ? kTextAttribute : 0);
  front_end->video_mode_set(old_mode, mode);
}
