// A byte source over an array, for the readers that take one as a routine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Makes array_source() hand out these bytes, then -1.
void set_array_source(std::vector<uint8_t> bytes);
int16_t array_source();
// How many bytes array_source() has handed out.
std::size_t array_source_consumed();
