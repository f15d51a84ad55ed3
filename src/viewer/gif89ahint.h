// What to tell the user of a GIF89a file that is refused: how to see it after all.
#pragma once

#include <string>

// The problem line's text for the open gif_file: TAVIK_GIF89A=show first; for a still of one
// image without transparency, a command that writes a GIF87a copy beside it, which shows as
// the file does with TAVIK_GIF89A=show, under a name that no file has, and that never
// replaces a file. The file's read position is left where it was.
std::string gif89a_hint();

// The hint for a file whose walk went on after the refusal and drew its images, in their own
// colours but without transparency, delays and loops: it says so.
std::string gif89a_hint_after_drawing(const std::string& hint);
