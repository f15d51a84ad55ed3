/*
 * Writing puts characters at a shared cursor, and a line feed or a full row moves it down,
 * scrolling at the bottom. Each fill sets the attribute that scrolled-in rows take later. Moving
 * the cursor home is left to the callers of the fill.
 */
#include "machine/textscreen.h"

#include <algorithm>

std::array<std::array<TextCell, kTextColumns>, kTextRows> text_screen = [] {
  std::array<std::array<TextCell, kTextColumns>, kTextRows> blank{};
  for (auto& row : blank) row.fill(TextCell{' ', kTextAttribute});
  return blank;
}();
int16_t cursor_row = 0;
int16_t cursor_column = 0;
uint32_t screen_clearings = 0;

namespace {

uint8_t fill_attribute = kTextAttribute;

void scroll_up() {
  // The ranges overlap, but copying forwards reads each row before it is overwritten.
  std::copy(text_screen.begin() + 1, text_screen.end(), text_screen.begin());
  text_screen.back().fill(TextCell{' ', fill_attribute});
}

void line_feed() {
  if (cursor_row == kTextRows - 1) {
    scroll_up();
  } else {
    ++cursor_row;
  }
}

}  // namespace

void text_screen_fill(uint8_t attribute) {
  fill_attribute = attribute;
  ++screen_clearings;
  for (auto& row : text_screen) row.fill(TextCell{' ', attribute});
}

uint8_t text_screen_attribute() {
  return fill_attribute;
}

void text_screen_write(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '\n') {  // a line feed is written as carriage return plus line feed
      cursor_column = 0;
      line_feed();
    } else if (c == '\r') {
      cursor_column = 0;
    } else {
      // Characters keep the attribute that the clearing left.
      text_screen[cursor_row][cursor_column].character = c;
      // Wraps at once: a character in column 79 leaves the cursor at column 0, one row down.
      if (++cursor_column == kTextColumns) {
        cursor_column = 0;
        line_feed();
      }
    }
  }
}

void text_screen_advance(const char* text, std::size_t length, int16_t* row, int16_t* column) {
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    // The increment runs only for characters other than return and line feed; 79 becomes 80 and
    // wraps.
    if (c == '\r' || c == '\n' || ++*column == kTextColumns) {
      if (c != '\r' && *row < kTextRows - 1) ++*row;
      *column = 0;
    }
  }
}

void text_screen_start_mode(uint8_t attribute) {
  text_screen_fill(attribute);
  cursor_row = 0;
  cursor_column = 0;
}

// For a blank row the search gives npos, and npos + 1 is 0, so everything is erased.
std::string text_screen_row(int16_t row) {
  std::string text;
  for (const TextCell& cell : text_screen[row]) text.push_back(cell.character);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void reset_text_screen() {
  text_screen_fill(kTextAttribute);
  cursor_row = 0;
  cursor_column = 0;
  // Zeroed last, because the fill above counts as a clearing.
  screen_clearings = 0;
}
