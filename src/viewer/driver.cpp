/*
 * Takes the command line to a picture on the screen and back to text mode. tavik_main checks the
 * arguments, leaves the name in gif_name and the switches in VMode, and tries the file with a test
 * open. DisplayThePictures then reads those globals, opens the file again into gif_file and draws
 * in graphics mode. A refused command line ends at the usage text, while the other paths end at
 * the closing banner, and both return 0.
 */
#include "viewer/driver.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "color/colormap.h"
#include "gif/bytereader.h"
#include "gif/viewing.h"
#include "host/printable.h"
#include "host/problems.h"
#include "host/settings.h"
#include "machine/textscreen.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/video.h"
#include "viewer/walker.h"

namespace {

constexpr uint8_t kReadOnly = 0;

// The name as the screen may show it: control characters escaped.
void print_could_not_open() {
  // errno is saved first because printing may change it before strerror gets to read it.
  const int open_error = errno;
  console_printf("could not open %s\n", printable(gif_name.data()).c_str());
  report_viewing_problem(std::strerror(open_error));
}

void print_usage() {
  console_printf("USAGE: Tavik name.GIF -c -w -h\n\n");
  console_printf("             -c 122 colors; otherwise 16 CGA colors\n");
  console_printf("             -w display half width picture\n");
  console_printf("             -h display half high picture");
}

// The settings' names, two rows' worth of the 80-column screen, and where they are told.
void print_settings_list() {
  constexpr std::size_t kColumns = 80;
  std::string line = "  Settings:";
  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    const std::string name =
        std::string(kSettings[i].name) + (i + 1 < kSettings.size() ? "," : ";");
    // A name joins the line only while the total stays below 80. With 70 characters on the line, a
    // name of 8 with its comma makes 79 and fits, while one of 9 makes 80 and starts a new line.
    if (line.size() + 1 + name.size() >= kColumns) {
      console_printf("%s\n", line.c_str());
      // One space here and one before each name indent a continued line by two columns.
      line = " ";
    }
    line += " " + name;
  }
  console_printf("%s see the manual page, tavik(1).\n", line.c_str());
}

void print_closing_banner() {
  place_cursor(7, 1);
  console_printf("Tavik GIF87a viewer, copyright (c) 2026 the Tavik developers.\n");
  console_printf("The Graphics Interchange Format is copyright CompuServe Incorporated.\n\n");
  console_printf("G.I.F.- Graphics Interchange Format\n");
  console_printf("GIF is a trademark of CompuServe Incorporated.\n");
  place_cursor(15, 1);
  console_printf("Tavik shows GIF87a pictures as a 640 by 200, 16-colour PC display would.\n");
  console_printf("  tavik name.gif [-c] [-w] [-h]\n");
  console_printf("    -c  match colours to 122 two-pixel mixtures of the 16\n");
  console_printf("    -w  half width     -h  half height\n");
  print_settings_list();
  console_printf("Tavik comes with no warranty.");
}

char fold_case(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Byte by byte over the whole argument; only the letters A to Z are folded.
bool same_switch(const char* argument, const char* option) {
  for (;; ++argument, ++option) {
    // Comparing before testing for the end makes a mere prefix fail: "-cx" differs from "-c" where
    // the option has its final zero byte. "-C" matches, since both sides are folded.
    if (fold_case(*argument) != fold_case(*option)) return false;
    if (*argument == '\0') return true;
  }
}

// 0 means "not a switch" to both callers, so an option's flag has to be nonzero.
uint8_t switch_flag(const char* argument) {
  if (same_switch(argument, "-c")) return kColorsOption;
  if (same_switch(argument, "-w")) return kHalfWidthOption;
  if (same_switch(argument, "-h")) return kHalfHeightOption;
  return 0;
}

// Why the command line gets the usage text, for standard error: the text itself does not say.
void report_usage_reason(const char* file_name, const char* refused) {
  // Tested before the refused argument itself: for "tavik -c new.gif" the refused argument is
  // new.gif, and calling it a second file name would mislead.
  if (switch_flag(file_name) != 0) {
    report_problem("tavik: the file name comes first, then the switches");
  } else if (refused[0] == '-') {
    report_problem("tavik: unknown switch " + printable(refused) +
                   "; the switches are -c, -w and -h");
  } else if (refused[0] == '\0') {
    report_problem("tavik: an empty argument is not a switch");
  } else {
    report_problem("tavik: only one file name; " + shell_word(printable(refused)) +
                   " is a second one");
  }
}

}  // namespace

int16_t tavik_main(int16_t argc, const char* const* argv) {
  clear_screen();
  place_cursor(5, 1);
  console_printf("Tavik GIF87a viewer. Copyright (c) 2026 the Tavik developers.");
  place_cursor(7, 1);
  console_printf("GIF is a trademark of CompuServe Incorporated.");
  place_cursor(11, 1);
  if (argc <= 1) {
    print_usage();
    return 0;
  }
  // gif_name holds 127 bytes; a longer name is refused rather than cut to another file's name.
  if (std::strlen(argv[1]) >= kGifNameBytes) {
    print_usage();
    report_problem("tavik: the file name is longer than " + std::to_string(kGifNameBytes - 1) +
                   " bytes");
    return 0;
  }
  // The length check above leaves room for the terminating zero, so this copy needs that check to
  // stay before it.
  std::strcpy(gif_name.data(), argv[1]);
  VMode = 0;
  for (int16_t i = 2; i < argc; ++i) {
    const uint8_t flag = switch_flag(argv[i]);
    if (flag == 0) {
      print_usage();
      report_usage_reason(argv[1], argv[i]);
      return 0;
    }
    // The flags are combined by OR, so switches may come in any order and a repeated one changes
    // nothing.
    VMode |= flag;
  }
  // An empty name is not reported as an error: nothing is opened and the closing banner follows.
  if (gif_name[0] != '\0') {
    // A trial open while the screen is still in text mode, so that a file that cannot be opened
    // never causes a switch to graphics. The handle is closed again because DisplayThePictures
    // opens its own.
    gif_file = file_open(gif_name.data(), kReadOnly);
    if (gif_file == kOpenFailed) {
      print_could_not_open();
    } else {
      file_close(gif_file);
      DisplayThePictures();
    }
  }
  clear_screen();
  print_closing_banner();
  return 0;
}

void DisplayThePictures() {
  set_video_mode(kGraphicsMode);
  gif_file = file_open(gif_name.data(), kReadOnly);
  // The file can disappear between the two opens, so this one is checked as well; either way the
  // function goes on to restore text mode.
  if (gif_file == kOpenFailed) {
    print_could_not_open();
  } else {
    // RGBColor is handed over as a routine to call, not called here: it fills ColrMap from
    // whichever map ColorMapSource names at that moment.
    DisplayPictures(RGBColor);
    Reset_Input();
    file_close(gif_file);
  }
  set_video_mode(kTextMode);
}
