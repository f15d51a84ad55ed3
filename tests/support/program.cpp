/*
 * Brings the program's global state back to a known start and runs it on files held in memory,
 * either through its main or through the picture walk alone. A test calls reset_program first,
 * then changes settings and adds files, since the reset drops both, and then starts the run.
 * video_memory_after does all of this in one call.
 */
#include "support/program.h"

#include <deque>
#include <string>

#include "color/colormap.h"
#include "frontends/snapshot.h"
#include "gif/bytereader.h"
#include "gif/gifreade.h"
#include "gif/viewing.h"
#include "host/problems.h"
#include "host/settings.h"
#include "lzw/expander.h"
#include "machine/textscreen.h"
#include "platform/files.h"
#include "platform/video.h"
#include "raster/geometry.h"
#include "support/memoryfiles.h"
#include "support/recording.h"
#include "viewer/animation.h"
#include "viewer/driver.h"
#include "viewer/walker.h"

namespace {
// The bytes must outlive every open of the memory file.
std::deque<std::vector<uint8_t>> file_contents;
}  // namespace

void reset_program() {
  use_recording_front_end();
  on_leaving_graphics(write_snapshot_if_asked);
  reset_snapshot();
  reset_problems();
  // The memory files point into file_contents, so they are dropped before the bytes are freed.
  reset_files();
  file_contents.clear();
  reset_video();
  reset_text_screen();
  reset_viewing();
  reset_byte_reader();
  reset_color_maps();
  reset_geometry();
  reset_expander();
  reset_descriptor_readers();
  reset_animation();
}

// Does not reset anything, so files and settings prepared before it count. The closing null is
// left out of the count: one argument makes three entries in argv and a count of 2.
void run_tavik(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"tavik"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  tavik_main(static_cast<int16_t>(argv.size() - 1), argv.data());
}

VideoMemory video_memory_after(const std::vector<uint8_t>& bytes, uint8_t vmode, bool gif89a_shown,
                               int64_t key_ms) {
  reset_program();
  settings.gif89a = gif89a_shown ? Gif89aChoice::kShow : Gif89aChoice::kRefuse;
  // Must follow reset_program, which clears any scheduled key.
  scheduled_key_ms = key_ms;
  VMode = vmode;
  add_file("walked.gif", bytes);
  set_video_mode(kGraphicsMode);
  gif_file = file_open("walked.gif", 0);
  DisplayPictures(RGBColor);
  file_close(gif_file);
  return video_memory;
}

// Keeps its own copy, so the caller may pass a temporary. A deque's push_back leaves the earlier
// elements where they are, and their bytes stay valid for files already added.
void add_file(const std::string& name, const std::vector<uint8_t>& bytes,
              std::size_t fail_at_byte) {
  file_contents.push_back(bytes);
  add_memory_file(name.c_str(), file_contents.back().data(), file_contents.back().size(),
                  fail_at_byte);
}
