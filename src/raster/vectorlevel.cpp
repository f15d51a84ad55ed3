/*
 * Picks the widest vector level that both the build and the processor support, before main runs,
 * and answers whether a given level can be set.
 */
#include "raster/vectorlevel.h"

namespace {

VectorLevel widest_level() {
#if defined(__SSE2__)
  // Before main, the processor's features may not have been read yet.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return VectorLevel::kAvx2;
  return VectorLevel::kSse2;
#else
  return VectorLevel::kScalar;
#endif
}

}  // namespace

// Zero-initialised first, so a static initialiser elsewhere that runs earlier reads kScalar.
VectorLevel vector_level = widest_level();

bool vector_level_available(VectorLevel level) {
  switch (level) {
    case VectorLevel::kScalar:
      return true;
#if defined(__SSE2__)
    case VectorLevel::kSse2:
      return true;
    case VectorLevel::kAvx2:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
#else
    case VectorLevel::kSse2:
    case VectorLevel::kAvx2:
      return false;
#endif
  }
  return false;
}
