// The per-pixel path alone, linked with the recording stand-ins for Put_Code or putpixel so
// that every pixel of a walk reaches them.
#include "lzw/expander.h"
#include "lzw/pathchoice.h"

int16_t Expand_Image() {
  return Expand_Data();
}
