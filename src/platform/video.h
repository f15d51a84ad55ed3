// The mode switch of the display adapter.
#pragma once

#include <cstdint>

#include "machine/videomemory.h"

// Switches the display mode: the screen is cleared and the cursor goes home.
void set_video_mode(uint8_t mode);

// Called when graphics mode ends, before the switch clears the screen, so that the picture
// can be saved as it stood (null: nothing).
void on_leaving_graphics(void (*hook)());
