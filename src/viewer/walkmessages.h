// The texts that tell why a walk ended before its trailer, shared by the walker and by the
// walk that the GIF89a hint makes ahead of it, so that both tell a file's damage alike.
#pragma once

#include <cstdint>
#include <string>

// Said after the texts of a walk that ends where more of the file was to come.
inline constexpr const char* kRestNotShown = "; the rest of the file is not shown";

// Why a walk ended early: the text, and whether kRestNotShown follows it when it stands alone.
struct WalkProblem {
  std::string what;  // empty: the walk reached its trailer, or nothing is to be said
  bool rest_not_shown = false;
};

std::string standalone_text(const WalkProblem& problem);

WalkProblem screen_descriptor_cut();
WalkProblem global_map_cut();
WalkProblem image_without_data(int image);
WalkProblem bad_code_size(int image, int16_t root_size);
WalkProblem file_ends_in_image(int image);
WalkProblem image_without_end_code(int image);
WalkProblem file_ends_in_extension();
WalkProblem file_ends_before_trailer();
WalkProblem no_block_at(int16_t byte, int64_t offset);
// An end code inside the image's data stopped it there, and what follows in them is no block;
// data_end is the offset of their terminator, -1 when the file ends first.
WalkProblem image_stopped_inside_its_data(int image, int64_t end_code_offset, int64_t data_end);

// What a colour map's flags ask for, when a GIF87a file sets bit 3, which GIF87a reserves and
// which the reader takes as a fourth size bit: the sentence to add to the walk's problem, or
// "" when bit 3 is clear or no map is announced. image 0 is the screen descriptor.
std::string reserved_size_bit_note(int image, uint8_t flags);
