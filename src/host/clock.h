// The monotonic clock that an animation's delays are measured on.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start; never goes back.
int64_t monotonic_ms();
