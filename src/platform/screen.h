// The screen services of text and graphics modes: clearing and the cursor.
#pragma once

#include <cstdint>

// Fills the screen with blanks in the attribute of the mode; the cursor stays where it was.
void clear_screen();
// Moves the cursor, clamping each coordinate to the screen.
void place_cursor(int16_t row, int16_t column);
