#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/frontend.h"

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

// Memory handles sit above every descriptor the system hands out to this process.
constexpr int16_t kFirstMemoryHandle = 30000;

std::vector<MemoryFile> memory_files;
std::vector<OpenMemoryFile> open_memory_files;
int open_count = 0;

// A named pipe that was closed stays open here until its name is opened again: closing the
// last reader would throw away what the writer has sent, and the program opens the file once
// to test it before it opens it again to read it.
struct HeldPipe {
  std::string name;
  int fd = -1;
};
HeldPipe held_pipe;
HeldPipe open_pipe;  // the named pipe open now, to be held when it is closed

bool is_pipe(int fd) {
  struct stat status{};
  return ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

// A directory cannot be read as a file: refused as the open of one would be.
bool is_directory(int fd) {
  struct stat status{};
  return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

OpenMemoryFile* memory_handle(int16_t handle) {
  if (handle < kFirstMemoryHandle) return nullptr;
  const std::size_t slot = static_cast<std::size_t>(handle - kFirstMemoryHandle);
  if (slot >= open_memory_files.size() || !open_memory_files[slot].open) return nullptr;
  return &open_memory_files[slot];
}

int16_t open_memory_file(std::size_t file_index) {
  std::size_t slot = 0;
  while (slot < open_memory_files.size() && open_memory_files[slot].open) ++slot;
  if (slot == open_memory_files.size()) open_memory_files.push_back({});
  open_memory_files[slot] = OpenMemoryFile{file_index, 0, true};
  ++open_count;
  return static_cast<int16_t>(kFirstMemoryHandle + slot);
}

int16_t read_memory_file(OpenMemoryFile& open_file, uint8_t* buffer, uint16_t count) {
  const MemoryFile& file = memory_files[open_file.file_index];
  if (open_file.position >= file.fail_at_byte) {
    errno = EIO;
    return kReadError;
  }
  std::size_t available = file.size > open_file.position ? file.size - open_file.position : 0;
  if (file.fail_at_byte != kNeverFails)
    available = std::min(available, file.fail_at_byte - open_file.position);
  const std::size_t taken = std::min<std::size_t>(available, count);
  if (taken > 0) std::memcpy(buffer, file.data + open_file.position, taken);
  open_file.position += taken;
  return static_cast<int16_t>(taken);
}

}  // namespace

int16_t file_open(const char* name, uint8_t access_mode) {
  if (access_mode != 0) return kOpenFailed;  // the program only ever reads
  for (std::size_t i = 0; i < memory_files.size(); ++i) {
    if (memory_files[i].name == name) return open_memory_file(i);
  }
  int fd;
  if (held_pipe.fd >= 0 && held_pipe.name == name) {
    fd = held_pipe.fd;
    held_pipe = HeldPipe{};
  } else {
    do {
      fd = ::open(name, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
  }
  if (fd >= 0 && is_directory(fd)) {
    ::close(fd);
    errno = EISDIR;
    return kOpenFailed;
  }
  if (fd < 0 || fd >= kFirstMemoryHandle) {
    if (fd >= 0) ::close(fd);
    return kOpenFailed;
  }
  if (is_pipe(fd)) open_pipe = HeldPipe{name, fd};
  ++open_count;
  return static_cast<int16_t>(fd);
}

int16_t file_read(int16_t handle, uint8_t* buffer, uint16_t count) {
  front_end_tick();
  if (viewing_stop_requested) return 0;
  if (OpenMemoryFile* open_file = memory_handle(handle)) {
    return read_memory_file(*open_file, buffer, count);
  }
  if (handle < 0) return kReadError;
  ssize_t got;
  do {
    got = ::read(handle, buffer, count);
  } while (got < 0 && errno == EINTR);
  // A count of up to 65,535 fits the 16-bit result only when it is below 32,768; the program
  // asks for 4,096 at a time.
  if (got < 0 || got > INT16_MAX) return kReadError;
  return static_cast<int16_t>(got);
}

void file_close(int16_t handle) {
  if (OpenMemoryFile* open_file = memory_handle(handle)) {
    open_file->open = false;
    --open_count;
    return;
  }
  if (handle < 0) return;
  if (open_pipe.fd >= 0 && handle == open_pipe.fd) {
    if (held_pipe.fd >= 0) ::close(held_pipe.fd);
    held_pipe = open_pipe;
    open_pipe = HeldPipe{};
    --open_count;
    return;
  }
  if (::close(handle) == 0) --open_count;
}

int32_t file_seek(int16_t handle, int32_t offset) {
  if (offset < 0) return -1;
  if (OpenMemoryFile* open_file = memory_handle(handle)) {
    open_file->position = static_cast<std::size_t>(offset);
    return offset;
  }
  if (handle < 0) return -1;
  const off_t position = ::lseek(handle, offset, SEEK_SET);
  return position == offset ? offset : -1;
}

void add_memory_file(const char* name, const uint8_t* data, std::size_t size,
                     std::size_t fail_at_byte) {
  for (MemoryFile& file : memory_files) {
    if (file.name == name) {
      file = MemoryFile{name, data, size, fail_at_byte};
      return;
    }
  }
  memory_files.push_back(MemoryFile{name, data, size, fail_at_byte});
}

int open_file_count() { return open_count; }

void reset_files() {
  memory_files.clear();
  open_memory_files.clear();
  open_count = 0;
}
