// What shows the emulated machine to the user. The services call these hooks after they have
// updated the model; a front end never changes what the program sees.
#pragma once

#include <cstddef>
#include <cstdint>

// The hooks that a front end leaves out do nothing.
namespace front_end_defaults {
inline void ignore_mode(uint8_t, uint8_t) {}
inline void ignore_clear(uint8_t) {}
inline void ignore_cursor(int16_t, int16_t) {}
inline void ignore_text(const char*, std::size_t) {}
inline bool leave_key_wait(uint8_t*) {
  return false;
}
inline void ignore_beep(uint16_t) {}
inline void ignore_moment(uint8_t) {}
inline void nothing() {}
}  // namespace front_end_defaults

// The moments at which the screen is complete and someone may look at it.
enum ScreenMoment : uint8_t {
  kKeyWaitMoment,     // the program waits for a key
  kPauseMoment,       // an animation waits out an image's delay
  kViewingEndMoment,  // graphics mode is about to end
  kLatePauseMoment,   // an animation's image whose delay is already over: the next one is due,
                      // and a front end that is behind may leave this one unshown
};

// Filled by name, with designated initialisers, so that each front end names only what it does.
struct FrontEnd {
  const char* name = "";
  void (*video_mode_set)(uint8_t old_mode, uint8_t new_mode) = front_end_defaults::ignore_mode;
  void (*screen_cleared)(uint8_t attribute) = front_end_defaults::ignore_clear;
  void (*cursor_placed)(int16_t row, int16_t column) = front_end_defaults::ignore_cursor;
  void (*console_written)(const char* text, std::size_t length) = front_end_defaults::ignore_text;
  // Waits for a key itself and returns true, or returns false to leave the wait to the
  // keyboard service.
  bool (*key_wait)(uint8_t* key) = front_end_defaults::leave_key_wait;
  void (*beeped)(uint16_t divisor) = front_end_defaults::ignore_beep;
  // Progress: called now and then while a picture is drawn (at file reads, at most some 20
  // times a second); the front end may show what video memory holds, at its own pace.
  void (*progress)() = front_end_defaults::nothing;
  // The screen is complete at this moment: the front end shows all of it now, whatever pace
  // its progress keeps.
  void (*screen_complete)(uint8_t moment) = front_end_defaults::ignore_moment;
  // Gives back everything it took from the terminal or the desktop; may run more than once.
  void (*shut_down)() = front_end_defaults::nothing;
  // Waits up to duration_ms for a key while an animation plays (screen_complete has shown it);
  // true when a key came. Null leaves the wait to the keyboard service (standard input).
  bool (*key_pause)(uint32_t duration_ms) = nullptr;
  // The clock that an animation's delays are measured on, in milliseconds; null: the monotonic
  // clock.
  int64_t (*clock_ms)() = nullptr;
  // Waits until fd (a pipe, a terminal: input that may stall) has something to read or has
  // ended, taking the user's events meanwhile; false when the user ended the viewing while it
  // waited. Null: the read waits by itself.
  bool (*read_wait)(int fd) = nullptr;
};

extern const FrontEnd none_front_end;  // shows nothing anywhere
extern const FrontEnd* front_end;

// Set when the user ends the viewing while a picture decodes (the window closed, Escape): the
// file then reads as ended, so that the walk stops and text mode follows at once.
extern bool viewing_stop_requested;

// Lets the front end show its progress at a modest rate, and looks for Escape typed in the
// terminal; cheap enough for every file read.
void front_end_tick();
// Starts the progress interval anew when a wait ends: an image that decodes within it is shown
// whole at its complete screen, not first in part (in an animation, a part of each image).
void front_end_progress_from_now();
