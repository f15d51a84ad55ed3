// SDL2, for the window and the speaker's tones, loaded when either is first wanted.
#pragma once

#include <SDL2/SDL.h>

inline constexpr const char* kSdlSoname = "libSDL2-2.0.so.0";

// The functions used, called as sdl.CloseAudioDevice(...).
struct SdlLibrary {
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_ConvertPixels) ConvertPixels;
  decltype(&SDL_CreateWindow) CreateWindow;
  decltype(&SDL_Delay) Delay;
  decltype(&SDL_DestroyWindow) DestroyWindow;
  decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
  decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
  decltype(&SDL_GetError) GetError;
  decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize;
  decltype(&SDL_GetWindowBordersSize) GetWindowBordersSize;
  decltype(&SDL_GetWindowFlags) GetWindowFlags;
  decltype(&SDL_GetWindowSize) GetWindowSize;
  decltype(&SDL_GetWindowSurface) GetWindowSurface;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_PollEvent) PollEvent;
  decltype(&SDL_PumpEvents) PumpEvents;
  decltype(&SDL_QueueAudio) QueueAudio;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_SetWindowFullscreen) SetWindowFullscreen;
  decltype(&SDL_SetWindowPosition) SetWindowPosition;
  decltype(&SDL_SetWindowSize) SetWindowSize;
  decltype(&SDL_ShowSimpleMessageBox) ShowSimpleMessageBox;
  decltype(&SDL_UpdateWindowSurface) UpdateWindowSurface;
};
// Filled by load_sdl_library, all of it or nothing.
extern SdlLibrary sdl;

// Loads the library at the first call; later calls give the same answer. False when it
// is missing or lacks a function, which is then reported as a problem of the viewing.
bool load_sdl_library();
void reset_sdl_library();
