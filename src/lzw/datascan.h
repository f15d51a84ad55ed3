// An image's data decoded from a file scan as the expander decodes them, without drawing: how
// the decoding ends, how many pixels it hands on and which colour indexes they use, and where
// in the file its codes end. The expander reads through the byte reader and draws as it
// decodes, so the messages that look at the file ahead of the walk, or back at it, decode
// here. The rules are the expander's, its code reader's window included, so that both end an
// image at the same code and leave the file at the same byte.
#pragma once

#include <cstdint>

#include "gif/filescan.h"

enum class DataEnd {
  kEndCode,          // the image's end code
  kAtTerminator,     // the codes ran out at the block terminator, before an end code
  kFileEnds,         // the file ended, or a read failed, first
  kCodeSizeRefused,  // the code-size byte is outside 2 to 9
};

struct DataScan {
  DataEnd end = DataEnd::kFileEnds;
  int16_t root_size = -1;           // the code-size byte; -1 when the file ends before it
  uint64_t pixels = 0;              // colour indexes handed on
  uint64_t transparent_pixels = 0;  // of them the transparent index
  int16_t highest_index = -1;       // the highest of them, as the low byte that is drawn
  bool codes_dropped = false;       // a code named no string and was dropped
  int64_t end_code_offset = -1;     // the byte that holds the end code's last bit
  bool terminator_read = false;     // the reader took in the block terminator
  int16_t block_left = 0;           // data bytes of the current sub-block not yet read
};

// Decodes the image whose code-size byte is the scan's next byte, and leaves the scan where
// the expander leaves the file. transparent_index is -1 for none.
DataScan scan_image_data(FileScan& scan, int16_t transparent_index);

// Follows the sub-blocks on from where scan_image_data stopped, block_left data bytes into
// the current one, to the block terminator: its offset, or -1 when the file ends first.
int64_t data_end_offset(FileScan& scan, int16_t block_left);
