/*
 * Stands between the program and the real file system: an open looks its name up among the
 * registered buffers first and goes on to system_files when none matches. The handle's range then
 * decides which side serves a read, seek or close. One counter follows opens and closes on both
 * sides.
 */
#include "support/memoryfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"

namespace {

struct MemoryFile {
  std::string name;
  const uint8_t* data;
  std::size_t size;
  std::size_t fail_at_byte;
};

struct OpenMemoryFile {
  std::size_t file_index;  // into memory_files, which may grow while a file is open
  std::size_t position;
  bool open;
};

// Memory handles sit above every descriptor that a test process has open.
constexpr int16_t kFirstMemoryHandle = 30000;

std::vector<MemoryFile> memory_files;
std::vector<OpenMemoryFile> open_memory_files;
int open_count = 0;

// A null result means that the handle is not an open memory one, and the callers then pass it on
// to system_files. The pointer reaches into a vector, so an open that grows the vector invalidates
// it.
OpenMemoryFile* memory_handle(int16_t handle) {
  if (handle < kFirstMemoryHandle) return nullptr;
  const std::size_t slot = static_cast<std::size_t>(handle - kFirstMemoryHandle);
  if (slot >= open_memory_files.size() || !open_memory_files[slot].open) return nullptr;
  return &open_memory_files[slot];
}

// Takes the lowest closed slot before growing the list: with 30000 and 30001 open, closing 30000
// makes the next open return 30000 again.
int16_t open_memory_file(std::size_t file_index) {
  std::size_t slot = 0;
  while (slot < open_memory_files.size() && open_memory_files[slot].open) ++slot;
  if (slot == open_memory_files.size()) open_memory_files.push_back({});
  open_memory_files[slot] = OpenMemoryFile{file_index, 0, true};
  return static_cast<int16_t>(kFirstMemoryHandle + static_cast<int16_t>(slot));
}

int16_t memory_open(const char* name) {
  for (std::size_t i = 0; i < memory_files.size(); ++i) {
    if (memory_files[i].name == name) {
      ++open_count;
      return open_memory_file(i);
    }
  }
  const int16_t handle = system_files.open(name);
  if (handle != kOpenFailed) ++open_count;
  return handle;
}

int16_t memory_read(int16_t handle, uint8_t* buffer, uint16_t count) {
  OpenMemoryFile* open_file = memory_handle(handle);
  if (open_file == nullptr) return system_files.read(handle, buffer, count);
  const MemoryFile& file = memory_files[open_file->file_index];
  // Checked before the subtraction below, which would wrap otherwise. With 10 bytes, a failure at
  // 6 and reads of 4, the results are 4, then 2, then kReadError.
  if (open_file->position >= file.fail_at_byte) {
    errno = EIO;
    return kReadError;
  }
  // A seek may have left the position beyond the end; such a read gets 0 bytes.
  std::size_t available = file.size > open_file->position ? file.size - open_file->position : 0;
  if (file.fail_at_byte != kNeverFails) {
    available = std::min(available, file.fail_at_byte - open_file->position);
  }
  const std::size_t taken = std::min<std::size_t>(available, count);
  if (taken > 0) std::memcpy(buffer, file.data + open_file->position, taken);
  open_file->position += taken;
  return static_cast<int16_t>(taken);
}

void memory_close(int16_t handle) {
  // Negative handles, as from a failed open, must not lower the count.
  if (handle < 0) return;
  if (OpenMemoryFile* open_file = memory_handle(handle)) {
    open_file->open = false;
  } else {
    system_files.close(handle);
  }
  --open_count;
}

int32_t memory_seek(int16_t handle, int32_t offset) {
  OpenMemoryFile* open_file = memory_handle(handle);
  if (open_file == nullptr) return system_files.seek(handle, offset);
  if (offset < 0) return kSeekFailed;
  open_file->position = static_cast<std::size_t>(offset);
  return offset;
}

const FileService memory_files_service{
    .open = memory_open, .read = memory_read, .close = memory_close, .seek = memory_seek};

}  // namespace

void add_memory_file(const char* name, const uint8_t* data, std::size_t size,
                     std::size_t fail_at_byte) {
  file_service = &memory_files_service;
  for (MemoryFile& file : memory_files) {
    if (file.name == name) {
      // Replacing in place keeps the index, so a handle already open on this name goes on at its
      // old position in the new bytes.
      file = MemoryFile{name, data, size, fail_at_byte};
      return;
    }
  }
  memory_files.push_back(MemoryFile{name, data, size, fail_at_byte});
}

int open_file_count() {
  return open_count;
}

void reset_files() {
  file_service = &memory_files_service;
  // Cleared together with the open handles, which hold indexes into this list.
  memory_files.clear();
  open_memory_files.clear();
  open_count = 0;
}
