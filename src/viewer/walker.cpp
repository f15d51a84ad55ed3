#include "viewer/walker.h"

#include "gif/gifreade.h"
#include "lzw/expander.h"
#include "lzw/pathchoice.h"
#include "platform/console.h"
#include "raster/geometry.h"
#include "viewer/bytereader.h"
#include "viewer/colormap.h"
#include "viewer/driver.h"

namespace {

// Reads one image and decodes it; false when the walk has to end.
bool Display_Image(ColorMapRoutine color_map_routine) {
  uint16_t width = 0;
  uint16_t height = 0;
  // A failure here shows up at once in Expand_Data, which finds no data.
  ReadImageDesc(Get_Code, &LeftEdge, &TopEdge, &width, &height, &Interlaced, &LocalNumColors,
                LocalColorMap.data(), kMapEntries);
  if (LocalNumColors != 0) {
    ColorMapSource = kLocalMap;
    color_map_routine();
  } else if (DefaultNumColors != 0) {
    ColorMapSource = kGlobalMap;
    color_map_routine();
  }
  Set_Image_Geometry(width, height);
  return Expand_Image() == kImageEnded;
}

}  // namespace

// All on 16-bit unsigned words: shifts are logical and sums wrap.
void Set_Image_Geometry(uint16_t width, uint16_t height) {
  if (VMode & kColorsOption) LeftEdge = static_cast<uint16_t>(LeftEdge << 1);
  if (VMode & kHalfWidthOption) LeftEdge = static_cast<uint16_t>(LeftEdge >> 1);
  RightEdge = static_cast<uint16_t>(LeftEdge + width - 1);
  if (VMode & kHalfHeightOption) {
    TopEdge = static_cast<uint16_t>(TopEdge >> 1);
    const uint16_t halved = static_cast<uint16_t>((height >> 1) + (height & 1));
    BottomEdge = static_cast<uint16_t>(TopEdge + halved - 1);
  } else {
    BottomEdge = static_cast<uint16_t>(TopEdge + height - 1);
  }
  X = dotx = LeftEdge;
  Y = doty = TopEdge;
  InterlacePass = 0;
}

void DisplayPictures(ColorMapRoutine color_map_routine) {
  ColorMapSource = kNoMap;
  LocalNumColors = 0;
  DefaultNumColors = 0;
  X = 0;
  Y = 0;
  uint16_t color_resolution = 0;
  uint16_t background = 0;
  if (ReadScreenDesc(Get_Code, &BackdropWidth, &BackdropHeight, &color_resolution, &background,
                     &DefaultNumColors, DefaultColorMap.data(), kMapEntries) == kDescFailed) {
    console_printf("Error in ReadScreenDesc\n");
  }
  if (DefaultNumColors != 0) {
    ColorMapSource = kGlobalMap;
    color_map_routine();
  }
  int16_t end_of_walk = 0;
  while (end_of_walk == 0) {
    switch (Get_Code()) {
      case kTrailer:
        Beep_Wait();
        end_of_walk = -1;
        break;
      case kImageSeparator:
        if (!Display_Image(color_map_routine)) end_of_walk = -1;
        break;
      case kExtensionIntroducer:
        if (Get_Code() < 0 || Skip_Blocks() == kBlocksCutShort) end_of_walk = -1;
        break;
      default:  // no block starts with this byte, or the data ended
        end_of_walk = -1;
        break;
    }
  }
}
