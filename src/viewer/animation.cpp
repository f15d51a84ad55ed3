#include "viewer/animation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "gif/bytereader.h"
#include "machine/videomemory.h"
#include "platform/keyboard.h"
#include "raster/disposal.h"
#include "raster/geometry.h"
#include "raster/putcode.h"

namespace {

constexpr int32_t kEndless = -1;
constexpr int16_t kApplicationIdBytes = 11;  // identifier and authentication code
constexpr uint8_t kLoopSubBlock = 1;
constexpr uint8_t kTransparentFlag = 0x01;

// An image's descriptor values as read, for its disposal.
struct ImageBox {
  uint16_t left = 0, top = 0, width = 0, height = 0, interlaced = 0;
  uint8_t disposal = 0;
};

struct PictureGeometry {
  uint16_t left, top, right, bottom, x, y, dotx, doty, pass, interlaced;
};

bool animating = false;
int32_t first_block = 0;
bool first_round = true;
bool loop_seen = false;
bool loop_extension = false;  // the application extension being read names a loop
int32_t rounds_to_go = 0;     // after this one; kEndless until a key
uint32_t round_images = 0;
constexpr int64_t kNotDue = INT64_MIN;
int64_t image_due_ms = kNotDue;  // when the last image with a delay was due to give way
bool round_has_delays = false;
GraphicsControl next_control;   // applies to the next image only
GraphicsControl image_control;  // of the image being drawn
ImageBox image_box;
bool disposal_pending = false;  // image_box waits to be disposed of before the next image
std::array<uint8_t, kVideoMemoryBytes> screen_before_image{};  // for disposal to previous
std::array<uint8_t, 255> block{};

PictureGeometry saved_geometry() {
  return {LeftEdge, TopEdge, RightEdge, BottomEdge, X, Y, dotx, doty, InterlacePass, Interlaced};
}

void restore_geometry(const PictureGeometry& g) {
  LeftEdge = g.left;
  TopEdge = g.top;
  RightEdge = g.right;
  BottomEdge = g.bottom;
  X = g.x;
  Y = g.y;
  dotx = g.dotx;
  doty = g.doty;
  InterlacePass = g.pass;
  Interlaced = g.interlaced;
}

// The last image's box, placed again as it was drawn; the geometry of the walk is left alone.
void dispose_previous_image() {
  if (!disposal_pending) return;
  disposal_pending = false;
  const PictureGeometry walk = saved_geometry();
  LeftEdge = image_box.left;
  TopEdge = image_box.top;
  Interlaced = image_box.interlaced;
  Set_Image_Geometry(image_box.width, image_box.height);
  Dispose_Image_Box(uint32_t{image_box.width} * image_box.height,
                    image_box.disposal == kDisposeToPrevious ? &screen_before_image : nullptr);
  restore_geometry(walk);
}

// Reads sub-blocks through their terminator, handing each to take with its place in the run;
// the same bytes and the same result as Skip_Blocks.
int16_t read_blocks(void (*take)(int index, int16_t length)) {
  int index = 0;
  int16_t length = Get_Code();
  for (; length > 0; length = Get_Code(), ++index) {
    for (int16_t i = 0; i < length; ++i) {
      const int16_t byte = Get_Code();
      if (byte < 0) return kBlocksCutShort;
      block[static_cast<std::size_t>(i)] = static_cast<uint8_t>(byte);
    }
    take(index, length);
  }
  return length == 0 ? kBlocksSkipped : kBlocksCutShort;
}

// A first block of any other size is a damaged control, skipped as any extension.
void take_control(int index, int16_t length) {
  if (index == 0 && length == kControlBytes) next_control = control_of(block.data());
}

void take_application(int index, int16_t length) {
  if (index == 0) {
    loop_extension = names_loop_application(block.data(), length);
    return;
  }
  if (!loop_extension || loop_seen || !is_loop_sub_block(block.data(), length)) return;
  loop_seen = true;
  const uint16_t count = static_cast<uint16_t>(block[1] | block[2] << 8);
  rounds_to_go = count == 0 ? kEndless : count;
}

}  // namespace

GraphicsControl control_of(const uint8_t* sub_block) {
  return {true, static_cast<uint8_t>((sub_block[0] >> 2) & 0x07),
          static_cast<uint16_t>(sub_block[1] | sub_block[2] << 8),
          (sub_block[0] & kTransparentFlag) ? int16_t{sub_block[3]} : kNoTransparentColor};
}

bool names_loop_application(const uint8_t* sub_block, int16_t length) {
  return length == kApplicationIdBytes &&
         (std::memcmp(sub_block, "NETSCAPE2.0", kApplicationIdBytes) == 0 ||
          std::memcmp(sub_block, "ANIMEXTS1.0", kApplicationIdBytes) == 0);
}

bool is_loop_sub_block(const uint8_t* sub_block, int16_t length) {
  return length >= 3 && sub_block[0] == kLoopSubBlock;
}

void Start_Animation(bool gif89a_file, int32_t first_block_offset) {
  reset_animation();
  animating = gif89a_file;
  first_block = first_block_offset;
}

int16_t Read_Extension(int16_t function_code) {
  if (animating && function_code == kLabelGraphicsControl) return read_blocks(take_control);
  // Only the first round's loop extension counts: later rounds read the same one again.
  if (animating && function_code == kLabelApplication && first_round && !loop_seen) {
    return read_blocks(take_application);
  }
  return Skip_Blocks();
}

void Begin_Image(uint16_t width, uint16_t height) {
  if (!animating) return;
  dispose_previous_image();
  image_control = next_control;
  next_control = GraphicsControl{};
  if (image_control.disposal == kDisposeToPrevious) screen_before_image = video_memory;
  image_box = ImageBox{LeftEdge, TopEdge, width, height, Interlaced, image_control.disposal};
  TransparentColor = image_control.transparent;
}

AnimationStep End_Image() {
  if (!animating) return AnimationStep::kGoOn;
  TransparentColor = kNoTransparentColor;
  ++round_images;
  disposal_pending = image_control.disposal == kDisposeToBackground ||
                     image_control.disposal == kDisposeToPrevious;
  if (!image_control.present) return AnimationStep::kGoOn;
  const uint16_t delay_cs =
      image_control.delay_cs < kShortestDelay_cs ? kSubstituteDelay_cs : image_control.delay_cs;
  round_has_delays = true;
  // Nobody sees the screen: one round, at once.
  if (!screen_on_view()) return AnimationStep::kGoOn;
  // An image is due to give way its delay after the one before it was, so that the time taken
  // to draw and show it does not add to the delay; a walk that has fallen behind by more than
  // the delay starts again from now.
  const int64_t delay_ms = int64_t{delay_cs} * 10;
  const int64_t now_ms = animation_clock_ms();
  image_due_ms = (image_due_ms == kNotDue || image_due_ms < now_ms - delay_ms)
                     ? now_ms + delay_ms
                     : image_due_ms + delay_ms;
  return key_before(image_due_ms) ? AnimationStep::kKeyPressed : AnimationStep::kGoOn;
}

AnimationStep End_Round() {
  if (!animating) return AnimationStep::kGoOn;
  next_control = GraphicsControl{};
  if (rounds_to_go == 0 || !screen_on_view()) return AnimationStep::kGoOn;
  // An endless loop without delays must not spin the processor.
  if (!round_has_delays &&
      key_before(animation_clock_ms() +
                 kLeastRoundWaitPerImage_ms * std::max<uint32_t>(round_images, 1))) {
    return AnimationStep::kKeyPressed;
  }
  if (!Restart_Input(first_block)) return AnimationStep::kGoOn;
  dispose_previous_image();
  if (rounds_to_go != kEndless) --rounds_to_go;
  first_round = false;
  round_images = 0;
  round_has_delays = false;
  return AnimationStep::kAnotherRound;
}

void reset_animation() {
  animating = false;
  first_block = 0;
  first_round = true;
  loop_seen = false;
  loop_extension = false;
  rounds_to_go = 0;
  round_images = 0;
  round_has_delays = false;
  image_due_ms = kNotDue;
  next_control = GraphicsControl{};
  image_control = GraphicsControl{};
  image_box = ImageBox{};
  disposal_pending = false;
  TransparentColor = kNoTransparentColor;
}
