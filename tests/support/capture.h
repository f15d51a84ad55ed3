// What the recording stand-ins for Put_Code and putpixel have seen.
#pragma once

#include <cstdint>
#include <vector>

// Every index handed to Put_Code, in order.
extern std::vector<uint16_t> put_codes;
// Put_Code answers with this after the given number of calls (0: never), to test stopping.
extern std::size_t put_code_stop_after;
extern int16_t put_code_stop_value;

struct PixelCall {
  uint16_t color, column, row;
  bool operator==(const PixelCall&) const = default;
};
// Every call of putpixel, in order.
extern std::vector<PixelCall> pixel_calls;

void reset_capture();
