// The constant tables of the GIF format that the descriptor readers and the pixel placement
// share.
#pragma once

#include <array>
#include <cstdint>

// Only the six characters take part in the comparison; the zero byte ends the string.
inline constexpr std::array<char, 7> GIFsignature{'G', 'I', 'F', '8', '7', 'a', '\0'};
// Taken as GIFsignature is only on request (TAVIK_GIF89A=show).
inline constexpr std::array<char, 7> GIF89signature{'G', 'I', 'F', '8', '9', 'a', '\0'};

// The separator bytes that begin the blocks after the screen descriptor.
inline constexpr int16_t kImageSeparator = ',';
inline constexpr int16_t kExtensionIntroducer = '!';
inline constexpr int16_t kTrailer = ';';

// Interlace passes 0 to 3, then a resting pass 4 that holds further rows on the top row.
inline constexpr std::array<int16_t, 5> BaseLine{0, 4, 2, 1, 0};    // first row of the pass
inline constexpr std::array<int16_t, 5> LineOffset{8, 8, 4, 2, 0};  // row step within it
