// Saving the graphics screen to the file that TAVIK_SNAPSHOT names.
#pragma once

#include <string>

// A path ending in ".png" gets a 640 by 200 RGB PNG, any other the raw 65,536 bytes of video
// memory. Returns false, with the reason in *error, when the file could not be written.
bool write_snapshot(const std::string& path, std::string* error);

// Writes the snapshot when one is asked for; a failure is reported on standard error.
void write_snapshot_if_asked();
