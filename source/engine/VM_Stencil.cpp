#include "VM_Stencil.h"

namespace vm
{
#define QUORVANE_SWEEP_NAME stencilSweepBaseline
#include "VM_StencilSweep.inl"
#undef QUORVANE_SWEEP_NAME

#if QUORVANE_STENCIL_AVX2
void stencilSweepAvx2(double* out, const double* u, const double* w, int first, int last, double c0,
                      double c1, double c2, double d0, double d1) noexcept;
#endif
#if QUORVANE_STENCIL_AVX512
void stencilSweepAvx512(double* out, const double* u, const double* w, int first, int last,
                        double c0, double c1, double c2, double d0, double d1) noexcept;
#endif

namespace
{
bool cpuHasAvx2() noexcept
{
#if QUORVANE_STENCIL_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

bool cpuHasAvx512() noexcept
{
#if QUORVANE_STENCIL_AVX512
    __builtin_cpu_init();
    return cpuHasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")
           && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw")
           && __builtin_cpu_supports("avx512cd");
#else
    return false;
#endif
}

} // namespace

bool isAvailable(InstructionSet set) noexcept
{
    // What this processor offers, asked once.
    static const bool hasAvx2 = cpuHasAvx2();
    static const bool hasAvx512 = cpuHasAvx512();
    switch (set)
    {
        case InstructionSet::baseline: return true;
        case InstructionSet::avx2: return hasAvx2;
        case InstructionSet::avx512: return hasAvx512;
    }
    return false;
}

InstructionSet defaultInstructionSet() noexcept
{
    // AVX2+FMA wherever the processor has it. The AVX-512 sweep is not chosen by
    // default: on the processors measured (a recent Intel server part among them)
    // the whole instrument ran slower with the 512-bit sweep than with the 256-bit
    // one in every benchmark scenario. It stays compiled in, and can be forced
    // for measurement.
    if (isAvailable(InstructionSet::avx2))
        return InstructionSet::avx2;
    return InstructionSet::baseline;
}

StencilSweep stencilSweep(InstructionSet set) noexcept
{
    if (!isAvailable(set))
        return stencilSweepBaseline;
    switch (set)
    {
#if QUORVANE_STENCIL_AVX2
        case InstructionSet::avx2: return stencilSweepAvx2;
#endif
#if QUORVANE_STENCIL_AVX512
        case InstructionSet::avx512: return stencilSweepAvx512;
#endif
        default: return stencilSweepBaseline;
    }
}

const char* instructionSetName(InstructionSet set) noexcept
{
    switch (set)
    {
        case InstructionSet::avx2: return "AVX2+FMA";
        case InstructionSet::avx512: return "AVX-512";
        default: return "x86-64 (SSE2)";
    }
}
} // namespace vm
