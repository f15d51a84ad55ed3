// The bytes that a terminal sends, told apart: the keys typed, and the terminal's answers to
// questions (Device Attributes, window and private reports, strings such as kitty's graphics
// answer), a sequence at a time even when it comes over several reads. However long or broken
// an answer, it is never taken for keys, and only its first kMostAnswerBytes are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMostAnswerBytes = 256;

struct InputScanner {
  enum class State : uint8_t { kGround, kEscape, kKeyCode, kControl, kString, kStringEscape };
  State state = State::kGround;
  std::string sequence;   // the sequence begun, up to kMostAnswerBytes
  bool overlong = false;  // more came than was kept: the sequence is dropped at its end
};

struct ScannedInput {
  std::string keys;         // the keys' bytes; an arrow key or the like is its whole sequence
  bool escape_key = false;  // the Escape key itself, which is not among the keys
  std::vector<std::string> answers;  // each complete answer, from its ESC
};

// Scans bytes after those scanned before.
void scan_input(InputScanner* scanner, std::string_view bytes, ScannedInput* scanned);
// After a pause in the input: an ESC that nothing followed is the Escape key, even inside a
// string that never ended (so that a broken terminal still lets the user out). An answer begun
// stays begun otherwise, for its rest may still come.
void scan_input_pause(InputScanner* scanner, ScannedInput* scanned);
// An ESC waits for what follows it to tell what it is.
bool scan_input_escape_waits(const InputScanner& scanner);

// A sequence begun that has had no byte for this long has stalled: longer than the bytes of one
// key or one answer take to follow each other (the escape delay of terminal programs), so that
// the next key after it counts.
inline constexpr int kSequenceStall_ms = 500;
// Whether a sequence is begun and not ended.
bool scan_input_in_sequence(const InputScanner& scanner);
// After a stall: a sequence begun is dropped (an ESC alone is the Escape key, as after a
// pause), and the bytes that follow are read afresh.
void scan_input_stall(InputScanner* scanner, ScannedInput* scanned);
