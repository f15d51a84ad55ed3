/*
 * Holds the table of environment settings and turns an environment list into a Settings value.
 * Each choice is looked up by its table name and matched against the allowed texts, whose
 * positions are the enum values. Texts that match nothing become error lines while the default
 * stays in force. The snapshot path is copied as given.
 */
#include "host/settings.h"

#include <cstring>

#include "host/printable.h"

Settings settings;
const char* const* settings_environment = nullptr;

namespace {

// Each list in the order of its setting's choices.
constexpr std::array<const char*, 4> kDisplayValues{"auto", "window", "terminal", "none"};
constexpr std::array<const char*, 5> kTerminalValues{"auto", "sixel", "kitty", "iterm", "symbols"};
constexpr std::array<const char*, 3> kAudioValues{"auto", "on", "none"};
constexpr std::array<const char*, 2> kGif89aValues{"refuse", "show"};
constexpr std::array<const char*, 2> kShapeValues{"screen", "4:3"};

}  // namespace

// The entries must stand in the order of the Setting enum, since setting_entry uses the enum value
// as the index.
const std::array<SettingEntry, kSettingCount> kSettings{{
    {Setting::kDisplay, "TAVIK_DISPLAY", kDisplayValues, "where the screen is shown"},
    {Setting::kTerminal, "TAVIK_TERMINAL", kTerminalValues, "how a terminal shows it"},
    {Setting::kSnapshot,
     "TAVIK_SNAPSHOT",
     {},
     "a path: the screen is saved there when the viewing ends (a name ending in .png gets a "
     "PNG, any other the video memory)"},
    {Setting::kAudio, "TAVIK_AUDIO", kAudioValues,
     "the tones at the end of a file and on a read error (auto: none when nothing shows the "
     "screen)"},
    {Setting::kGif89a, "TAVIK_GIF89A", kGif89aValues,
     "show GIF89a files too, with their animation (nearly every GIF file today is GIF89a)"},
    {Setting::kSnapshotShape, "TAVIK_SNAPSHOT_SHAPE", kShapeValues,
     "a PNG of 640 by 200, or of 3,200 by 2,400 that any viewer shows in the display's 4:3 "
     "shape"},
}};

const SettingEntry& setting_entry(Setting setting) {
  return kSettings[static_cast<std::size_t>(setting)];
}

const char* setting_name(Setting setting) {
  return setting_entry(setting).name;
}

// value_index must be below the size of the entry's values, so a path setting, which has none,
// cannot be used here. kDisplay with 2 gives "TAVIK_DISPLAY=terminal".
std::string setting_with_value(Setting setting, std::size_t value_index) {
  const SettingEntry& entry = setting_entry(setting);
  return std::string(entry.name) + "=" + entry.values[value_index];
}

// When a name occurs twice, the first entry wins. The result points into the entry itself, so it
// lives only as long as envp's strings.
const char* lookup(const char* const* envp, std::string_view name) {
  // A value may be empty: "NAME=".
  for (const char* const* entry = envp; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // The size test keeps text[name.size()] in range; the '=' test keeps TAVIK_SNAPSHOT from
    // matching "TAVIK_SNAPSHOT_SHAPE=4:3".
    if (text.size() > name.size() && text.substr(0, name.size()) == name &&
        text[name.size()] == '=') {
      return *entry + name.size() + 1;
    }
  }
  return nullptr;
}

namespace {

// The choice that the setting's value names; an empty value keeps the default quietly, any
// other value is reported with the names allowed. The first of the values is the default.
template <typename Choice>
Choice read_choice(const char* const* envp, Setting setting, std::string* errors) {
  const SettingEntry& entry = setting_entry(setting);
  const char* value = lookup(envp, entry.name);
  if (value == nullptr || *value == '\0') return Choice{};
  std::string allowed;
  for (std::size_t i = 0; i < entry.values.size(); ++i) {
    // The match is exact, case included. "kitty" is at index 2, which is TerminalChoice::kKitty,
    // so reordering either list alone would select the wrong choice.
    if (std::strcmp(value, entry.values[i]) == 0) return static_cast<Choice>(i);
    allowed += allowed.empty() ? "" : ", ";
    allowed += entry.values[i];
  }
  *errors += std::string("tavik: ") + entry.name + "=" + printable(value) + " is not one of " +
             allowed + "; using " + entry.values.front() + "\n";
  return Choice{};
}

}  // namespace

// The error lines are appended in the order of these calls, after whatever *errors already holds.
Settings read_settings(const char* const* envp, std::string* errors) {
  Settings result;
  result.display = read_choice<DisplayChoice>(envp, Setting::kDisplay, errors);
  result.audio = read_choice<AudioChoice>(envp, Setting::kAudio, errors);
  result.terminal = read_choice<TerminalChoice>(envp, Setting::kTerminal, errors);
  result.gif89a = read_choice<Gif89aChoice>(envp, Setting::kGif89a, errors);
  result.snapshot_shape = read_choice<SnapshotShape>(envp, Setting::kSnapshotShape, errors);
  if (const char* snapshot = lookup(envp, setting_name(Setting::kSnapshot))) {
    result.snapshot_path = snapshot;
  }
  return result;
}
