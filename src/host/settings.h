// The settings that come from the environment; the command line stays the program's own.
#pragma once

#include <string>
#include <string_view>

enum class DisplayChoice { kAuto, kWindow, kTerminal, kNone };
// kAuto: tones while the screen is on view, silence in a headless viewing; kOn: tones always.
enum class AudioChoice { kAuto, kOn, kNone };
// kScreen: the 640 by 200 screen as it is, its pixel shape noted; kFourThree: each pixel a
// 5 by 12 block, 3,200 by 2,400 in all, the display's 4:3 shape for any viewer.
enum class SnapshotShape { kScreen, kFourThree };
// How the terminal shows the graphics screen; kAuto lets the terminal's description decide.
enum class TerminalChoice { kAuto, kSixel, kKitty, kIterm, kSymbols };
// kRefuse keeps the GIF87a signature check; kShow shows GIF89a files with their animation.
enum class Gif89aChoice { kRefuse, kShow };

struct Settings {
  DisplayChoice display = DisplayChoice::kAuto;
  AudioChoice audio = AudioChoice::kAuto;
  TerminalChoice terminal = TerminalChoice::kAuto;
  Gif89aChoice gif89a = Gif89aChoice::kRefuse;
  std::string snapshot_path;  // empty: no snapshot
  SnapshotShape snapshot_shape = SnapshotShape::kScreen;
};

extern Settings settings;
// The environment the settings came from, for the terminal's description.
extern const char* const* settings_environment;

// Reads TAVIK_* from envp (a null-terminated "NAME=value" list). An unknown value keeps the
// default and adds a line to *errors.
// The value of NAME in envp, or null.
const char* lookup(const char* const* envp, std::string_view name);

Settings read_settings(const char* const* envp, std::string* errors);
