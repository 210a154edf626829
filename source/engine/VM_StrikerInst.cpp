/*
 * Drives thirty repeating hammers. Each VM_MultiStriker makes a raised-cosine force pulse from a
 * cosine recurrence and, while its key is held, re-arms it after period plus jitter samples,
 * drawing the jitter from a logistic map. VM_StrikerInst maps notes to strikers, passes per-block
 * settings to all of them and sums them into one force per bar. prepare must come first, since
 * pulse lengths and the one-second default interval are computed from the rate it stores.
 */
#include "VM_StrikerInst.h"

#include "VM_Common.h"

#include <algorithm>
#include <cmath>

namespace vm
{
namespace
{
// NaN and infinities become the fallback before any clamp, since std::clamp passes NaN through
// unchanged.
inline double finiteOr(double v, double fallback) noexcept { return std::isfinite(v) ? v : fallback; }
} // namespace

void VM_MultiStriker::prepare(double engineRate) noexcept
{
    rate = engineRate;
    halfCosine = 0;
    strikeInterval = period = static_cast<int32_t>(engineRate);
    // The jitter and the logistic state carry on: the first repeat of the next
    // note still uses the jitter drawn at the last strike.
    turnOff();
}

// Pulse duration from 0.5 ms (hard) to 5 ms (soft); the oscillator starts so
// that its first output is cos(0) = 1, making p = (1 - y) / 2 rise from 0.
void VM_MultiStriker::armPulse(double velocity) noexcept
{
    const double vc = std::clamp(velocity, 0.0, 1.0);
    // Velocity 1 gives 0.5 ms and velocity 0 gives 5 ms; at 48 kHz that is 24 and 240 samples.
    duration = 0.0005 + 0.0045 * (1.0 - vc);
    // The guard keeps whole-sample durations whole (0.005 s at 48 kHz is 240
    // samples even though the product rounds to 239.99999...).
    pulseLength = std::max<int32_t>(1, static_cast<int32_t>(std::floor(duration * rate + 1e-6)));
    pulseCount = 0;
    const double w = (halfCosine ? kPi : kTwoPi) / pulseLength;
    twoCosW = 2.0 * std::cos(w);
    y = 0.0;
    // Seeded with cos(w) and cos(2w), the values at n = -1 and -2, so the first step gives 2cos²w
    // - cos2w = 1. With the full cosine w = 2π/L, p peaks at 1 halfway through and falls back
    // towards 0.
    y1 = std::sin(0.5 * kPi - w);
    y2 = std::sin(0.5 * kPi - 2.0 * w);
    pulseActive = 1;
}

void VM_MultiStriker::strike(double velocity) noexcept
{
    velocity = finiteOr(velocity, 0.0);
    strength = velocity;
    // From 0.02 at velocity 0 to 1.92 at velocity 1; only the pulse length is computed from the
    // clamped velocity.
    amplitude = 1.9 * velocity + 0.02;
    armPulse(velocity);
    period = strikeInterval;
    on = 1;
    stopping = 0;
    repeatCount = 0;
}

double VM_MultiStriker::next() noexcept
{
    if (!on)
        return 0.0;

    double p = 0.0;
    if (pulseActive)
    {
        y = twoCosW * y1 - y2;
        y2 = y1;
        y1 = y;
        p = 0.5 * (1.0 - y);
        if (++pulseCount >= pulseLength)
        {
            pulseActive = 0;
            pulseCount = 0;
        }
    }
    const double out = p * amplitude;

    // The comparison is made before the increment. The re-arm happens on the sample where
    // repeatCount reaches period + jitter, and the new pulse sounds from the sample after, so
    // strikes lie period + jitter + 1 samples apart.
    if (repeatCount++ < period + jitter)
        return out;

    if (stopping)
    {
        on = 0;
        stopping = 0;
        return out;
    }

    // Arm the next strike for the following sample.
    armPulse(std::clamp(strength, 0.0, 1.0));
    period = strikeInterval;
    // Repeats take strength as it stands now, so MPE pressure or the mod wheel reaches later
    // strokes.
    amplitude = 1.9 * strength + 0.02;
    repeatCount = 0;
    x = 3.99999 * x * (1.0 - x);
    // x stays within (0, 1), so the jitter is within about ±1% of the period. For example, period
    // 4800, depth 1 and x 0.9 give floor(38.4) = 38 samples, which lengthens the repeat just
    // armed.
    jitter = static_cast<int32_t>(std::floor(period * 0.02 * randomDepth * (x - 0.5)));
    return out;
}

void VM_StrikerInst::prepare(double engineRate) noexcept
{
    rate = engineRate;
    for (auto& s : strikers)
        s.prepare(engineRate);
    reset();
}

void VM_StrikerInst::reset() noexcept
{
    for (auto& s : strikers)
        s.turnOff();
    for (auto& c : channels)
        c = -1;
}

void VM_StrikerInst::noteOn(int note, int channel, double velocity) noexcept
{
    const int s = note - kLowestNote;
    if (s < 0 || s >= kNumStrikers)
        return;
    strikers[s].strike(velocity);
    if (mpe)
        channels[s] = channel;
}

void VM_StrikerInst::noteOff(int note) noexcept
{
    const int s = note - kLowestNote;
    if (s < 0 || s >= kNumStrikers)
        return;
    strikers[s].stop();
    if (mpe)
        channels[s] = -1;
}

int VM_StrikerInst::matchSetStriker(int channel) const noexcept
{
    for (int s = 0; s < kNumStrikers; ++s)
        if (channels[s] == channel)
            return s;
    return -1;
}

void VM_StrikerInst::setStrikeRate(double strikesPerSecond) noexcept
{
    const double r = std::clamp(finiteOr(strikesPerSecond, 1.0), 1.0, 55.0);
    // At 48 kHz and 55 strikes per second this is floor(872.7) = 872 samples; a non-finite rate
    // counts as one strike per second.
    setStrikeInterval(static_cast<int32_t>(std::floor(rate * (1.0 / r))));
}

void VM_StrikerInst::setStrikeInterval(int32_t samples) noexcept
{
    samples = std::max<int32_t>(1, samples);
    for (auto& s : strikers)
        s.strikeInterval = samples;
}

void VM_StrikerInst::setRandomDepth(double depth) noexcept
{
    depth = std::clamp(finiteOr(depth, 0.0), 0.0, 1.0);
    for (auto& s : strikers)
        s.randomDepth = depth;
}

void VM_StrikerInst::setStrengthOfSounding(double strength) noexcept
{
    strength = finiteOr(strength, 0.0);
    // Strikers that are off keep their old value; strike overwrites it with the next velocity.
    for (auto& s : strikers)
        if (s.on)
            s.strength = strength;
}

void VM_StrikerInst::next(double out[kNumBars]) noexcept
{
    for (int g = 0; g < kNumBars; ++g)
    {
        double sum = 0.0;
        // Bar g sums strikers 6g to 6g + 5, so notes 36 to 41 drive bar 0 and notes 60 to 65 drive
        // bar 4.
        for (int j = 0; j < kStrikersPerBar; ++j)
            sum += strikers[g * kStrikersPerBar + j].next();
        out[g] = sum;
    }
}
} // namespace vm
