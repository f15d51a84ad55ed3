// Disposal of a GIF89a image: its box on the screen cleared, or given back what it held.
#pragma once

#include <array>
#include <cstdint>

#include "machine/videomemory.h"

// Clears to colour 0 (saved null) or restores from saved, a copy of video memory, every screen
// pixel that an image of `pixels` picture pixels covers when placed from the geometry as the
// walker sets it up for the image: the same columns, rows, options and wraps as Put_Code,
// whatever the pixels' colours. Leaves the geometry moved on; TransparentColor as it was.
void Dispose_Image_Box(uint32_t pixels, const std::array<uint8_t, kVideoMemoryBytes>* saved);
