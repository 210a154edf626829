// The grid stencil in each instruction-set version this processor runs: every
// version computes the same scheme as the baseline one, to rounding.
#include "VM_BarNet.h"
#include "VM_DString.h"
#include "VM_Stencil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using vm::InstructionSet;

namespace
{
const InstructionSet kAllSets[] = {InstructionSet::baseline, InstructionSet::avx2, InstructionSet::avx512};

// The wider versions this processor runs (empty on a processor without them).
std::vector<InstructionSet> widerSets()
{
    std::vector<InstructionSet> sets;
    for (InstructionSet s : kAllSets)
        if (s != InstructionSet::baseline && vm::isAvailable(s))
            sets.push_back(s);
    if (sets.empty())
        std::printf("this processor runs only the baseline stencil\n");
    return sets;
}

// Signal-to-difference ratio in dB of a against b (b the reference).
double signalToDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double signal = 0.0, difference = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        signal += b[i] * b[i];
        difference += (a[i] - b[i]) * (a[i] - b[i]);
    }
    if (difference == 0.0)
        return 400.0;
    return 10.0 * std::log10(signal / difference);
}
} // namespace

TEST(Stencil, BaselineIsAlwaysAvailableAndTheDefaultIsAvailable)
{
    EXPECT_TRUE(vm::isAvailable(InstructionSet::baseline));
    EXPECT_TRUE(vm::isAvailable(vm::defaultInstructionSet()));
    EXPECT_EQ(vm::stencilSweep(InstructionSet::baseline), &vm::stencilSweepBaseline);
    for (InstructionSet s : kAllSets)
    {
        SCOPED_TRACE(vm::instructionSetName(s));
        if (!vm::isAvailable(s))
        {
            EXPECT_EQ(vm::stencilSweep(s), &vm::stencilSweepBaseline);
        }
    }
    std::printf("default: %s\n", vm::instructionSetName(vm::defaultInstructionSet()));
}

// The default is AVX2+FMA wherever the processor has it, the baseline elsewhere;
// AVX-512, slower than AVX2 where measured, is never the default, even on a
// processor that runs it (it stays available when forced).
TEST(Stencil, DefaultIsAvx2WhereAvailableAndNeverAvx512)
{
    const InstructionSet d = vm::defaultInstructionSet();
    EXPECT_NE(d, InstructionSet::avx512);
    EXPECT_EQ(d, vm::isAvailable(InstructionSet::avx2) ? InstructionSet::avx2 : InstructionSet::baseline);
    if (vm::isAvailable(InstructionSet::avx512))
    {
        EXPECT_NE(vm::stencilSweep(InstructionSet::avx512), vm::stencilSweep(InstructionSet::avx2));
    }
}

// Every range length from 1 to 70 (whole vectors, every tail) and several offsets:
// the same values as the baseline to a few units of rounding, and nothing written
// outside the range.
TEST(Stencil, EveryVersionSweepsLikeTheBaseline)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    constexpr int kSize = 96;
    std::vector<double> u(kSize), w(kSize);
    for (int i = 0; i < kSize; ++i)
    {
        u[static_cast<std::size_t>(i)] = value(random);
        w[static_cast<std::size_t>(i)] = value(random);
    }
    const double c0 = 1.49, c1 = 0.3, c2 = -0.06, d0 = -0.999, d1 = -2e-4;

    for (InstructionSet s : widerSets())
    {
        SCOPED_TRACE(vm::instructionSetName(s));
        const vm::StencilSweep sweep = vm::stencilSweep(s);
        for (int first = 2; first <= 5; ++first)
            for (int count = 1; count <= 70; ++count)
            {
                const int last = first + count - 1;
                std::vector<double> expected(kSize, 7.0), got(kSize, 7.0);
                vm::stencilSweepBaseline(expected.data(), u.data(), w.data(), first, last, c0, c1, c2, d0, d1);
                sweep(got.data(), u.data(), w.data(), first, last, c0, c1, c2, d0, d1);
                for (int i = 0; i < kSize; ++i)
                {
                    const auto k = static_cast<std::size_t>(i);
                    if (i < first || i > last)
                        ASSERT_EQ(got[k], 7.0) << "wrote outside the range at " << i;
                    else
                        ASSERT_NEAR(got[k], expected[k], 1e-14) << "first " << first << " count " << count;
                }
            }
    }
}

namespace
{
struct StringCase
{
    const char* name;
    bool bowed, pitchedBar;
    int note;
};

std::vector<double> renderString(const StringCase& c, InstructionSet s, int samples)
{
    auto v = std::make_unique<vm::VM_DString>();
    v->setInstructionSet(s);
    v->setSampleRate(false);
    v->bowedMode = c.bowed;
    v->pitchedBarMode = c.pitchedBar;
    v->pluckPos = 0.3;
    v->noteOn(c.note, 0.8, 7.0, 50.0, 20.0, 30.0);
    EXPECT_EQ(v->instructionSet(), s);
    vm::ScopedFlushDenormals noDenormals;
    std::vector<double> out(static_cast<std::size_t>(samples));
    for (double& x : out)
    {
        v->update();
        x = v->processIO(0.7);
    }
    return out;
}
} // namespace

// A voice of each kind, low and high, heard for a fifth of a second: the wider
// versions stay within rounding of the baseline (above 120 dB signal to difference).
TEST(Stencil, StringVoicesSoundTheSameOnEveryVersion)
{
    const StringCase cases[] = {
        {"plucked low", false, false, 24},
        {"plucked high", false, false, 79},
        {"bowed", true, false, 43},
        {"pitched bar", false, true, 60},
    };
    for (InstructionSet s : widerSets())
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(vm::instructionSetName(s)) + " " + c.name);
            const auto reference = renderString(c, InstructionSet::baseline, 9600);
            const auto x = renderString(c, s, 9600);
            const double sdr = signalToDifference(x, reference);
            std::printf("%-10s %-13s %6.1f dB\n", vm::instructionSetName(s), c.name, sdr);
            EXPECT_GT(sdr, 120.0);
        }
}

// The resonator struck and ringing: the same to rounding on every version.
TEST(Stencil, ResonatorRingsTheSameOnEveryVersion)
{
    auto ring = [](InstructionSet s)
    {
        auto net = std::make_unique<vm::VM_BarNet>();
        net->setInstructionSet(s);
        EXPECT_EQ(net->instructionSet(), s);
        net->setTimeStep(1.0 / 48000.0);
        net->clear();
        vm::ScopedFlushDenormals noDenormals;
        std::vector<double> out;
        for (int n = 0; n < 9600; ++n)
        {
            net->update();
            net->addInput(n < 100 ? 0.5 : 0.0);
            net->updatePickups();
            out.push_back(net->pickup[0] + net->pickup[3] + net->pickup[9]);
        }
        return out;
    };
    for (InstructionSet s : widerSets())
    {
        SCOPED_TRACE(vm::instructionSetName(s));
        const double sdr = signalToDifference(ring(s), ring(InstructionSet::baseline));
        std::printf("%-10s resonator %6.1f dB\n", vm::instructionSetName(s), sdr);
        EXPECT_GT(sdr, 120.0);
    }
}

// Asking for a version this processor lacks leaves the baseline in force.
TEST(Stencil, AnUnavailableVersionFallsBackToTheBaseline)
{
    for (InstructionSet s : kAllSets)
    {
        SCOPED_TRACE(vm::instructionSetName(s));
        vm::VM_DString voice;
        voice.setInstructionSet(s);
        auto net = std::make_unique<vm::VM_BarNet>();
        net->setInstructionSet(s);
        const InstructionSet expected = vm::isAvailable(s) ? s : InstructionSet::baseline;
        EXPECT_EQ(voice.instructionSet(), expected);
        EXPECT_EQ(net->instructionSet(), expected);
    }
}
