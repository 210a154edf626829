// The stencil for processors with AVX-512. Compiled with the AVX-512 flags:
// include nothing that defines inline functions shared with other sources.
#include "../VM_Stencil.h"

namespace vm
{
#define QUORVANE_SWEEP_NAME stencilSweepAvx512
#include "../VM_StencilSweep.inl"
#undef QUORVANE_SWEEP_NAME
} // namespace vm
