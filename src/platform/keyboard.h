// The key wait: pending console output is flushed, then one keystroke is read without echo.
// And the pause of an animation, which a key ends.
#pragma once

#include <cstdint>

// Returns the key's value; 0 when input has ended, so that a script never hangs here.
uint8_t wait_key();

// True when a front end shows the screen to someone, so that an animation is worth playing.
bool screen_on_view();

// Milliseconds on the front end's clock, which an animation's waits move on.
int64_t animation_clock_ms();

// Flushes console output, shows the complete screen, then waits until due_ms on that clock
// for a key; true when one came (it is used up) or input ended, so that a script never waits
// on an animation. Keys are looked for even when due_ms has passed.
bool key_before(int64_t due_ms);
