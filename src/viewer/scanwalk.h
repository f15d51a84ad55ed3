// The file's blocks walked through a scan of their own, without drawing: as showing a GIF89a
// file would walk them, for the hint that a refused one gets (what showing would draw, and
// where it would stop); and the image whose data a walk's problem lies in.
#pragma once

#include <cstdint>
#include <vector>

#include "lzw/datascan.h"
#include "viewer/walkmessages.h"

struct ScannedImage {
  uint16_t width = 0, height = 0;
  bool interlaced = false;
  int16_t map_entries = 0;  // of the map it is drawn with; 0 when it has none
  // Its local map's flags set bit 3, which a GIF87a walk would take as a size bit.
  bool reserved_size_bit = false;
  bool control = false;  // a graphics control applies: its delay, disposal and transparency
  uint8_t disposal = 0;
  DataScan data;
};

struct ScannedWalk {
  bool walked = false;  // false: the file could not be scanned (a pipe, a failed read)
  bool global_map = false;
  std::vector<ScannedImage> images;  // each image whose decoding began
  bool loops = false;                // a loop extension asks for more rounds
  WalkProblem problem;               // where the walk stops before its trailer
};

// Walks gif_file from its start as TAVIK_GIF89A=show walks it, one round, and puts the file's
// read position back where the byte reader left it.
ScannedWalk scan_walk_as_shown();

// When an end code stopped `image` inside its data and a problem met at problem_offset (-1:
// at the file's end) lies inside them, that image's damage is the problem to tell; image_data
// is the offset of its code-size byte. Otherwise, or when the file cannot be scanned, the
// problem as it is. The file's read position is put back where the byte reader left it.
WalkProblem problem_inside_stopped_image(const WalkProblem& problem, int image, int64_t image_data,
                                         int64_t problem_offset);
