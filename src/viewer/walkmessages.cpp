/*
 * Builds the texts that say why a walk through a GIF file's blocks stopped early. Each problem
 * builder returns the bare reason and marks whether more of the file could follow the stop;
 * standalone_text adds the closing words where that mark is set. Nothing is kept between calls, so
 * equal arguments give equal texts to whichever walk asks. The size-bit note is a separate
 * sentence, which the walker appends to a finished problem text.
 */
#include "viewer/walkmessages.h"

#include <cstdio>

#include "gif/gifreade.h"
#include "lzw/expander.h"

namespace {

std::string image_text(int image) {
  return "image " + std::to_string(image);
}

// 4096 gives "4,096".
std::string with_thousands(int64_t number) {
  std::string digits = std::to_string(number);
  // Commas go in from the right, so the positions still to come on the left do not shift: 65536
  // gets one at 2, and the next position, -1, ends the loop. The index is signed because it can
  // drop below zero.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

}  // namespace

std::string standalone_text(const WalkProblem& problem) {
  return problem.what + (problem.rest_not_shown ? kRestNotShown : "");
}

WalkProblem screen_descriptor_cut() {
  return {"the file ends inside its screen descriptor"};
}

WalkProblem global_map_cut() {
  return {"the file ends inside its global colour map"};
}

// The flag stays false here: with the trailer already met, nothing is left to show.
WalkProblem image_without_data(int image) {
  return {image_text(image) + " has no data: the trailer follows its descriptor"};
}

WalkProblem bad_code_size(int image, int16_t root_size) {
  return {image_text(image) + " has a code size of " + std::to_string(root_size) + ", outside " +
              std::to_string(kMinRootSize) + " to " + std::to_string(kMaxRootSize),
          true};
}

WalkProblem file_ends_in_image(int image) {
  return {"the file ends in " + image_text(image) + ", before its trailer"};
}

WalkProblem image_without_end_code(int image) {
  return {image_text(image) + " ends before its end code", true};
}

WalkProblem file_ends_in_extension() {
  return {"the file ends in an extension, before its trailer"};
}

WalkProblem file_ends_before_trailer() {
  return {"the file ends before its trailer"};
}

WalkProblem no_block_at(int16_t byte, int64_t offset) {
  // Large enough for a byte value of two hex digits and the longest positive offset: 28 + 2 + 9 +
  // 19 characters and the final null make 59.
  char what[64];
  std::snprintf(what, sizeof what, "no block starts with byte 0x%02X at byte %lld",
                static_cast<unsigned>(byte), static_cast<long long>(offset));
  return {what, true};
}

WalkProblem image_stopped_inside_its_data(int image, int64_t end_code_offset, int64_t data_end) {
  return {image_text(image) + " is damaged: an end code stops it at byte " +
              std::to_string(end_code_offset) + ", inside its data, which " +
              (data_end < 0 ? "run on past the file's end"
                            : "go on to byte " + std::to_string(data_end)),
          true};
}

std::string reserved_size_bit_note(int image, uint8_t flags) {
  if ((flags & kMapPresentFlag) == 0 || (flags & kReservedSizeBit) == 0) return "";
  // Low bits 1010 give 10 + 1 = 11 bits, so 2,048 entries asked for; without bit 3 they give 2 + 1
  // = 3 bits, so 8 meant.
  const int bits = (flags & 0x0F) + 1;
  const int64_t asked = int64_t{1} << bits;
  const int64_t meant = int64_t{1} << ((flags & 0x07) + 1);
  // 1 shifted left by 15 or 16 bits is no positive 16-bit count: no entry is read then.
  const std::string read = bits >= 15 ? ", too many for any of them to be read" : "";
  return std::string(image == 0 ? "The screen descriptor's"
                                : "Image " + std::to_string(image) + "'s") +
         " flags set bit 3, which GIF87a reserves, and so ask for a colour map of " +
         with_thousands(asked) + " entries" + read + "; most writers meant " +
         with_thousands(meant);
}
