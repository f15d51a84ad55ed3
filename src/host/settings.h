// The settings that come from the environment; the command line stays the program's own. One
// table holds each setting's name, values and help line: the parsing, --help, the closing
// text's list and every hint that names a setting take them from there.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// The choices of each setting, in the order of its values in the table; the first is the
// default.
enum class DisplayChoice { kAuto, kWindow, kTerminal, kNone };
// kAuto lets the terminal's answers and description decide.
enum class TerminalChoice { kAuto, kSixel, kKitty, kIterm, kSymbols };
// kAuto: tones while the screen is on view, silence in a headless viewing; kOn: tones always.
enum class AudioChoice { kAuto, kOn, kNone };
// kRefuse keeps the GIF87a signature check; kShow shows GIF89a files with their animation.
enum class Gif89aChoice { kRefuse, kShow };
// kScreen: the 640 by 200 screen as it is, its pixel shape noted; kFourThree: each pixel a
// 5 by 12 block, 3,200 by 2,400 in all, the display's 4:3 shape for any viewer.
enum class SnapshotShape { kScreen, kFourThree };

// The settings, in the order that lists of them follow.
enum class Setting { kDisplay, kTerminal, kSnapshot, kAudio, kGif89a, kSnapshotShape };

struct SettingEntry {
  Setting setting;
  const char* name;                     // the environment variable
  std::span<const char* const> values;  // empty: the value is a path
  const char* help;                     // what it does, for --help
};

inline constexpr std::size_t kSettingCount = 6;
extern const std::array<SettingEntry, kSettingCount> kSettings;

const SettingEntry& setting_entry(Setting setting);
const char* setting_name(Setting setting);
// "NAME=value" for one of the setting's choices, as a hint writes it.
std::string setting_with_value(Setting setting, std::size_t value_index);
template <typename Choice>
std::string setting_with(Setting setting, Choice choice) {
  return setting_with_value(setting, static_cast<std::size_t>(choice));
}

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

// The value of NAME in envp (a null-terminated "NAME=value" list), or null.
const char* lookup(const char* const* envp, std::string_view name);

// Reads the settings from envp. An unknown value keeps the default and adds a line to *errors.
Settings read_settings(const char* const* envp, std::string* errors);
