// The stencil for processors with AVX2 and FMA. Compiled with -mavx2 -mfma:
// include nothing that defines inline functions shared with other sources.
#include "../VM_Stencil.h"

namespace vm
{
#define QUORVANE_SWEEP_NAME stencilSweepAvx2
#include "../VM_StencilSweep.inl"
#undef QUORVANE_SWEEP_NAME
} // namespace vm
