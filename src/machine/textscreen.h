// The 80 by 25 text screen model: characters, attributes and the cursor, kept in step by the
// screen services and by console output that reaches the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int16_t kTextRows = 25;
inline constexpr int16_t kTextColumns = 80;
inline constexpr uint8_t kTextAttribute = 0x07;  // light grey on black

struct TextCell {
  char character;
  uint8_t attribute;
};

extern std::array<std::array<TextCell, kTextColumns>, kTextRows> text_screen;
extern int16_t cursor_row;
extern int16_t cursor_column;
// Counts every clearing of the screen (by the service or a mode switch).
extern uint32_t screen_clearings;

// Blanks in the attribute over the whole screen; the cursor stays where it was.
void text_screen_fill(uint8_t attribute);
// The attribute of the mode, as its switch or the last fill left it.
uint8_t text_screen_attribute();
// A mode switch: blanks in the new mode's attribute, and the cursor at home.
void text_screen_start_mode(uint8_t attribute);
void text_screen_write(const char* text, std::size_t length);
// Where the cursor would stand after text written from (*row, *column), as text_screen_write
// moves it: line feeds, wrapping at the last column, scrolling at the last row.
void text_screen_advance(const char* text, std::size_t length, int16_t* row, int16_t* column);
std::string text_screen_row(int16_t row);  // the row's characters, trailing blanks removed

void reset_text_screen();
