/*
 * Checks the text screen's cursor, scrolling and clearing, and what a mode switch does to text and
 * video memory. Each test starts from reset_program, because the screen and cursor are global.
 * Output moves the cursor, so later checks depend on what was printed before.
 */
#include "machine/textscreen.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/screen.h"
#include "platform/video.h"
#include "support/program.h"

namespace {

class TextScreen : public ::testing::Test {
 protected:
  void SetUp() override { reset_program(); }
};

TEST_F(TextScreen, CursorPlacementIsClampedToTheScreen) {
  // The screen has 25 rows and 80 columns, so the largest positions are 24 and 79.
  const struct {
    int16_t row, column, want_row, want_column;
  } cases[] = {{5, 1, 5, 1}, {-1, -7, 0, 0}, {25, 80, 24, 79}, {300, 2, 24, 2}, {3, 32767, 3, 79}};
  for (const auto& c : cases) {
    place_cursor(c.row, c.column);
    EXPECT_EQ(cursor_row, c.want_row);
    EXPECT_EQ(cursor_column, c.want_column);
  }
}

TEST_F(TextScreen, OutputWrapsAtColumn80AndScrollsAtTheBottom) {
  // "a" and "b" fill columns 78 and 79; "c" then wraps below row 24, which scrolls.
  place_cursor(24, 78);
  console_printf("abc");
  EXPECT_EQ(text_screen_row(23).substr(78), "ab") << "the first line scrolled up";
  EXPECT_EQ(text_screen_row(24), "c");
  EXPECT_EQ(cursor_row, 24);
  EXPECT_EQ(cursor_column, 1);
  console_printf("\nd");
  EXPECT_EQ(text_screen_row(24), "d") << "a line feed returns to column 0";
  EXPECT_EQ(text_screen_row(23), "c");
}

TEST_F(TextScreen, ClearingKeepsTheCursorAndUsesTheModesAttribute) {
  place_cursor(3, 4);
  console_printf("x");
  clear_screen();
  EXPECT_EQ(text_screen_row(3), "");
  EXPECT_EQ(cursor_row, 3);
  EXPECT_EQ(cursor_column, 5);
  EXPECT_EQ(text_screen[0][0].attribute, kTextAttribute);

  set_video_mode(kGraphicsMode);
  clear_screen();
  EXPECT_EQ(text_screen[24][79].attribute, 0);
  set_video_mode(kTextMode);
  // No clear_screen came in between, so the mode switch itself refilled the cells.
  EXPECT_EQ(text_screen[24][79].attribute, kTextAttribute);
}

TEST_F(TextScreen, ModeSwitchClearsVideoMemory) {
  set_video_mode(kGraphicsMode);
  video_memory[0x1234] = 0xFF;
  set_video_mode(kTextMode);
  EXPECT_EQ(video_memory[0x1234], 0);
}

}  // namespace
