#include "viewer/walker.h"

#include <string>

#include "color/colormap.h"
#include "gif/bytereader.h"
#include "gif/gifbase.h"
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
#include "viewer/scanwalk.h"
#include "viewer/walkmessages.h"

namespace {

constexpr int64_t kAtFileEnd = -1;  // a problem met where the file ends

int16_t image_number = 0;  // of the current walk, for the messages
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
// A colour map that a GIF87a descriptor's reserved bit 3 made larger than its writer most
// likely meant: said with the walk's first problem.
std::string reserved_bit_note;
// The last image that an end code stopped before its block terminator, and the offset of its
// code-size byte: a problem met inside its data is that image's damage.
int16_t stopped_image = 0;
int64_t stopped_image_data = 0;

void report_unless_explained(const std::string& what) {
  if (!walk_explained && !file_read_failed && !viewing_stopped()) {
    report_viewing_problem(what);
  }
}

// The offset in the file of the byte that Get_Code gives next.
int64_t next_byte_offset() {
  const auto read = static_cast<int64_t>(file_bytes_read);
  return buf_index >= buf_count ? read : read - buf_count + buf_index;
}

// A problem that ends the walk, met at byte `offset` (kAtFileEnd: where the file ends).
void report_walk_problem(WalkProblem problem, int64_t offset) {
  if (walk_explained || file_read_failed || viewing_stopped()) return;
  if (stopped_image != 0) {
    problem = problem_inside_stopped_image(problem, stopped_image, stopped_image_data, offset);
  }
  std::string what = standalone_text(problem);
  if (!reserved_bit_note.empty()) what += ". " + reserved_bit_note;
  report_viewing_problem(what);
}

// A GIF87a reading takes bit 3 of a map's flags as a size bit; GIF89a calls it a sort flag.
void note_reserved_size_bit(int image) {
  if (reserved_bit_note.empty() && !Gif89aSignatureRead) {
    reserved_bit_note = reserved_size_bit_note(image, Descriptor_Flags);
  }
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
    report_walk_problem(
        file_bytes_read >= kScreenDescBytes ? global_map_cut() : screen_descriptor_cut(),
        kAtFileEnd);
  } else if (file_bytes_read >= 3 && file_bytes_read < kSignatureBytes &&
             (starts_with_part_of("GIF87a") || starts_with_part_of("GIF89a"))) {
    report_unless_explained(standalone_text(screen_descriptor_cut()));
  } else if (file_bytes_read == 0) {
    report_unless_explained("an empty file, not a GIF file");
  } else {
    report_unless_explained("not a GIF file");
  }
}

// Why an image's decoding stopped before its end code; its code-size byte is at data_offset.
void report_image_stop(int16_t stop, int64_t data_offset) {
  if (stop == kBadCodeSize) {
    // The code size is the last byte the expander took.
    const int16_t root_size =
        buf_index > 0 ? gif_buffer[static_cast<std::size_t>(buf_index - 1)] : 0;
    report_walk_problem(root_size == kTrailer ? image_without_data(image_number)
                                              : bad_code_size(image_number, root_size),
                        data_offset);
  } else if (stop == kNoTableMemory) {
    report_unless_explained("out of memory in image " + std::to_string(image_number));
  } else if (file_end_reached) {
    report_walk_problem(file_ends_in_image(image_number), kAtFileEnd);
  } else {
    report_walk_problem(image_without_end_code(image_number), next_byte_offset() - 1);
  }
}

// Why the walk met no block where one should start.
void report_walk_end(int16_t block) {
  if (block < 0) {
    report_walk_problem(file_ends_before_trailer(), kAtFileEnd);
  } else {
    const int64_t offset = next_byte_offset() - 1;
    report_walk_problem(no_block_at(block, offset), offset);
  }
}

// Reads one image and decodes it; false when the walk has to end.
bool Display_Image(ColorMapRoutine color_map_routine) {
  uint16_t width = 0;
  uint16_t height = 0;
  // The result is dropped on purpose: a descriptor cut short means the data ran out, and the
  // decoding that follows finds no data and ends the walk at once.
  static_cast<void>(ReadImageDesc(Get_Code, &LeftEdge, &TopEdge, &width, &height, &Interlaced,
                                  &LocalNumColors, LocalColorMap.data(), kMapEntries));
  note_reserved_size_bit(image_number);
  if (LocalNumColors != 0) {
    ColorMapSource = kLocalMap;
    color_map_routine();
  } else if (DefaultNumColors != 0) {
    ColorMapSource = kGlobalMap;
    color_map_routine();
  }
  Begin_Image(width, height);
  Set_Image_Geometry(width, height);
  const int64_t data_offset = next_byte_offset();
  const int16_t stop = Expand_Image();
  if (stop == kImageEnded && !Terminator_Read()) {
    stopped_image = image_number;
    stopped_image_data = data_offset;
  }
  if (stop == kImageEnded || (stop == kEndedAtTerminator && gif89a_walk)) return true;
  report_image_stop(stop, data_offset);
  return false;
}

// The walk went on after a refused GIF89a signature and began images: the hint says how much of
// the file they show.
void report_gif89a_images_drawn() {
  if (gif89a_refusal.empty() || image_number == 0 || viewing_stopped()) return;
  replace_viewing_problem(gif89a_refusal, gif89a_hint_after_drawing(image_number));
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
  walk_explained = false;
  gif89a_refusal.clear();
  reserved_bit_note.clear();
  stopped_image = 0;
  Gif89aAccepted = settings.gif89a == Gif89aChoice::kShow;
  const bool header_read =
      ReadScreenDesc(Get_Code, &BackdropWidth, &BackdropHeight, &color_resolution, &background,
                     &DefaultNumColors, DefaultColorMap.data(), kMapEntries) != kDescFailed;
  note_reserved_size_bit(0);
  if (!header_read) {
    console_printf("Error in ReadScreenDesc\n");
    report_screen_desc_failure();
    walk_explained = true;
  }
  // The signature and screen descriptor, then three bytes per entry of the global map.
  const int32_t header_bytes =
      int32_t{kScreenDescBytes} + (DefaultNumColors > 0 ? 3 * int32_t{DefaultNumColors} : 0);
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
            stopped_image = 0;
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
          report_walk_problem(file_ends_in_extension(), kAtFileEnd);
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
