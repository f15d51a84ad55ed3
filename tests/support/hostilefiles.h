// Damaged and hostile GIF files, with what the viewer must do with each: the regression
// table of the reliability tests and part of the fuzz target's seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

enum class Ending {
  kTrailer,             // the walk reaches the trailer: one beep of 440, one key wait
  kSilent,              // the walk ends early: no beep, no key wait
  kFailedRead,          // a failed read: one beep of 1331, no key wait
  kKeyDuringAnimation,  // a key ends an endless animation: one beep of 440, no key wait
};

// The key that ends an endless animation comes at this time of the recording front end's clock.
inline constexpr int64_t kAnimationKey_ms = 5'000;

struct HostileFile {
  std::string name;
  std::vector<uint8_t> bytes;
  Ending ending;
  bool header_error = false;                                // "Error in ReadScreenDesc" is printed
  std::size_t fail_at_byte = static_cast<std::size_t>(-1);  // an injected read error
  bool gif89a = false;  // a GIF89a file: with TAVIK_GIF89A=show its header is no error
};

inline void PrintTo(const HostileFile& file, std::ostream* os) {
  *os << file.name;
}

std::vector<HostileFile> hostile_files();

// An image's data, code size 2 and one sub-block of 200 bytes, whose first two hold the clear
// code 4, the pixel 1 and the end code 5 in 3 bits each (0b01001100, then bit 0 of 0x01), and
// the other 198 are 0x17, which a walk past the end code takes for blocks; then the block
// terminator.
std::vector<uint8_t> end_code_inside_the_data();

// A file whose codes ask for the most pixels per byte: a 4,091-character string, named by
// one 12-bit code, the given number of times.
std::vector<uint8_t> worst_case_file(int repeats);
// The same codes in an image of the given width and 65,535 rows at the screen's corner.
std::vector<uint8_t> longest_strings_file(uint16_t width, int repeats);

// Small well-formed files: every code size, interlaced, several images with local maps.
std::vector<HostileFile> valid_files();

// Damaged and hostile GIF89a files, and what the viewer must do with each when GIF89a is
// shown: graphics controls and loop extensions cut short or of the wrong size, endless loops
// with and without delays, disposal of boxes at the edges of the 16-bit range.
std::vector<HostileFile> gif89a_files();
