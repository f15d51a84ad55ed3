// The widest vector instructions that the faster routines use (the run path's placing and
// packing, the colour search): chosen once at start-up from what the processor has; tests set
// each narrower level in turn and compare.
#pragma once

// kAvx512 is AVX-512 with its byte instructions (BW) and byte permutes (VBMI).
enum class VectorLevel { kScalar, kSse2, kAvx2, kAvx512 };

inline constexpr VectorLevel kVectorLevels[] = {VectorLevel::kScalar, VectorLevel::kSse2,
                                                VectorLevel::kAvx2, VectorLevel::kAvx512};

extern VectorLevel vector_level;

bool vector_level_available(VectorLevel level);
