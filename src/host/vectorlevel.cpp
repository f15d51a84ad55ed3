#include "host/vectorlevel.h"

#include <iterator>

namespace {

#if defined(__SSE2__)
bool has_avx512() {
  // The processor's features and the system's saving of the wide registers, as libgcc reads them.
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
}
#endif

VectorLevel widest_level() {
  for (auto level = std::rbegin(kVectorLevels); level != std::rend(kVectorLevels); ++level) {
    if (vector_level_available(*level)) return *level;
  }
  return VectorLevel::kScalar;
}

}  // namespace

bool vector_level_available(VectorLevel level) {
  switch (level) {
    case VectorLevel::kScalar:
      return true;
#if defined(__SSE2__)
    case VectorLevel::kSse2:
      return true;
    case VectorLevel::kAvx2:
      // Before main, the processor's features may not have been read yet.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
    case VectorLevel::kAvx512:
      __builtin_cpu_init();
      return has_avx512();
#else
    case VectorLevel::kSse2:
    case VectorLevel::kAvx2:
    case VectorLevel::kAvx512:
      return false;
#endif
  }
  return false;
}

VectorLevel vector_level = widest_level();
