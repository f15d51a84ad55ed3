#include "viewer/gif89ahint.h"

#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "gif/viewing.h"
#include "host/printable.h"
#include "host/settings.h"
#include "host/standardinput.h"
#include "viewer/animation.h"
#include "viewer/scanwalk.h"

namespace {

// What the GIF89a rules would add to the images drawn: what a GIF87a reading leaves out.
struct Features {
  bool transparency = false;
  bool delays = false;
  bool disposal = false;
  bool loops = false;
  bool any() const { return transparency || delays || disposal || loops; }
};

// The walk of the refused file as showing would make it, kept for the hint after drawing.
ScannedWalk shown_walk;

// The last image that draws a pixel, or -1.
int last_drawing_image(const ScannedWalk& walk) {
  for (int i = static_cast<int>(walk.images.size()) - 1; i >= 0; --i) {
    if (walk.images[static_cast<std::size_t>(i)].data.pixels > 0) return i;
  }
  return -1;
}

bool disposes(const ScannedImage& image) {
  return image.control &&
         (image.disposal == kDisposeToBackground || image.disposal == kDisposeToPrevious);
}

// What showing does with the first `count` images that a GIF87a reading does not. An image's
// delay and disposal show only when another image follows it, in this round or the next; a
// loop only when it has two images to show, or one that it clears away each round.
Features features_of_first(const ScannedWalk& walk, std::size_t count) {
  const int last = last_drawing_image(walk);
  const bool blinks = walk.loops && last == 0 && disposes(walk.images[0]);
  const bool rounds_show = walk.loops && (last >= 1 || blinks);
  Features features;
  features.loops = rounds_show;
  for (std::size_t i = 0; i < count && i < walk.images.size(); ++i) {
    const ScannedImage& image = walk.images[i];
    const bool followed = static_cast<int>(i) < last || rounds_show;
    features.transparency = features.transparency || image.data.transparent_pixels > 0;
    features.delays = features.delays || (image.control && followed);
    features.disposal = features.disposal || (disposes(image) && followed);
  }
  return features;
}

uint64_t all_pixels(const ScannedWalk& walk) {
  uint64_t pixels = 0;
  for (const ScannedImage& image : walk.images) pixels += image.data.pixels;
  return pixels;
}

uint64_t visible_pixels(const ScannedWalk& walk) {
  uint64_t pixels = all_pixels(walk);
  for (const ScannedImage& image : walk.images) pixels -= image.data.transparent_pixels;
  return pixels;
}

// ImageMagick as Debian sets it up refuses an image with a longer side.
constexpr uint16_t kLongestSideToCopy = 16384;

// The one image of a still decodes whole and clean, with every index inside the map it is
// drawn with: a GIF87a copy then holds exactly the pixels that showing draws.
bool copies_exactly(const ScannedWalk& walk) {
  if (!walk.walked || !walk.problem.what.empty() || walk.images.size() != 1) return false;
  if (features_of_first(walk, 1).any()) return false;
  const ScannedImage& image = walk.images[0];
  const DataScan& data = image.data;
  return data.end == DataEnd::kEndCode && data.terminator_read && !data.codes_dropped &&
         data.pixels > 0 && data.pixels == uint64_t{image.width} * image.height &&
         image.width <= kLongestSideToCopy && image.height <= kLongestSideToCopy &&
         image.map_entries > 0 && data.highest_index < image.map_entries;
}

bool path_exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// "dir/new.gif" gives "dir/new-gif87.gif", or "dir/new-gif87-2.gif" and on while a file has
// the name or the name of its temporary file; empty when none is free.
std::string free_copy_name(const std::string& name) {
  std::string stem = name;
  const std::size_t dot = stem.find_last_of("./");
  if (dot != std::string::npos && stem[dot] == '.' && dot > 0 && stem[dot - 1] != '/') {
    stem.erase(dot);
  }
  for (int number = 1; number < 100; ++number) {
    const std::string copy =
        stem + "-gif87" + (number == 1 ? "" : "-" + std::to_string(number)) + ".gif";
    if (!path_exists(copy) && !path_exists(copy + ".part")) return copy;
  }
  return "";
}

// One command for a POSIX shell: ImageMagick writes the copy to a temporary file of its own
// (set -C: never one that is there), which is linked to the copy's name only when it is
// whole (ln: never over a file that has the name by then), and removed in any case. The
// colour values stay as the map has them (ImageMagick would take a map that its own gamma
// note calls linear for linear light), and the image keeps its interlacing, which -h draws
// differently.
std::string copy_command(const std::string& name, const std::string& copy, bool interlaced) {
  const std::string part = shell_word(copy + ".part");
  return "(set -C; t=" + part + "; : >\"$t\" && { convert " + shell_word(name) +
         " -set colorspace sRGB" + (interlaced ? " -interlace GIF" : "") +
         " GIF87:- >>\"$t\" && ln \"$t\" " + shell_word(copy) + "; s=$?; rm \"$t\"; exit $s; })";
}

// Every hint says so; a hint after drawing adds what was drawn to it.
constexpr const char* kRefused = "Tavik shows GIF87a files";

std::string show_setting() {
  return setting_with(Setting::kGif89a, Gif89aChoice::kShow);
}

// What kind of file it is, as showing would draw it.
std::string kind_text(const ScannedWalk& walk, const Features& all) {
  if (!walk.walked) return "a GIF89a file";
  if (visible_pixels(walk) == 0) {
    if (!walk.problem.what.empty()) return "a damaged GIF89a file";
    return all_pixels(walk) == 0 ? "a GIF89a file with nothing to draw"
                                 : "a GIF89a file whose every pixel is transparent";
  }
  if (all.delays || all.loops) return "a GIF89a animation";
  if (all.transparency) return "a GIF89a file with transparent pixels";
  return "a GIF89a file";
}

// The advice after "Tavik shows GIF87a files"; drawn_whole: the walk after the refusal has
// shown all of it already.
std::string advice_text(const ScannedWalk& walk, const Features& all, bool drawn_whole) {
  if (walk.walked && visible_pixels(walk) == 0) {
    if (walk.problem.what.empty()) return "";
    return ", and " + show_setting() + " shows nothing of it either: " + walk.problem.what;
  }
  std::string advice =
      std::string(drawn_whole ? ". To show it without the refusal" : ". To show it") +
      ", run it with " + show_setting();
  if (!walk.walked) return advice;
  if (all.delays || all.loops) {
    advice += " (no GIF87a file holds its animation)";
  } else if (all.transparency) {
    advice += " (no GIF87a file shows them so)";
  } else if (all.disposal) {
    advice += " (no GIF87a file clears its images away)";
  }
  if (!walk.problem.what.empty()) {
    return advice + ", which shows it as far as its damage: " + walk.problem.what;
  }
  const std::string name(gif_name.data());
  if (!copies_exactly(walk) || picture_is_standard_input() || printable(name) != name) {
    return advice;
  }
  const std::string copy = free_copy_name(name);
  if (copy.empty()) return advice;
  return advice + ", or write a GIF87a copy beside it: " +
         copy_command(name, copy, walk.images[0].interlaced);
}

// The walk after the refusal drew all that showing draws: the setting would show no more.
constexpr const char* kDrawnWhole = ", and drew it whole all the same";

std::string hint_with(const std::string& drawn) {
  const Features all = features_of_first(shown_walk, shown_walk.images.size());
  const std::string kind = kind_text(shown_walk, all) + "; " + kRefused;
  if (drawn == kDrawnWhole && !shown_walk.problem.what.empty()) {
    return kind + ", and drew it all the same, as far as its damage: " + shown_walk.problem.what;
  }
  return kind + drawn + advice_text(shown_walk, all, drawn == kDrawnWhole);
}

// What the images that the walk after the refusal began, from the file's first block on, show
// of it: all of it, or what they leave out. That walk reads the same blocks by the GIF87a rules
// and stops at the first image without an end code, having drawn it as showing does. Images
// drawn after a global map were read from its bytes, which say nothing of the file.
std::string drawn_text(int images_begun) {
  const ScannedWalk& walk = shown_walk;
  const int last = last_drawing_image(walk);
  if (!walk.walked || walk.global_map || last < 0) return "";
  const auto begun = static_cast<std::size_t>(images_begun);
  bool same_blocks = begun <= walk.images.size();
  for (std::size_t i = 0; i < begun && same_blocks; ++i) {
    same_blocks = !walk.images[i].reserved_size_bit;
  }
  if (!same_blocks) return ", and drew its images by the GIF87a rules";
  const Features left_out = features_of_first(walk, begun);
  const auto to_draw = static_cast<std::size_t>(last) + 1;
  std::string text;
  if (begun < to_draw) {
    text = ", and drew " + std::to_string(begun) + " of its " + std::to_string(to_draw) + " images";
  } else if (!left_out.any()) {
    return kDrawnWhole;
  } else {
    text = to_draw == 1 ? ", and drew its image" : ", and drew its images";
  }
  std::vector<const char*> names;
  if (left_out.transparency) names.push_back("transparency");
  if (left_out.delays) names.push_back("delays");
  if (left_out.disposal) names.push_back("disposal");
  if (left_out.loops) names.push_back("loops");
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += i == 0 ? std::string(begun < to_draw ? "," : "") +
                         (begun == 1 ? " without its " : " without their ")
                   : (i + 1 == names.size() ? " and " : ", ");
    text += names[i];
  }
  return text;
}

}  // namespace

std::string gif89a_hint() {
  shown_walk = scan_walk_as_shown();
  return hint_with("");
}

std::string gif89a_hint_after_drawing(int images_begun) {
  return hint_with(drawn_text(images_begun));
}
