/*
 * Runs the LFO gate once per sample. setRates turns Hz into per-sample phase increments using the
 * time step from prepare, so prepare runs first. process advances both sine LFOs, forms a detector
 * value and ramps the gain g open or closed. A phase alignment requested from another thread
 * travels through an atomic and is applied at the start of the next process call.
 */
#include "VM_Gate.h"

#include "VM_Common.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vm
{
namespace
{
inline double wrapPhase(double p) noexcept
{
    if (!std::isfinite(p))
        return 0.0;
    // fmod keeps the sign of p, so -1 becomes 2 pi - 1.
    p = std::fmod(p, kTwoPi);
    return p < 0.0 ? p + kTwoPi : p;
}
// Increments stay within one cycle per sample.
inline double safeIncrement(double inc) noexcept
{
    return std::isfinite(inc) ? std::clamp(inc, 0.0, kTwoPi) : 0.0;
}
} // namespace

void VM_Gate::prepare(double engineRate) noexcept
{
    k = 1.0 / engineRate;
    reset(0.0);
}

void VM_Gate::reset(double lfo2Phase) noexcept
{
    opening = closing = 0;
    g = 0.0;
    alignPhases(lfo2Phase);
}

double VM_Gate::phaseFromDegrees(double degrees) noexcept { return degrees * (1.0 / 360.0) * kTwoPi; }

void VM_Gate::setRates(double f1, double ratio) noexcept
{
    inc1 = safeIncrement(kTwoPi * k * f1);
    inc2 = safeIncrement(kTwoPi * k * (ratio * f1));
}

void VM_Gate::setThreshold(double t) noexcept
{
    if (std::isfinite(t))
        threshold = t;
}

void VM_Gate::alignPhases(double lfo2Phase) noexcept
{
    phase1 = 0.0;
    phase2 = wrapPhase(lfo2Phase);
}

void VM_Gate::requestPhaseAlignment(double lfo2Phase) noexcept
{
    pendingPhase2.store(wrapPhase(lfo2Phase), std::memory_order_release);
}

void VM_Gate::applyPending() noexcept
{
    if (std::isnan(pendingPhase2.load(std::memory_order_relaxed)))
        return;
    // Swapping in NaN takes the request and clears it in one step, so a request stored between the
    // load and the exchange is still picked up.
    const double p = pendingPhase2.exchange(std::numeric_limits<double>::quiet_NaN(), std::memory_order_acq_rel);
    if (!std::isnan(p))
        alignPhases(p);
}

double VM_Gate::process(double x, double depthPercent, bool lfo2On, bool addLfos) noexcept
{
    applyPending();

    const double s1 = std::sin(phase1);
    phase1 += inc1;
    if (phase1 > kTwoPi)
        phase1 -= kTwoPi;
    const double s2 = std::sin(phase2);
    phase2 += inc2;
    if (phase2 > kTwoPi)
        phase2 -= kTwoPi;

    double v;
    if (lfo2On)
        v = addLfos ? 0.5 * (std::fabs(s1) + std::fabs(s2)) : std::fabs(s1) * std::fabs(s2);
    else
        v = std::fabs(s1);

    // If v equals the threshold exactly, neither flag is set. Opening takes precedence: when both
    // flags are set, the close ramp waits until g has reached 1.
    if (v > threshold)
        opening = 1;
    if (v < threshold)
        closing = 1;

    if (opening)
    {
        g += kAttack;
        if (g > 1.0)
        {
            g = 1.0;
            opening = 0;
        }
    }
    else if (closing)
    {
        g -= kRelease;
        if (g < 0.0)
        {
            g = 0.0;
            closing = 0;
        }
    }

    // With depth 0.5 and g 0 the gain is 0.5; depth 1 makes the gain g alone.
    double depth = depthPercent / 100.0;
    depth = std::isfinite(depth) ? std::clamp(depth, 0.0, 1.0) : 0.0;
    return x * (depth * g + (1.0 - depth));
}
} // namespace vm
