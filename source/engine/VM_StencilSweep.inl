// The stencil loop, compiled once per instruction set: each including source
// defines QUORVANE_SWEEP_NAME to the name of its version. Branch-free and free
// of aliasing, so that the compiler vectorises it; the instrument spends most of
// its time here.
void QUORVANE_SWEEP_NAME(double* __restrict out, const double* __restrict u,
                         const double* __restrict w, int first, int last, double c0, double c1,
                         double c2, double d0, double d1) noexcept
{
    for (int i = first; i <= last; ++i)
        out[i] = c0 * u[i] + c1 * (u[i - 1] + u[i + 1]) + c2 * (u[i - 2] + u[i + 2]) + d0 * w[i]
                 + d1 * (w[i - 1] + w[i + 1]);
}
