// The run placer of the run path: whole runs of colour indexes placed as Put_Code places them
// one at a time, into a staged screen row that the plane packer writes into video memory.
#pragma once

#include <cstdint>

// Whether the run placer draws the current image exactly and faster: false for the rare
// geometry that only the per-pixel path follows (an empty or reversed row, a right edge at
// 65,535, screen columns that would wrap past 65,535) and for rows under 8 pixels wide.
bool Runs_Cover_Geometry();

// Starts an image with nothing staged. Without "-c" the runs of the image hold the first
// display colour of each index instead of the index; with it, the indexes.
void Start_Run_Image();

// Places `count` colour indexes as as many calls of Put_Code would, and advances the geometry
// the same way.
void Put_Run(const uint8_t* indexes, uint32_t count);

// Writes the staged pixels into video memory; called before anything can look at it.
void Flush_Staged_Row();
