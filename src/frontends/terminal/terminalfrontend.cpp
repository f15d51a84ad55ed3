#include "frontends/terminal/terminalfrontend.h"

#include <unistd.h>

#include "frontends/terminal/terminalpicture.h"
#include "host/settings.h"
#include "host/terminal.h"
#include "machine/modes.h"

namespace {

bool showing_picture = false;

void terminal_mode_set(uint8_t old_mode, uint8_t new_mode) {
  terminal_hold_input(new_mode == kGraphicsMode);
  if (new_mode == kGraphicsMode) {
    terminal_enter_graphics_screen();
    terminal_picture_begin(settings_environment, settings.terminal);
    showing_picture = true;
    terminal_picture_draw();
  } else {
    if (old_mode == kGraphicsMode) {
      showing_picture = false;
      // Ended before the screen is left, so that its closing sequences still go to the screen that
      // holds the picture.
      terminal_picture_end();
      terminal_leave_graphics_screen();
    }
    terminal_text_clear();
    terminal_text_cursor(0, 0);
  }
}

void terminal_progress() {
  if (showing_picture) terminal_picture_draw();
}

// At the end of the viewing the alternate screen is left at once: nothing drawn then would be
// seen, so only key waits and pauses draw.
void terminal_screen_complete(uint8_t moment) {
  if (showing_picture && moment != kViewingEndMoment) terminal_picture_draw_complete();
}

// At a key wait on the picture, a resize redraws it to the new size.
bool terminal_key_wait(uint8_t* key) {
  if (!showing_picture || !::isatty(STDIN_FILENO)) return false;
  if (!terminal_read_key(STDIN_FILENO, key, terminal_picture_draw_complete)) *key = 0;
  return true;
}

void clear_text(uint8_t) {
  terminal_text_clear();
}
void place_text_cursor(int16_t row, int16_t column) {
  terminal_text_cursor(row, column);
}

}  // namespace

const FrontEnd terminal_front_end{.name = "terminal",
                                  .video_mode_set = terminal_mode_set,
                                  .screen_cleared = clear_text,
                                  .cursor_placed = place_text_cursor,
                                  .key_wait = terminal_key_wait,
                                  .progress = terminal_progress,
                                  .screen_complete = terminal_screen_complete,
                                  .shut_down = terminal_restore};
