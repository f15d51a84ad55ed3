/*
 * Walks the blocks of the open file without drawing and records each image, whether the animation
 * loops, and the problem that ends the walk early. walk_blocks reads the header and then goes from
 * block to block, handing images to walk_image and extensions to read_extension. Extensions
 * carries a graphics control forward to the next image, and StoppedImage remembers an image whose
 * data ended before their terminator. When a later problem turns up, that image is scanned again
 * to see whether the problem lies inside its data and should be told as such.
 */
#include "viewer/scanwalk.h"

#include <array>

#include "gif/filescan.h"
#include "gif/gifbase.h"
#include "gif/gifreade.h"
#include "viewer/animation.h"

namespace {

// The entries of the map that a flags byte announces, as GIF89a sizes them; 0 for none.
int16_t map_entries(uint8_t flags) {
  // The low three bits give the size as a power of two: 0 means 2 entries and 7 means 256, which
  // needs more than a uint8_t.
  return (flags & kMapPresentFlag) ? static_cast<int16_t>(1 << ((flags & 0x07) + 1)) : int16_t{0};
}

// What the animation takes from the extensions, as it takes it (the last graphics control
// before an image counting).
struct Extensions {
  GraphicsControl next_control;
  // Set anew by the first sub-block of each application extension, so a loop sub-block counts only
  // inside the block that named its application.
  bool loop_application = false;
  bool loop_seen = false;
};

// The extension's sub-blocks through their terminator; false when the file ends first.
bool read_extension(FileScan& scan, int16_t label, Extensions& extensions) {
  // A length byte cannot exceed 255, so any sub-block fits. Bytes of an earlier, longer one may
  // remain behind it, which is why the length is passed along with the application data.
  std::array<uint8_t, 255> block{};
  int index = 0;
  for (int16_t length = scan_byte(scan);; length = scan_byte(scan), ++index) {
    if (length < 0) return false;
    if (length == 0) return true;
    for (int16_t i = 0; i < length; ++i) {
      const int16_t byte = scan_byte(scan);
      if (byte < 0) return false;
      block[static_cast<std::size_t>(i)] = static_cast<uint8_t>(byte);
    }
    // Sub-blocks that do not qualify are still read through, which keeps the scan in step with the
    // file.
    if (label == kLabelGraphicsControl && index == 0 && length == kControlBytes) {
      extensions.next_control = control_of(block.data());
    } else if (label == kLabelApplication && !extensions.loop_seen) {
      if (index == 0) {
        extensions.loop_application = names_loop_application(block.data(), length);
      } else if (extensions.loop_application && is_loop_sub_block(block.data(), length)) {
        extensions.loop_seen = true;
      }
    }
  }
}

// The image whose data an end code stopped before their terminator, if any, for the problem
// that the walk may meet inside them.
struct StoppedImage {
  // Images are numbered from 1, so 0 stands for no such image.
  int image = 0;
  int64_t data_offset = -1;
};

// An offset of -1 marks a problem without a position, such as the end of the file. The callers end
// the walk after this, as the check starts another scan of the same file.
WalkProblem inside(const WalkProblem& problem, const StoppedImage& stopped, int64_t offset) {
  if (stopped.image == 0) return problem;
  return problem_inside_stopped_image(problem, stopped.image, stopped.data_offset, offset);
}

// One image after its separator; false when the walk ends with it.
bool walk_image(FileScan& scan, ScannedWalk& walk, int image, int16_t global_entries,
                Extensions& extensions, StoppedImage& stopped) {
  std::array<uint8_t, kImageDescBytes> descriptor{};
  for (uint8_t& byte : descriptor) {
    const int16_t value = scan_byte(scan);
    if (value < 0) {
      walk.problem = inside(file_ends_in_image(image), stopped, -1);
      return false;
    }
    byte = static_cast<uint8_t>(value);
  }
  const uint8_t flags = descriptor[8];
  const int16_t local_entries = map_entries(flags);
  // Three bytes for each colour: 256 entries skip 768 bytes, and no map skips none.
  if (!scan_skip(scan, 3u * static_cast<uint16_t>(local_entries))) {
    walk.problem = inside(file_ends_in_image(image), stopped, -1);
    return false;
  }
  ScannedImage scanned;
  // Sizes are stored low byte first: 0x40 then 0x01 gives 64 + 256 = 320.
  scanned.width = static_cast<uint16_t>(descriptor[4] | descriptor[5] << 8);
  scanned.height = static_cast<uint16_t>(descriptor[6] | descriptor[7] << 8);
  scanned.interlaced = (flags & kInterlacedFlag) != 0;
  scanned.map_entries = local_entries != 0 ? local_entries : global_entries;
  scanned.reserved_size_bit = local_entries != 0 && (flags & kReservedSizeBit) != 0;
  const GraphicsControl control = extensions.next_control;
  // A control serves one image only; without this reset the next image would inherit its
  // transparency and disposal.
  extensions.next_control = GraphicsControl{};
  scanned.control = control.present;
  scanned.disposal = control.disposal;
  // Taken before the scan moves on, since a later check has to start again at the beginning of
  // these data.
  const int64_t data_offset = scan.next_offset;
  scanned.data = scan_image_data(scan, control.transparent);
  // Recorded before the ending is judged, so an image with damaged data is still listed, while one
  // cut off in its descriptor or map is not.
  walk.images.push_back(scanned);
  const DataScan& data = scanned.data;
  switch (data.end) {
    case DataEnd::kEndCode:
      // Later images that end properly do not clear this; only another stopped image replaces it.
      if (!data.terminator_read) stopped = {image, data_offset};
      return true;
    case DataEnd::kAtTerminator:
      return true;
    case DataEnd::kCodeSizeRefused:
      // A code size equal to the trailer byte is taken as the file's trailer following the
      // descriptor directly, so the image is reported as having no data.
      walk.problem = inside(data.root_size == kTrailer ? image_without_data(image)
                                                       : bad_code_size(image, data.root_size),
                            stopped, data_offset);
      return false;
    case DataEnd::kFileEnds:
      walk.problem = inside(file_ends_in_image(image), stopped, -1);
      return false;
  }
  return false;
}

void walk_blocks(FileScan& scan, ScannedWalk& walk) {
  std::array<uint8_t, kScreenDescBytes> header{};
  for (uint8_t& byte : header) {
    const int16_t value = scan_byte(scan);
    if (value < 0) {
      walk.problem = screen_descriptor_cut();
      return;
    }
    byte = static_cast<uint8_t>(value);
  }
  // Byte 10 holds the flags: the header array begins with the 6 signature bytes, then 2 each for
  // width and height.
  const int16_t global_entries = map_entries(header[10]);
  walk.global_map = global_entries != 0;
  if (!scan_skip(scan, 3u * static_cast<uint16_t>(global_entries))) {
    walk.problem = global_map_cut();
    return;
  }
  Extensions extensions;
  StoppedImage stopped;
  for (int image = 0;;) {
    // Kept from before the read, so that an unknown block is reported at its own position and not
    // at the byte after it.
    const int64_t block_offset = scan.next_offset;
    const int16_t block = scan_byte(scan);
    if (block == kTrailer) break;
    if (block == kImageSeparator) {
      if (!walk_image(scan, walk, ++image, global_entries, extensions, stopped)) break;
    } else if (block == kExtensionIntroducer) {
      const int16_t label = scan_byte(scan);
      if (label < 0 || !read_extension(scan, label, extensions)) {
        walk.problem = inside(file_ends_in_extension(), stopped, -1);
        break;
      }
    } else {
      walk.problem = block < 0 ? inside(file_ends_before_trailer(), stopped, -1)
                               : inside(no_block_at(block, block_offset), stopped, block_offset);
      break;
    }
  }
  // Every exit from the loop comes through here, so a loop found before some damage still counts.
  walk.loops = extensions.loop_seen;
}

}  // namespace

ScannedWalk scan_walk_as_shown() {
  ScannedWalk walk;
  FileScan scan;
  if (scan_start(scan, 0)) {
    walk_blocks(scan, walk);
    walk.walked = !scan.failed;
  }
  // A failed scan_end also makes the walk unusable, whatever was collected, so callers test walked
  // first.
  if (!scan_end()) walk.walked = false;
  return walk;
}

WalkProblem problem_inside_stopped_image(const WalkProblem& problem, int image, int64_t image_data,
                                         int64_t problem_offset) {
  FileScan scan;
  DataScan data;
  bool stopped = false;
  int64_t data_end = 0;
  if (scan_start(scan, image_data)) {
    // Only where the data end matters in this second scan, not how many pixels are transparent.
    data = scan_image_data(scan, -1);
    stopped = data.end == DataEnd::kEndCode && !data.terminator_read;
    if (stopped) data_end = data_end_offset(scan, data.block_left);
  }
  const bool restored = scan_end();
  // A negative data_end accepts the problem wherever it is. Otherwise its offset must be known and
  // not past the end: with data_end 500, a problem at 480 is replaced, while one at 501 or -1 is
  // returned unchanged.
  const bool within = stopped && restored && !scan.failed &&
                      (data_end < 0 || (problem_offset >= 0 && problem_offset <= data_end));
  return within ? image_stopped_inside_its_data(image, data.end_code_offset, data_end) : problem;
}
