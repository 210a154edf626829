#pragma once
// The five-point stencil that advances every string and bar grid by one time
// step, in one version per instruction set. The version is chosen once, when the
// instrument is prepared (AVX2+FMA where the processor has it, else the baseline;
// AVX-512 only when asked for); the models then call it through a plain function
// pointer.
//
// This header holds declarations only: the per-instruction-set sources include
// it, and an inline function defined here could be emitted with wider
// instructions than the baseline processor has.

namespace vm
{
enum class InstructionSet
{
    baseline, // x86-64 (SSE2), or whatever the build's own target is
    avx2,     // AVX2 with FMA
    avx512    // AVX-512 (F, VL, DQ, BW, CD) with FMA
};

// out[i] = c0 u[i] + c1 (u[i-1] + u[i+1]) + c2 (u[i-2] + u[i+2])
//        + d0 w[i] + d1 (w[i-1] + w[i+1])          for i = first .. last,
// u the present displacements and w the previous ones. out must not overlap u or w.
using StencilSweep = void (*)(double* out, const double* u, const double* w, int first, int last,
                              double c0, double c1, double c2, double d0, double d1) noexcept;

// The versions compiled into this binary.
void stencilSweepBaseline(double* out, const double* u, const double* w, int first, int last,
                          double c0, double c1, double c2, double d0, double d1) noexcept;

// True when the version is compiled in and this processor can run it.
bool isAvailable(InstructionSet set) noexcept;
// The version a prepared instrument uses unless told otherwise: AVX2+FMA when
// available, else the baseline. AVX-512 is never the default (it measured slower
// than AVX2 on the processors that have both) but can be forced.
InstructionSet defaultInstructionSet() noexcept;
// The sweep of a version; an unavailable one gives the baseline sweep.
StencilSweep stencilSweep(InstructionSet set) noexcept;
// Short name for messages: "x86-64 (SSE2)", "AVX2+FMA", "AVX-512".
const char* instructionSetName(InstructionSet set) noexcept;
} // namespace vm
