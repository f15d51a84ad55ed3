/*
 * Turns the TAVIK_ variables of an environment into a Settings value. Each variable with fixed
 * choices has a table of names, and one template matches the value against it. An unknown value
 * adds a line to errors and leaves the setting alone, so reading goes on with the next variable.
 * The search through the environment is in one function, which other code can use for variables of
 * its own.
 */
#include "host/settings.h"

#include <array>
#include <cstring>
#include <string_view>

#include "host/printable.h"

Settings settings;
const char* const* settings_environment = nullptr;

// The result points into the entry itself and is valid only as long as that is. Null means that
// the variable is missing, and the first of several entries with the same name wins.
const char* lookup(const char* const* envp, std::string_view name) {
  // A value may be empty: "NAME=".
  for (const char* const* entry = envp; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // The "=" must follow at once: a search for TAVIK_SNAPSHOT passes over
    // TAVIK_SNAPSHOT_SHAPE=4:3, where "_" follows. The size test keeps that index in range.
    if (text.size() > name.size() && text.substr(0, name.size()) == name &&
        text[name.size()] == '=') {
      return *entry + name.size() + 1;
    }
  }
  return nullptr;
}

namespace {

template <typename Choice>
struct Named {
  const char* name;
  Choice choice;
};

// Sets *choice from the variable's value when it names one of the choices; an empty value keeps
// the default quietly, any other value is reported with the names allowed. The first of the
// choices is the default.
template <typename Choice, std::size_t N>
void read_choice(const char* const* envp, const char* variable,
                 const std::array<Named<Choice>, N>& choices, Choice* choice, std::string* errors) {
  const char* value = lookup(envp, variable);
  if (value == nullptr || *value == '\0') return;
  std::string allowed;
  for (const Named<Choice>& named : choices) {
    // The match is exact, so "Auto" is reported rather than taken for "auto".
    if (std::string_view(value) == named.name) {
      *choice = named.choice;
      return;
    }
    // The list grows while the search fails, so it is complete when the message needs it.
    allowed += allowed.empty() ? "" : ", ";
    allowed += named.name;
  }
  *errors += std::string("tavik: ") + variable + "=" + printable(value) + " is not one of " +
             allowed + "; using " + choices.front().name + "\n";
}

// The message names the first entry as the default but nothing assigns it, so it must agree with
// the initial value in Settings.
constexpr std::array<Named<DisplayChoice>, 4> kDisplayChoices{
    {{"auto", DisplayChoice::kAuto},
     {"window", DisplayChoice::kWindow},
     {"terminal", DisplayChoice::kTerminal},
     {"none", DisplayChoice::kNone}}};
constexpr std::array<Named<AudioChoice>, 3> kAudioChoices{
    {{"auto", AudioChoice::kAuto}, {"on", AudioChoice::kOn}, {"none", AudioChoice::kNone}}};
constexpr std::array<Named<SnapshotShape>, 2> kSnapshotShapes{
    {{"screen", SnapshotShape::kScreen}, {"4:3", SnapshotShape::kFourThree}}};
constexpr std::array<Named<TerminalChoice>, 5> kTerminalChoices{
    {{"auto", TerminalChoice::kAuto},
     {"sixel", TerminalChoice::kSixel},
     {"kitty", TerminalChoice::kKitty},
     {"iterm", TerminalChoice::kIterm},
     {"symbols", TerminalChoice::kSymbols}}};
constexpr std::array<Named<Gif89aChoice>, 2> kGif89aChoices{
    {{"refuse", Gif89aChoice::kRefuse}, {"show", Gif89aChoice::kShow}}};

}  // namespace

Settings read_settings(const char* const* envp, std::string* errors) {
  Settings result;
  read_choice(envp, "TAVIK_DISPLAY", kDisplayChoices, &result.display, errors);
  read_choice(envp, "TAVIK_AUDIO", kAudioChoices, &result.audio, errors);
  read_choice(envp, "TAVIK_TERMINAL", kTerminalChoices, &result.terminal, errors);
  read_choice(envp, "TAVIK_GIF89A", kGif89aChoices, &result.gif89a, errors);
  read_choice(envp, "TAVIK_SNAPSHOT_SHAPE", kSnapshotShapes, &result.snapshot_shape, errors);
  // Unlike the choices, an empty value is assigned too.
  if (const char* snapshot = lookup(envp, "TAVIK_SNAPSHOT")) result.snapshot_path = snapshot;
  return result;
}
