// The file services: open for reading, read into a buffer, close. Handles are 16-bit signed
// values as DOS gives them; -1 means the open failed.
#pragma once

#include <cstdint>

inline constexpr int16_t kOpenFailed = -1;
inline constexpr int16_t kReadError = -1;
inline constexpr int32_t kSeekFailed = -1;

[[nodiscard]] int16_t file_open(const char* name, uint8_t access_mode);
// The number of bytes read, 0 at end of file, -1 on a read error.
[[nodiscard]] int16_t file_read(int16_t handle, uint8_t* buffer, uint16_t count);
void file_close(int16_t handle);
// Moves the read position to `offset` bytes from the start; returns the new position, or -1
// when the file cannot be positioned (a pipe, for instance).
[[nodiscard]] int32_t file_seek(int16_t handle, int32_t offset);

// Where the services get their files: the system's, unless a test, the fuzz target or a
// benchmark puts files held in memory in their place.
struct FileService {
  int16_t (*open)(const char* name);
  int16_t (*read)(int16_t handle, uint8_t* buffer, uint16_t count);
  void (*close)(int16_t handle);
  int32_t (*seek)(int16_t handle, int32_t offset);
};

extern const FileService system_files;
extern const FileService* file_service;
