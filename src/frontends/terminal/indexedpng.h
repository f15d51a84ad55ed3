// An image in the 16 display colours as a 4-bit palette PNG in memory: small, and exact in
// every terminal that shows PNG images.
#pragma once

#include <string>

#include "frontends/presentation.h"

// The PNG file's bytes; empty when the encoder fails.
std::string indexed_png(const IndexedImage& image);
