#include "platform/screen.h"

#include <algorithm>

#include "frontends/frontend.h"
#include "machine/textscreen.h"

// In the attribute of the mode, as its switch left it.
void clear_screen() {
  const uint8_t attribute = text_screen_attribute();
  text_screen_fill(attribute);
  front_end->screen_cleared(attribute);
}

void place_cursor(int16_t row, int16_t column) {
  cursor_row = std::clamp<int16_t>(row, 0, kTextRows - 1);
  cursor_column = std::clamp<int16_t>(column, 0, kTextColumns - 1);
  front_end->cursor_placed(cursor_row, cursor_column);
}
