/*
 * Holds the adapter's state, which starts and resets as zeroed memory in text mode.
 */
#include "machine/videomemory.h"

VideoMemory video_memory{};
uint8_t video_mode = kTextMode;

void reset_video() {
  video_memory.fill(0);
  video_mode = kTextMode;
}
