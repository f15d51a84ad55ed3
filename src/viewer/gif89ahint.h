// What to tell the user of a GIF89a file that is refused: what showing it would draw, and how
// to see it after all.
#pragma once

#include <string>

// The problem line's text for the open gif_file, from one walk of its blocks as
// TAVIK_GIF89A=show would make it, without drawing (the file's read position is put back):
// what kind of file it is, TAVIK_GIF89A=show unless that would show nothing, the damage that
// showing would meet, and for a still that a GIF87a copy shows exactly as showing does, a
// command that writes one beside it under a name that no file has, never replacing a file
// and leaving nothing behind when it fails.
std::string gif89a_hint();

// The hint once the walk that went on after the refusal has begun this many images, from the
// file's first block on, and drawn them: what of the file they show.
std::string gif89a_hint_after_drawing(int images_begun);
