// The file services: open for reading, read into a buffer, close. Handles are 16-bit signed
// values as DOS gives them; -1 means the open failed.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int16_t kOpenFailed = -1;
inline constexpr int16_t kReadError = -1;

int16_t file_open(const char* name, uint8_t access_mode);
// The number of bytes read, 0 at end of file, -1 on a read error.
int16_t file_read(int16_t handle, uint8_t* buffer, uint16_t count);
void file_close(int16_t handle);
// Moves the read position to `offset` bytes from the start; returns the new position, or -1
// when the file cannot be positioned (a pipe, for instance).
int32_t file_seek(int16_t handle, int32_t offset);

// A file held in memory under a name, for tests, benchmarks and fuzzing: opening that name
// reads these bytes. Reads fail once they reach fail_at_byte (use kNeverFails for none).
inline constexpr std::size_t kNeverFails = static_cast<std::size_t>(-1);
void add_memory_file(const char* name, const uint8_t* data, std::size_t size,
                     std::size_t fail_at_byte = kNeverFails);
// How many files are open now, to check that every path closes what it opened.
int open_file_count();
void reset_files();
