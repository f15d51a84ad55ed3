// Put_Code as a recorder, linked in place of the real pixel placement.
#include "raster/putcode.h"
#include "support/capture.h"

int16_t Put_Code(uint16_t color_index) {
  put_codes.push_back(color_index);
  if (put_code_stop_after != 0 && put_codes.size() == put_code_stop_after) {
    return put_code_stop_value;
  }
  return kKeepDecoding;
}
