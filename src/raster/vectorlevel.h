// The widest vector instructions that the faster routines use (the run path's placing and
// packing, the colour search): chosen once at start-up from what the processor has; tests set
// each narrower level in turn and compare.
#pragma once

enum class VectorLevel { kScalar, kSse2, kAvx2 };

extern VectorLevel vector_level;

bool vector_level_available(VectorLevel level);
