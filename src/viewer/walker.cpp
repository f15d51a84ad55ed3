#include "viewer/walker.h"

#include <cstdio>
#include <string>

#include "color/colormap.h"
#include "gif/bytereader.h"
#include "gif/gifreade.h"
#include "gif/viewing.h"
#include "host/settings.h"
#include "lzw/expander.h"
#include "lzw/pathchoice.h"
#include "platform/console.h"
#include "platform/speaker.h"
#include "platform/stoprequest.h"
#include "raster/geometry.h"
#include "viewer/animation.h"
#include "viewer/gif89ahint.h"

namespace {

constexpr uint32_t kHeaderBytes = 13;  // the signature and the screen descriptor

int16_t image_number = 0;  // of the current walk, for the messages
int16_t images_drawn = 0;  // images decoded to their end
// After a failed screen descriptor the walk reads what is not a GIF stream, after a failed
// read the read error says it all, and a viewing that the user ended is no problem: no
// further message then.
bool walk_explained = false;
// A GIF89a file shown as such: an image whose codes run out at its block terminator ends
// there, and the walk goes on with the next block, as other decoders do.
bool gif89a_walk = false;
// The line that told of a refused GIF89a file; the walk reads on after it, and images that it
// draws then are drawn without the GIF89a features.
std::string gif89a_refusal;

void report_unless_explained(const std::string& what) {
  if (!walk_explained && !file_read_failed && !viewing_stopped()) {
    report_viewing_problem(what);
  }
}

std::string byte_offset_text() {
  const int16_t in_buffer = buf_index <= buf_count ? buf_index : 0;
  return std::to_string(file_bytes_read - static_cast<uint64_t>(buf_count) +
                        static_cast<uint64_t>(in_buffer) - 1);
}

// Why the signature or the screen descriptor could not be read.
void report_screen_desc_failure() {
  if (file_read_failed) return;
  const auto starts_with = [](const char* text) {
    const std::size_t length = std::char_traits<char>::length(text);
    return file_bytes_read >= length &&
           std::char_traits<char>::compare(reinterpret_cast<const char*>(file_signature.data()),
                                           text, length) == 0;
  };
  // A file cut inside its signature: the bytes it has (at least "GIF") begin the signature.
  const auto starts_with_part_of = [](const char* text) {
    return std::char_traits<char>::compare(reinterpret_cast<const char*>(file_signature.data()),
                                           text, file_bytes_read) == 0;
  };
  if (starts_with("GIF89a") && !Gif89aAccepted) {
    gif89a_refusal = gif89a_hint();
    report_unless_explained(gif89a_refusal);
  } else if (starts_with("GIF87a") || starts_with("GIF89a")) {
    // The whole descriptor was read, so the map that it announces is cut short.
    report_unless_explained(file_bytes_read >= kHeaderBytes
                                ? "the file ends inside its global colour map"
                                : "the file ends inside its screen descriptor");
  } else if (file_bytes_read >= 3 && file_bytes_read < kSignatureBytes &&
             (starts_with_part_of("GIF87a") || starts_with_part_of("GIF89a"))) {
    report_unless_explained("the file ends inside its screen descriptor");
  } else if (file_bytes_read == 0) {
    report_unless_explained("an empty file, not a GIF file");
  } else {
    report_unless_explained("not a GIF file");
  }
}

// Why an image's decoding stopped before its end code.
void report_image_stop(int16_t stop) {
  const std::string image = "image " + std::to_string(image_number);
  if (stop == kBadCodeSize) {
    // The code size is the last byte the expander took.
    const int root_size = buf_index > 0 ? gif_buffer[static_cast<std::size_t>(buf_index - 1)] : 0;
    if (root_size == kTrailer) {
      report_unless_explained(image + " has no data: the trailer follows its descriptor");
    } else {
      report_unless_explained(image + " has a code size of " + std::to_string(root_size) +
                              ", outside " + std::to_string(kMinRootSize) + " to " +
                              std::to_string(kMaxRootSize) + "; the rest of the file is not shown");
    }
  } else if (stop == kNoTableMemory) {
    report_unless_explained("out of memory in " + image);
  } else if (file_end_reached) {
    report_unless_explained("the file ends in " + image + ", before its trailer");
  } else {
    report_unless_explained(image +
                            " ends before its end code; the rest of the file is not "
                            "shown");
  }
}

// Why the walk met no block where one should start.
void report_walk_end(int16_t block) {
  if (block < 0) {
    report_unless_explained("the file ends before its trailer");
    return;
  }
  char what[112];
  std::snprintf(what, sizeof what,
                "no block starts with byte 0x%02X at byte %s; the rest of the file is not shown",
                static_cast<unsigned>(block), byte_offset_text().c_str());
  report_unless_explained(what);
}

// Reads one image and decodes it; false when the walk has to end.
bool Display_Image(ColorMapRoutine color_map_routine) {
  uint16_t width = 0;
  uint16_t height = 0;
  // The result is dropped on purpose: a descriptor cut short means the data ran out, and the
  // decoding that follows finds no data and ends the walk at once.
  static_cast<void>(ReadImageDesc(Get_Code, &LeftEdge, &TopEdge, &width, &height, &Interlaced,
                                  &LocalNumColors, LocalColorMap.data(), kMapEntries));
  if (LocalNumColors != 0) {
    ColorMapSource = kLocalMap;
    color_map_routine();
  } else if (DefaultNumColors != 0) {
    ColorMapSource = kGlobalMap;
    color_map_routine();
  }
  Begin_Image(width, height);
  Set_Image_Geometry(width, height);
  const int16_t stop = Expand_Image();
  if (stop == kImageEnded || (stop == kEndedAtTerminator && gif89a_walk)) {
    ++images_drawn;
    return true;
  }
  report_image_stop(stop);
  return false;
}

// The walk went on after a refused GIF89a signature and found images: they were drawn in their
// own colours, but without what GIF89a adds.
void report_gif89a_images_drawn() {
  if (gif89a_refusal.empty() || images_drawn == 0) return;
  replace_viewing_problem(gif89a_refusal, gif89a_hint_after_drawing(gif89a_refusal));
}

// A key during an animation stands for the trailer's key: the beep, and no second key.
void end_with_key() {
  beep(kTrailerBeepDivisor);
}

}  // namespace

void DisplayPictures(ColorMapRoutine color_map_routine) {
  ColorMapSource = kNoMap;
  LocalNumColors = 0;
  DefaultNumColors = 0;
  X = 0;
  Y = 0;
  uint16_t color_resolution = 0;
  uint16_t background = 0;
  image_number = 0;
  images_drawn = 0;
  walk_explained = false;
  gif89a_refusal.clear();
  Gif89aAccepted = settings.gif89a == Gif89aChoice::kShow;
  const bool header_read =
      ReadScreenDesc(Get_Code, &BackdropWidth, &BackdropHeight, &color_resolution, &background,
                     &DefaultNumColors, DefaultColorMap.data(), kMapEntries) != kDescFailed;
  if (!header_read) {
    console_printf("Error in ReadScreenDesc\n");
    report_screen_desc_failure();
    walk_explained = true;
  }
  // The signature and screen descriptor, then three bytes per entry of the global map.
  const int32_t header_bytes =
      int32_t{kHeaderBytes} + (DefaultNumColors > 0 ? 3 * int32_t{DefaultNumColors} : 0);
  gif89a_walk = header_read && Gif89aSignatureRead;
  Start_Animation(gif89a_walk, header_bytes);
  if (DefaultNumColors != 0) {
    ColorMapSource = kGlobalMap;
    color_map_routine();
  }
  int16_t end_of_walk = 0;
  while (end_of_walk == 0) {
    const int16_t block = Get_Code();
    switch (block) {
      case kTrailer:
        switch (End_Round()) {
          case AnimationStep::kAnotherRound:
            image_number = 0;
            break;
          case AnimationStep::kKeyPressed:
            end_with_key();
            end_of_walk = -1;
            break;
          case AnimationStep::kGoOn:
            Beep_Wait();
            end_of_walk = -1;
            break;
        }
        break;
      case kImageSeparator:
        ++image_number;
        if (!Display_Image(color_map_routine)) {
          end_of_walk = -1;
        } else if (End_Image() == AnimationStep::kKeyPressed) {
          end_with_key();
          end_of_walk = -1;
        }
        break;
      case kExtensionIntroducer: {
        const int16_t function_code = Get_Code();
        if (function_code < 0 || Read_Extension(function_code) == kBlocksCutShort) {
          report_unless_explained("the file ends in an extension, before its trailer");
          end_of_walk = -1;
        }
        break;
      }
      default:  // no block starts with this byte, or the data ended
        report_walk_end(block);
        end_of_walk = -1;
        break;
    }
  }
  report_gif89a_images_drawn();
}
