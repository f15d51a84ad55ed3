/*
 * Swaps the descriptor itself, so output that bypasses stdio is silenced too.
 */
#include "host/quietstderr.h"

#include <fcntl.h>
#include <unistd.h>

QuietStandardError::QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Without a saved copy nothing is redirected, as it could not be undone.
  if (saved_ >= 0 && null_fd >= 0) ::dup2(null_fd, STDERR_FILENO);
  if (null_fd >= 0) ::close(null_fd);
}

QuietStandardError::~QuietStandardError() {
  if (saved_ >= 0) {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
}
