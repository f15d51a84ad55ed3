/*
 * Walks one GIF held in memory and writes a line of text for each moment at which its effects can
 * be seen. trace_walk installs a front end and a file service whose functions append to the trace
 * that a global pointer names, lets the walk run to its end, then adds a last line with the state
 * left behind. One trace per path goes to first_difference, which compares them line by line. All
 * this state is global, so only one walk can be traced at a time.
 */
#include "support/pathcompare.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "color/colormap.h"
#include "frontends/frontend.h"
#include "gif/bytereader.h"
#include "gif/viewing.h"
#include "host/settings.h"
#include "lzw/expander.h"
#include "lzw/pathchoice.h"
#include "platform/files.h"
#include "platform/video.h"
#include "raster/geometry.h"
#include "support/program.h"
#include "viewer/walker.h"

namespace {

// Set only while trace_walk runs, to its local trace. note() follows it without a check, so the
// hooks below may be called only in that time.
WalkTrace* tracing = nullptr;

// Multiplying by an odd number modulo 2^64 loses nothing, so two inputs of one length that differ
// in a single byte always give different digests. An empty range gives the start value.
uint64_t digest(const uint8_t* bytes, std::size_t size) {
  uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211u;
  return hash;
}

// The reader's position is part of the line so that a path which consumes the file at another pace
// is caught even where the pixels agree.
void note(const char* what) {
  char line[160];
  std::snprintf(line, sizeof line, "%s: video %016llx, reader %d/%d", what,
                static_cast<unsigned long long>(digest(video_memory.data(), video_memory.size())),
                buf_index, buf_count);
  tracing->moments.push_back(line);
}

// Answers at once with key 0, so that a traced walk does not block.
bool note_key_wait(uint8_t* key) {
  note("key wait");
  *key = 0;
  return true;
}
void note_beep(uint16_t divisor) {
  note(("beep " + std::to_string(divisor)).c_str());
}

// An animation's clock runs only in its pauses, and a key at a fixed time ends an endless one.
int64_t traced_clock_ms = 0;
int64_t traced_key_ms = 0;
// Later than any pause can end, so the comparison in note_key_pause needs no separate test for a
// key already used.
constexpr int64_t kNoKey = INT64_MAX;

// A key due exactly at a pause's end still ends it. With the key at 5000 and the clock at 4950, a
// pause of 100 would end at 5050: the clock stops at 5000 and the walk is told of a key. The key
// then counts as used, so later pauses run their full length.
bool note_key_pause(uint32_t duration_ms) {
  note(("pause " + std::to_string(duration_ms)).c_str());
  const int64_t end_ms = traced_clock_ms + duration_ms;
  if (traced_key_ms <= end_ms) {
    traced_clock_ms = std::max(traced_clock_ms, traced_key_ms);
    traced_key_ms = kNoKey;
    return true;
  }
  traced_clock_ms = end_ms;
  return false;
}
int64_t traced_clock() {
  return traced_clock_ms;
}

const FrontEnd tracing_front_end{.name = "tracing",
                                 .key_wait = note_key_wait,
                                 .beeped = note_beep,
                                 .key_pause = note_key_pause,
                                 .clock_ms = traced_clock};

// The front end may show video memory at any read of the file, so each read is a moment; it
// is noted before the read, with the file's bytes served as the memory files serve them.
const FileService* traced_files = nullptr;

int16_t open_traced(const char* name) {
  return traced_files->open(name);
}
int16_t read_traced(int16_t handle, uint8_t* buffer, uint16_t count) {
  note("file read");
  return traced_files->read(handle, buffer, count);
}
void close_traced(int16_t handle) {
  traced_files->close(handle);
}
int32_t seek_traced(int16_t handle, int32_t offset) {
  return traced_files->seek(handle, offset);
}
const FileService tracing_files{
    .open = open_traced, .read = read_traced, .close = close_traced, .seek = seek_traced};

// Noted before the match, so the line shows the screen as it was when the walk asked for the new
// colours.
void note_and_match_colours() {
  note("colour map");
  RGBColor();
}

}  // namespace

WalkTrace trace_walk(const std::vector<uint8_t>& bytes, uint8_t vmode, bool run_path,
                     std::size_t fail_at_byte, bool gif89a_shown) {
  WalkTrace trace;
  // Comes before all the other steps: it installs the recording front end, default settings and an
  // empty set of files, and would undo them.
  reset_program();
  if (gif89a_shown) settings.gif89a = Gif89aChoice::kShow;
  traced_clock_ms = 0;
  traced_key_ms = kTracedAnimationKey_ms;
  front_end = &tracing_front_end;
  tracing = &trace;
  add_file("traced.gif", bytes, fail_at_byte);
  // Adding the file has just put the memory files in place, so this saves their service for the
  // wrappers to forward to. Were the file added after the swap, it would displace the tracing
  // service and no read would be noted.
  traced_files = file_service;
  file_service = &tracing_files;
  VMode = vmode;
  run_path_enabled = run_path;
  set_video_mode(kGraphicsMode);
  gif_file = file_open("traced.gif", 0);
  DisplayPictures(note_and_match_colours);
  note("end of walk");
  char line[200];
  // Two paths can leave the same screen but stop at different places in the image or the code
  // stream, which would only show in a later image. This line is taken before Reset_Input and the
  // close, so it holds what the walk itself left.
  std::snprintf(line, sizeof line,
                "left at X %u Y %u dotx %u doty %u pass %u; codes at bit %d of %d, block %d, "
                "terminator %s, size %d, next %d, limit %d, window %016llx",
                X, Y, dotx, doty, InterlacePass, Bit_Offset, Window_Data_Bits, Block_Left,
                Terminator_Read() ? "read" : "not read", Code_Size, Next_Free, Size_Limit,
                static_cast<unsigned long long>(digest(Code_Window.data(), Code_Window.size())));
  trace.moments.push_back(line);
  Reset_Input();
  file_close(gif_file);
  file_service = traced_files;
  // Keeps a per-pixel trace from leaving the run path switched off for whatever runs next.
  run_path_enabled = true;
  tracing = nullptr;
  return trace;
}

// The first point means no failure. The step is rounded up to keep within `most`, which must be at
// least 1: 10 reads and a limit of 4 give a step of (10 + 3) / 4 = 3, so reads 0, 3, 6 and 9 fail
// in turn.
std::vector<std::size_t> read_failure_points(std::size_t file_size, std::size_t most) {
  std::vector<std::size_t> points{static_cast<std::size_t>(-1)};
  const std::size_t reads = file_size / kBufferBytes + 1;
  const std::size_t step = reads > most ? (reads + most - 1) / most : 1;
  for (std::size_t read = 0; read < reads; read += step) points.push_back(read * kBufferBytes);
  return points;
}

// The message names the paths by argument position, so the per-pixel trace must come first.
// Lengths are compared last, when one trace is known to begin with the whole of the other.
std::string first_difference(const WalkTrace& reference, const WalkTrace& runs) {
  const std::size_t common = std::min(reference.moments.size(), runs.moments.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (reference.moments[i] != runs.moments[i]) {
      return "moment " + std::to_string(i) + ": per-pixel path \"" + reference.moments[i] +
             "\", run path \"" + runs.moments[i] + "\"";
    }
  }
  if (reference.moments.size() != runs.moments.size()) {
    return "per-pixel path " + std::to_string(reference.moments.size()) + " moments, run path " +
           std::to_string(runs.moments.size());
  }
  return "";
}
