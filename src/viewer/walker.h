// The stream walker: the file's block sequence from the screen descriptor to the trailer.
#pragma once

#include <cstdint>

// Rebuilds ColrMap from the map that ColorMapSource names.
using ColorMapRoutine = void (*)();

void DisplayPictures(ColorMapRoutine color_map_routine);
