/*
 * Answers a command line whose only argument is --help or --version, and leaves any other to the
 * caller. A file of that name takes precedence, so the argument is looked up on disk before it is
 * compared with the two words. The return value tells the caller whether the answer has been given
 * and nothing remains to be shown.
 */
#include "help.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kHelp =
    "Usage: tavik FILE [-c] [-w] [-h]\n"
    "Shows a GIF87a picture as a 640 by 200, 16-colour PC graphics display would.\n"
    "\n"
    "  -c  match colours to 122 two-pixel mixtures of the 16 display colours;\n"
    "      every picture pixel takes two screen pixels\n"
    "  -w  half width: every second column is left out\n"
    "  -h  half height: every second row is left out\n"
    "The switches follow the file name, in any order and either case. The file name -\n"
    "reads the picture from standard input (unless a file has that name).\n"
    "\n"
    "Settings, from the environment:\n"
    "  TAVIK_GIF89A          refuse or show: show GIF89a files too, with their animation\n"
    "                        (nearly every GIF file today is GIF89a)\n"
    "  TAVIK_DISPLAY         auto, window, terminal or none: where the screen is shown\n"
    "  TAVIK_TERMINAL        auto, kitty, sixel, iterm or symbols: how a terminal shows it\n"
    "  TAVIK_SNAPSHOT        a path: the screen is saved there when the viewing ends\n"
    "                        (a name ending in .png gets a PNG, any other the video memory)\n"
    "  TAVIK_SNAPSHOT_SHAPE  screen or 4:3: a PNG of 640 by 200, or of 3,200 by 2,400\n"
    "                        that any viewer shows in the display's 4:3 shape\n"
    "  TAVIK_AUDIO           auto, on or none: the tones at the end of a file and on a read\n"
    "                        error (auto: none when nothing shows the screen)\n"
    "\n"
    "The manual: man tavik (in the source tree: man -l docs/tavik.1).\n";

// lstat does not follow links, so a symbolic link of that name counts even when its target is
// gone. Any failure of the call, not just a missing file, counts as no file.
bool file_exists(const char* name) {
  struct stat status {};
  return ::lstat(name, &status) == 0;
}

}  // namespace

bool answer_help_or_version(int argc, const char* const* argv) {
  // argc includes the program's own name, so 2 means exactly one argument: "tavik --help -c" has 3
  // and is left to the caller. This test comes first because argv[1] may be null with fewer.
  if (argc != 2 || file_exists(argv[1])) return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("tavik %s\n", TAVIK_VERSION);
  } else {
    return false;
  }
  return true;
}
