/*
 * Checks what the program does when a library it loads at run time is absent or lacks the
 * functions looked for. replace_shared_library makes a soname open another file; a test then calls
 * the loader, or a feature built on it, and reads reported_problems. This state is shared by the
 * whole process, so the fixture resets it around each test, and a replacement has to come after
 * the reset and before the first load.
 */
#include "host/sharedlibrary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "frontends/audio.h"
#include "frontends/snapshot.h"
#include "frontends/terminal/indexedpng.h"
#include "frontends/terminal/sixelimage.h"
#include "frontends/terminal/terminalpicture.h"
#include "frontends/window.h"
#include "host/chafalibrary.h"
#include "host/pnglibrary.h"
#include "host/problems.h"
#include "host/sdllibrary.h"
#include "host/sixellibrary.h"

namespace {

void reset_libraries() {
  reset_shared_libraries();
  reset_sdl_library();
  reset_chafa_library();
  reset_sixel_library();
  reset_png_library();
  // The problems are cleared as well, so that a count of 1 in a test is that test's own.
  reset_problems();
}

// Every library is loaded afresh in each test, and as installed after it.
class MissingLibrary : public ::testing::Test {
 protected:
  void SetUp() override { reset_libraries(); }
  void TearDown() override { reset_libraries(); }
};

struct LibraryCase {
  const char* soname;
  bool (*load)();
  // The words the report puts after "for", as in "could not load libpng16.so.16 for PNG pictures:
  // ".
  const char* needed_for;
};

const LibraryCase kLibraries[] = {
    {kSdlSoname, load_sdl_library, "the window and sound"},
    {kChafaSoname, load_chafa_library, "the terminal's description"},
    {kSixelSoname, load_sixel_library, "sixel pictures"},
    {kPngSoname, load_png_library, "PNG pictures"},
};

// What stands in for the library, and what dlerror says of it.
struct Replacement {
  const char* library;
  // Only a part of dlerror's text. For libm.so.6 the name of the missing function follows, and
  // that differs from library to library.
  const char* error;
};

// One not installed, and one that opens but has none of the functions looked for.
const Replacement kReplacements[] = {
    {"libtavik-absent.so.0", "libtavik-absent.so.0: cannot open shared object file"},
    {"libm.so.6", "libm.so.6: undefined symbol: "},
};

TEST_F(MissingLibrary, InstalledLibrariesLoad) {
  // This needs the real libraries on the machine that runs the tests.
  for (const LibraryCase& c : kLibraries) EXPECT_TRUE(c.load()) << c.soname;
  EXPECT_TRUE(reported_problems().empty());
}

TEST_F(MissingLibrary, FailsForTheRunAndIsReportedWithDlerrorsText) {
  for (const LibraryCase& c : kLibraries) {
    for (const Replacement& r : kReplacements) {
      // The fixture resets once per test, but this loop makes 4 times 2 loads that must each start
      // afresh.
      reset_libraries();
      replace_shared_library(c.soname, r.library);
      EXPECT_FALSE(c.load()) << c.soname << " as " << r.library;
      // The second call must fail too, without adding a second line to the problems.
      EXPECT_FALSE(c.load()) << c.soname << " as " << r.library;
      // An assertion that stops the test, since the next line takes element 0.
      ASSERT_EQ(reported_problems().size(), 1u) << c.soname << " as " << r.library;
      const std::string& line = reported_problems()[0];
      const std::string start =
          std::string("tavik: could not load ") + c.soname + " for " + c.needed_for + ": ";
      EXPECT_EQ(line.substr(0, start.size()), start) << line;
      EXPECT_NE(line.find(r.error, start.size()), std::string::npos) << line;
    }
  }
}

TEST_F(MissingLibrary, IsNotUsedHalf) {
  // GLib, which libchafa comes with, loads but has none of its functions.
  replace_shared_library(kChafaSoname, "libglib-2.0.so.0");
  EXPECT_FALSE(load_chafa_library());
  // After a failed load the pointers must be null, not left over from a partial lookup.
  EXPECT_EQ(chafa.term_db_detect, nullptr);
  EXPECT_EQ(chafa.term_info_unref, nullptr);
}

TEST_F(MissingLibrary, WithoutSdlThereIsNoWindowAndNoTone) {
  replace_shared_library(kSdlSoname, "libtavik-absent.so.0");
  // The environment names a driver and a display, so that the missing library is the reason left
  // for having no window.
  const char* const environment[] = {"SDL_VIDEODRIVER=dummy", "DISPLAY=:0", nullptr};
  EXPECT_FALSE(window_display_available(environment));
  EXPECT_EQ(window_unavailable_reason(), "libSDL2-2.0.so.0 could not be loaded");
  EXPECT_FALSE(play_tone(440.0));
  audio_shut_down();
  // The window and the tone both need SDL, yet the failed load is reported once.
  EXPECT_EQ(reported_problems().size(), 1u);
}

TEST_F(MissingLibrary, WithoutChafaTheTerminalsAnswersAloneChoose) {
  replace_shared_library(kChafaSoname, "libtavik-absent.so.0");
  // TERM names kitty in every case, but the first still expects symbols: without chafa the
  // variable does not choose the picture kind.
  const char* const kitty_terminal[] = {"TERM=xterm-kitty", nullptr};
  TerminalAnswers kitty;
  kitty.kitty_images = true;
  kitty.attributes_seen = true;
  const struct {
    TerminalChoice asked;
    TerminalAnswers answers;
    PictureKind kind;
  } cases[] = {
      {TerminalChoice::kAuto, TerminalAnswers{}, PictureKind::kSymbols},
      {TerminalChoice::kAuto, kitty, PictureKind::kKitty},
      {TerminalChoice::kSixel, TerminalAnswers{}, PictureKind::kSixel},
  };
  for (const auto& c : cases) {
    const PictureMode mode = choose_picture_mode(kitty_terminal, c.asked, c.answers);
    EXPECT_EQ(mode.kind, c.kind);
    // No case sets true_color in its answers, so 16 colours are expected even for kitty.
    EXPECT_EQ(mode.colors, PictureColors::k16);
  }
  EXPECT_EQ(reported_problems().size(), 1u);
}

TEST_F(MissingLibrary, WithoutLibsixelThereAreNoSixels) {
  replace_shared_library(kSixelSoname, "libtavik-absent.so.0");
  // The image has pixels, so the empty result comes from the missing library and not from an empty
  // picture.
  const IndexedImage image{2, 1, {1, 2}};
  EXPECT_EQ(sixel_image_sequence(image), "");
  EXPECT_EQ(reported_problems().size(), 1u);
}

TEST_F(MissingLibrary, WithoutLibpngThereAreNoPngPicturesAndASnapshotSaysWhy) {
  replace_shared_library(kPngSoname, "libtavik-absent.so.0");
  const IndexedImage image{2, 1, {1, 2}};
  EXPECT_EQ(indexed_png(image), "");
  // The process id keeps runs side by side from sharing a file, which would upset the check that
  // none was made.
  const std::string path =
      ::testing::TempDir() + "tavik-no-libpng-" + std::to_string(::getpid()) + ".png";
  std::string error;
  EXPECT_FALSE(write_snapshot(path, &error));
  EXPECT_EQ(error, "libpng16.so.16 could not be loaded");
  EXPECT_FALSE(std::ifstream(path).good());
  EXPECT_EQ(reported_problems().size(), 1u);
}

}  // namespace
