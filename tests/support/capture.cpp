/*
 * Holds the recorders' shared state, which carries over between tests unless reset_capture()
 * clears it.
 */
#include "support/capture.h"

std::vector<uint16_t> put_codes;
std::size_t put_code_stop_after = 0;
int16_t put_code_stop_value = 0;
std::vector<PixelCall> pixel_calls;

void reset_capture() {
  put_codes.clear();
  put_code_stop_after = 0;
  put_code_stop_value = 0;
  pixel_calls.clear();
}
