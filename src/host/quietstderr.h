// Sends standard error to /dev/null for as long as it lives: libraries that probe for a
// display or a sound device report what they miss there, which would garble the terminal.
#pragma once

class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};
