/*
 * Reads the system's monotonic clock in whole milliseconds, dropping the remainder.
 */
#include "host/clock.h"

#include <time.h>

int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}
