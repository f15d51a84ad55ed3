// The readers of the signature, the screen and image descriptors and their colour maps.
#pragma once

#include <cstdint>

// A routine that returns the next byte, 0..255, or a negative value when none can be had.
using ByteSource = int16_t (*)();

inline constexpr int16_t kDescRead = -1;   // everything was read
inline constexpr int16_t kDescFailed = 0;  // the source ran dry, or the signature differs

inline constexpr int kScreenDescBytes = 13;  // the signature and the screen descriptor
inline constexpr int kImageDescBytes = 9;
inline constexpr uint8_t kMapPresentFlag = 0x80;
inline constexpr uint8_t kInterlacedFlag = 0x40;
// Reserved in the flags beside a map's size, which is the three bits below it.
inline constexpr uint8_t kReservedSizeBit = 0x08;

// One colour map entry as the file stores it.
struct ColorMapEntry {
  uint8_t red, green, blue;
};
static_assert(sizeof(ColorMapEntry) == 3);

// While Gif89aAccepted is set, ReadScreenDesc takes the signature "GIF89a" as it takes
// "GIF87a", and leaves in Gif89aSignatureRead whether that is the one it read. While that is
// set, both readers take the colour map's size from the low three bits of the flags, as GIF89a
// defines them.
extern bool Gif89aAccepted;
extern bool Gif89aSignatureRead;
// The flags byte of the descriptor that the last call read in full (after an accepted
// signature, for the screen descriptor), for the messages about its colour map; 0 when the
// call read none.
extern uint8_t Descriptor_Flags;

[[nodiscard]] int16_t ReadScreenDesc(ByteSource get_byte, uint16_t* width, uint16_t* height,
                                     uint16_t* color_resolution, uint16_t* background,
                                     int16_t* num_colors, ColorMapEntry* color_map,
                                     int16_t capacity);

[[nodiscard]] int16_t ReadImageDesc(ByteSource get_byte, uint16_t* left, uint16_t* top,
                                    uint16_t* width, uint16_t* height, uint16_t* interlaced,
                                    int16_t* num_colors, ColorMapEntry* color_map,
                                    int16_t capacity);

void reset_descriptor_readers();
