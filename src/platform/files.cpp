#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "frontends/frontend.h"
#include "host/standardinput.h"
#include "platform/stoprequest.h"

namespace {

// A named pipe that was closed stays open here until its name is opened again: closing the
// last reader would throw away what the writer has sent, and the program opens the file once
// to test it before it opens it again to read it.
struct HeldPipe {
  std::string name;
  int fd = -1;
};
HeldPipe held_pipe;
HeldPipe open_pipe;  // the named pipe open now, to be held when it is closed

// The kind of file fd is open on (S_IFREG, S_IFIFO and so on); 0 when it cannot be told.
mode_t file_kind(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 ? status.st_mode & S_IFMT : 0;
}

int16_t system_open(const char* name) {
  int fd;
  if (held_pipe.fd >= 0 && held_pipe.name == name) {
    fd = held_pipe.fd;
    held_pipe = HeldPipe{};
  } else if ((fd = open_standard_input_picture(name)) < 0) {
    do {
      fd = ::open(name, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
  }
  // A directory cannot be read as a file: refused as the open of one would be.
  if (fd >= 0 && file_kind(fd) == S_IFDIR) {
    ::close(fd);
    errno = EISDIR;
    return kOpenFailed;
  }
  // Handles are 16-bit values.
  if (fd > INT16_MAX) {
    ::close(fd);
    errno = EMFILE;
    return kOpenFailed;
  }
  if (fd < 0) return kOpenFailed;
  if (file_kind(fd) == S_IFIFO) open_pipe = HeldPipe{name, fd};
  return static_cast<int16_t>(fd);
}

// Input that can keep the program waiting: anything but a regular file.
bool may_stall(int fd) {
  const mode_t kind = file_kind(fd);
  return kind != 0 && kind != S_IFREG;
}

int16_t system_read(int16_t handle, uint8_t* buffer, uint16_t count) {
  if (handle < 0) return kReadError;
  // While a pipe stalls, the front end takes the user's events; the read itself comes only
  // once there is something to read, so it gets what it would have got by waiting.
  if (front_end->read_wait != nullptr && may_stall(handle) && !front_end->read_wait(handle)) {
    return 0;
  }
  ssize_t got;
  do {
    got = ::read(handle, buffer, count);
  } while (got < 0 && errno == EINTR);
  // A count of up to 65,535 fits the 16-bit result only when it is below 32,768; the program
  // asks for 4,096 at a time.
  if (got < 0 || got > INT16_MAX) return kReadError;
  return static_cast<int16_t>(got);
}

void system_close(int16_t handle) {
  if (handle < 0) return;
  if (open_pipe.fd >= 0 && handle == open_pipe.fd) {
    if (held_pipe.fd >= 0) ::close(held_pipe.fd);
    held_pipe = open_pipe;
    open_pipe = HeldPipe{};
    return;
  }
  ::close(handle);
}

int32_t system_seek(int16_t handle, int32_t offset) {
  if (offset < 0 || handle < 0) return kSeekFailed;
  const off_t position = ::lseek(handle, offset, SEEK_SET);
  return position == offset ? offset : kSeekFailed;
}

}  // namespace

const FileService system_files{
    .open = system_open, .read = system_read, .close = system_close, .seek = system_seek};
const FileService* file_service = &system_files;

int16_t file_open(const char* name, uint8_t access_mode) {
  if (access_mode != 0) return kOpenFailed;  // the program only ever reads
  return file_service->open(name);
}

int16_t file_read(int16_t handle, uint8_t* buffer, uint16_t count) {
  front_end_tick();
  if (viewing_stopped()) return 0;
  return file_service->read(handle, buffer, count);
}

void file_close(int16_t handle) {
  file_service->close(handle);
}

int32_t file_seek(int16_t handle, int32_t offset) {
  return file_service->seek(handle, offset);
}
