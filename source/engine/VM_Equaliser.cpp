/*
 * Computes the coefficients of the equaliser's three sections after sanitising each frequency and
 * gain. prepare stores the time step k that every setter reads, so it must run before any setter.
 * The shelves receive a prewarped W = tan(pi f k) and a V derived from the gain, while the peaking
 * section takes the frequency and gain directly.
 */
#include "VM_Equaliser.h"

#include "VM_Common.h"

#include <algorithm>
#include <cmath>

namespace vm
{
namespace
{
constexpr double kSqrt2 = 1.4142135623730951;

// Frequencies are held inside (1 Hz, 0.49 of the rate) so that tan stays
// finite; gains inside +-60 dB.
inline double safeFrequency(double f, double k) noexcept
{
    // A non-finite frequency falls back to 1000 Hz; at 44100 Hz the upper bound 0.49 / k is 21609
    // Hz, just under half the rate.
    return std::isfinite(f) ? std::clamp(f, 1.0, 0.49 / k) : 1000.0;
}
inline double safeGain(double dB) noexcept { return std::isfinite(dB) ? std::clamp(dB, -60.0, 60.0) : 0.0; }
} // namespace

double VM_ShelfFilter::shelfV(double gainDb) noexcept { return std::sqrt(std::pow(10.0, gainDb / 20.0)); }

void VM_ShelfFilter::setLowShelf(double W, double V) noexcept
{
    const double sV = kSqrt2 * std::sqrt(V) * W;
    const double W2 = W * W;
    // n holds 1 / a0, so the stored a and b terms stay unscaled and process applies the
    // normalisation with a single multiply.
    n = 1.0 / (sV + V + W2);
    a1 = 2.0 * (W2 - V);
    a2 = V + W2 - sV;
    b0 = V * (V * W2 + sV + 1.0);
    b1 = 2.0 * V * (V * W2 - 1.0);
    b2 = V * (V * W2 - sV + 1.0);
}

void VM_ShelfFilter::setHighShelf(double W, double V) noexcept
{
    const double sV = kSqrt2 * std::sqrt(V) * W;
    const double W2 = W * W;
    n = 1.0 / (V * W2 + sV + 1.0);
    a1 = 2.0 * (V * W2 - 1.0);
    a2 = V * W2 - sV + 1.0;
    b0 = V * (V + W2 + sV);
    b1 = 2.0 * V * (W2 - V);
    b2 = V * (V + W2 - sV);
}

void VM_PeakFilter::set(double frequency, double gainDb, double timeStep) noexcept
{
    const double G = std::pow(10.0, gainDb / 20.0);
    D = -std::cos(kTwoPi * frequency * timeStep);
    K = gainDb > 0.0 ? -0.9099299881777375 : (0.04715880287748047 - G) / (G + 0.04715880287748047);
    // At 0 dB, G is 1 and halfGm1 is 0, so the section returns u unchanged whatever K is.
    halfGm1 = 0.5 * (G - 1.0);
}

void VM_Equaliser::prepare(double engineRate) noexcept
{
    k = 1.0 / engineRate;
    setLow(100.0, 0.0);
    setMid(1000.0, 0.0);
    setHigh(12000.0, 0.0);
    // The histories are cleared after the setters, so the flat sections start from zero state.
    reset();
}

void VM_Equaliser::reset() noexcept
{
    low.reset();
    mid.reset();
    high.reset();
}

void VM_Equaliser::setLow(double frequency, double gainDb) noexcept
{
    low.setLowShelf(std::tan(kPi * safeFrequency(frequency, k) * k), VM_ShelfFilter::shelfV(safeGain(gainDb)));
}

void VM_Equaliser::setMid(double frequency, double gainDb) noexcept
{
    mid.set(safeFrequency(frequency, k), safeGain(gainDb), k);
}

void VM_Equaliser::setHigh(double frequency, double gainDb) noexcept
{
    high.setHighShelf(std::tan(kPi * safeFrequency(frequency, k) * k), VM_ShelfFilter::shelfV(safeGain(gainDb)));
}
} // namespace vm
