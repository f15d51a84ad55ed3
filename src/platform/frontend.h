// What shows the emulated machine to the user. The services call these hooks after they have
// updated the model; a front end never changes what the program sees.
#pragma once

#include <cstddef>
#include <cstdint>

struct FrontEnd {
  const char* name;
  void (*video_mode_set)(uint8_t old_mode, uint8_t new_mode);
  void (*screen_cleared)(uint8_t attribute);
  void (*cursor_placed)(int16_t row, int16_t column);
  void (*console_written)(const char* text, std::size_t length);
  // Waits for a key itself and returns true, or returns false to leave the wait to the
  // keyboard service.
  bool (*key_wait)(uint8_t* key);
  void (*beeped)(uint16_t divisor);
  // Called now and then while a picture is drawn, and before every key wait.
  void (*refresh)();
  // Gives back everything it took from the terminal or the desktop; may run more than once.
  void (*shut_down)();
  // Waits up to duration_ms for a key while an animation plays, the complete screen on view;
  // true when a key came. Null leaves the wait to the keyboard service (standard input).
  bool (*key_pause)(uint32_t duration_ms) = nullptr;
  // The clock that an animation's delays are measured on, in milliseconds; null: the monotonic
  // clock.
  int64_t (*clock_ms)() = nullptr;
};

extern const FrontEnd none_front_end;  // shows nothing anywhere
extern const FrontEnd* front_end;

// Set when the user ends the viewing while a picture decodes (the window closed, Escape): the
// file then reads as ended, so that the walk stops and text mode follows at once.
extern bool viewing_stop_requested;

// Lets the front end refresh the view at a modest rate, and looks for Escape typed in the
// terminal; cheap enough for every file read.
void front_end_tick();
