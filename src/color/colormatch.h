// The nearest-colour search of the palette matcher: the dither table entry nearest to a map
// colour, of the 16 solid colours or of all 122 mixtures.
#pragma once

#include <cstdint>

#include "gif/gifreade.h"

// The first of the nearest candidates in the matcher's order: table entries 0 to 121 with
// mixtures, else the solid colours in SolidIndex order. Only the candidates of the colour's
// cell of the colour cube are visited: the others cannot be the nearest there.
uint8_t nearest_entry(const ColorMapEntry& color, bool mixtures);

// nearest_entry for each of `count` colours, into `entries`. The colours whose cell has one
// candidate take it first, with no branch between them and the others, which no order of a
// map predicts; the others are searched after.
void nearest_entries(const ColorMapEntry* colors, int count, bool mixtures, uint8_t* entries);

// The same by visiting the candidates one at a time, as the matcher's description reads.
uint8_t nearest_entry_one_by_one(const ColorMapEntry& color, bool mixtures);
