// Saving the graphics screen to the file that TAVIK_SNAPSHOT names.
#pragma once

#include <string>

// A path ending in ".png", in any case, gets a PNG: 640 by 200 RGB with the display's pixel
// shape, or 3,200 by 2,400 in the 16 colours for the 4:3 snapshot shape. A name of another
// picture type (".jpg", ".gif" and the like) gets no file; any other the raw 65,536 bytes of
// video memory. Returns false, with the reason in *error, when the file was not written.
bool write_snapshot(const std::string& path, std::string* error);

// The file being viewed: a snapshot never replaces it.
void protect_from_snapshot(const std::string& path);

// Writes the snapshot when one is asked for; a failure is reported on standard error at the
// end of the program.
void write_snapshot_if_asked();
