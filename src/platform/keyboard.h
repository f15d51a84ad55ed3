// The key wait: pending console output is flushed, then one keystroke is read without echo.
#pragma once

#include <cstdint>

// Returns the key's value; 0 when input has ended, so that a script never hangs here.
uint8_t wait_key();
