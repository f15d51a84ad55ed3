// An image in the 16 display colours as sixels with a 16-register palette, through libsixel.
#pragma once

#include <string>

#include "frontends/presentation.h"

// The whole DCS sequence; empty when libsixel is missing or fails.
std::string sixel_image_sequence(const IndexedImage& image);
