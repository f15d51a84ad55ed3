// Runs one walk over a file on the per-pixel path or on the run path and keeps everything
// that anyone can observe of it, so that the two paths can be compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a walk showed: one line per moment at which video memory can be seen (a beep, a key
// wait, each colour map match between images, the end of the walk) with a digest of video
// memory and the byte reader's position, and at the end the position that the walk left in
// the geometry and the code reader.
struct WalkTrace {
  std::vector<std::string> moments;
  bool operator==(const WalkTrace&) const = default;
};

// With gif89a_shown, a GIF89a file is shown as an animation; its pauses are moments too, and a
// key at kTracedAnimationKey_ms of the animation's clock ends an endless one.
inline constexpr int64_t kTracedAnimationKey_ms = 5'000;
WalkTrace trace_walk(const std::vector<uint8_t>& bytes, uint8_t vmode, bool run_path,
                     std::size_t fail_at_byte = static_cast<std::size_t>(-1),
                     bool gif89a_shown = false);

// The read failures worth injecting: at the start of each of up to `most` reads of the byte
// reader, spread over the file, and none.
std::vector<std::size_t> read_failure_points(std::size_t file_size, std::size_t most);

// The first moment at which the two traces differ, or "" when they agree.
std::string first_difference(const WalkTrace& reference, const WalkTrace& runs);
