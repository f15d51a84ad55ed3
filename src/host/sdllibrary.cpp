/*
 * Binds the SDL2 functions at run time into one global table, through a load that is tried once
 * and whose outcome is kept until a reset.
 */
#include "host/sdllibrary.h"

#include <string>

#include "host/sharedlibrary.h"

SdlLibrary sdl{};

namespace {
LibraryState state = LibraryState::kNotTried;

void find_functions(void* library, SdlLibrary& found, std::string& error) {
// Delay, for example, looks up "SDL_Delay" and stores it in found.Delay.
#define TAVIK_FIND(name) find_function(library, "SDL_" #name, &found.name, &error)
  TAVIK_FIND(CloseAudioDevice);
  TAVIK_FIND(ConvertPixels);
  TAVIK_FIND(CreateWindow);
  TAVIK_FIND(Delay);
  TAVIK_FIND(DestroyWindow);
  TAVIK_FIND(GetCurrentVideoDriver);
  TAVIK_FIND(GetDisplayUsableBounds);
  TAVIK_FIND(GetError);
  TAVIK_FIND(GetQueuedAudioSize);
  TAVIK_FIND(GetWindowBordersSize);
  TAVIK_FIND(GetWindowFlags);
  TAVIK_FIND(GetWindowSize);
  TAVIK_FIND(GetWindowSurface);
  TAVIK_FIND(InitSubSystem);
  TAVIK_FIND(OpenAudioDevice);
  TAVIK_FIND(PauseAudioDevice);
  TAVIK_FIND(PollEvent);
  TAVIK_FIND(PumpEvents);
  TAVIK_FIND(QueueAudio);
  TAVIK_FIND(QuitSubSystem);
  TAVIK_FIND(SetHint);
  TAVIK_FIND(SetWindowFullscreen);
  TAVIK_FIND(SetWindowPosition);
  TAVIK_FIND(SetWindowSize);
  TAVIK_FIND(ShowSimpleMessageBox);
  TAVIK_FIND(UpdateWindowSurface);
#undef TAVIK_FIND
}

}  // namespace

// The lookups fill a temporary table, copied to sdl only when no error was left, so one missing
// function leaves sdl as it was.
bool load_sdl_library() {
  return load_library_once(&state, &sdl, kSdlSoname, "the window and sound", find_functions);
}

// Clearing the state too makes the next load try again.
void reset_sdl_library() {
  sdl = {};
  state = LibraryState::kNotTried;
}
