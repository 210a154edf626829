/*
 * Checks the string voice VM_DString on several fronts: pitch across the keyboard, bend, release,
 * bowed build-up and the pickup reading. It also rebuilds noteOn's scheme from its formulas and
 * compares pinned renders. startVoice sets the rate flag, the mode flags and pluckPos before
 * calling noteOn, and render advances the voice with update and then processIO(pickup) once per
 * sample. Each voice runs a main and a second string, each with its own grid, six coefficients and
 * excitation point. expectedScheme recomputes both strings independently for comparison with
 * mainN, secondN and the coefficient getters.
 */
#include "VM_DString.h"
#include "VM_NoteTable.h"
#include "test_signal_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using vm::VM_DString;

namespace
{
// Rate pitchOf assumes; every voice measured for pitch is started with the 44.1 kHz flag.
constexpr double kRate = 44100.0;

// Chosen through the voice's bowedMode and pitchedBarMode flags; plucked leaves both false.
enum class Mode
{
    plucked,
    bowed,
    pitchedBar
};

// Arguments for noteOn plus pluckPos, which is set before it. The field order matches the brace
// rows in the case tables.
struct Note
{
    int note = 60;
    double velocity = 0.8;
    double sustain = 7.0; // catalogue defaults of the string parameters
    double tone = 50.0;
    double inharm = 0.0;
    double chorus = 0.0;
    // pluckPos also places the bowed excitation point; see NoteOnSchemeMatchesItsFormulas.
    double pluckPos = 0.7;
};

// rate44100 true selects 44.1 kHz and false 48 kHz, as NoteOnSchemeMatchesItsFormulas maps it.
// pluckPos is set before noteOn because the excitation indices derive from it.
std::unique_ptr<VM_DString> startVoice(Mode mode, const Note& n, bool rate44100 = true)
{
    auto v = std::make_unique<VM_DString>();
    v->setSampleRate(rate44100);
    v->bowedMode = mode == Mode::bowed;
    v->pitchedBarMode = mode == Mode::pitchedBar;
    v->pluckPos = n.pluckPos;
    v->noteOn(n.note, n.velocity, n.sustain, n.tone, n.inharm, n.chorus);
    return v;
}

// update comes before each processIO, the same order the scheme check uses to read the first push.
std::vector<double> render(VM_DString& v, int samples, double pickup = 0.7)
{
    vm::ScopedFlushDenormals noDenormals;
    std::vector<double> out(static_cast<std::size_t>(samples));
    for (double& x : out)
    {
        v.update();
        x = v.processIO(pickup);
    }
    return out;
}

// Spectral peak near guess over [begin, end), at kRate.
double pitchOf(const std::vector<double>& x, std::size_t begin, std::size_t end, double guess)
{
    return testsig::peakFrequency(x, begin, end, guess, kRate);
}

// A plucked voice sounds at its note's pitch over the whole keyboard.
TEST(StringVoice, PluckedVoiceSoundsAtItsNotePitch)
{
    // Prints one row per note for inspection; only the 1-cent limit decides the result. The first
    // 2205 samples are skipped before a 16384-sample measurement.
    std::printf("note  N main/second  expected Hz  measured Hz  error cents\n");
    for (int note = 24; note <= 84; ++note)
    {
        SCOPED_TRACE(note);
        Note n;
        n.note = note;
        auto v = startVoice(Mode::plucked, n);
        const std::vector<double> x = render(*v, 2205 + 16384);
        const double expected = vm::noteFrequency(note);
        const double f = pitchOf(x, 2205, x.size(), expected);
        const double error = testsig::cents(f, expected);
        std::printf("%4d  %3d/%3d  %10.2f  %11.3f  %+6.2f\n", note, v->mainN(), v->secondN(), expected,
                    f, error);
        EXPECT_LT(std::fabs(error), 1.0);
    }
}

// Full pitch bend up and down moves the plucked pitch by two semitones.
TEST(StringVoice, FullBendMovesPitchTwoSemitones)
{
    for (int note : {36, 60, 79})
        for (double bend : {1.0, -1.0})
        {
            // The bent pitch is searched near the note two semitones away and compared in cents
            // with the unbent voice, within 1.5 cents.
            SCOPED_TRACE(testing::Message() << "note " << note << " bend " << bend);
            Note n;
            n.note = note;
            auto still = startVoice(Mode::plucked, n);
            auto bent = startVoice(Mode::plucked, n);
            bent->bend = bend;
            const std::vector<double> a = render(*still, 2205 + 16384);
            const std::vector<double> b = render(*bent, 2205 + 16384);
            const double f0 = pitchOf(a, 2205, a.size(), vm::noteFrequency(note));
            const double f1 = pitchOf(b, 2205, b.size(), vm::noteFrequency(note + (bend > 0 ? 2 : -2)));
            EXPECT_NEAR(testsig::cents(f1, f0), 200.0 * bend, 1.5);
        }
}

// A released voice fades out linearly and clears itself; afterwards it is silent.
TEST(StringVoice, ReleasedVoiceFallsSilentAndClearsItself)
{
    for (Mode mode : {Mode::plucked, Mode::pitchedBar})
    {
        Note n;
        auto v = startVoice(mode, n);
        render(*v, 1000);
        // The 4999..5002 window fits a fall from 1 to 0 over 1 / 2e-4 = 5000 samples. The loop
        // gives up at 6000 samples if the voice never goes inactive.
        v->release(2e-4);
        int samples = 0;
        double lastGain = v->g;
        while (v->active && samples < 6000)
        {
            v->update();
            v->processIO(0.7);
            ++samples;
            // Gain is compared only while the voice is active, because clearing resets g to 1.
            if (v->active)
            {
                EXPECT_LT(v->g, lastGain);
                lastGain = v->g;
            }
        }
        EXPECT_GE(samples, 4999);
        EXPECT_LE(samples, 5002);
        // Clearing restores g, bend and bowIntensity to their start values, so a reused voice does
        // not inherit them.
        EXPECT_FALSE(v->fading);
        EXPECT_EQ(v->g, 1.0);
        EXPECT_EQ(v->bend, 0.0);
        EXPECT_EQ(v->bowIntensity, 0.5);
        // 500 further samples must be exactly zero.
        for (double x : render(*v, 500))
            ASSERT_EQ(x, 0.0);
    }
}

// An idle voice costs nothing and returns exactly 0, also with bend and vibrato set.
TEST(StringVoice, IdleVoiceReturnsExactZero)
{
    VM_DString v;
    v.setSampleRate(true);
    // No noteOn: the voice stays inactive, and bend and vibrato must not set it moving.
    v.bend = 0.7;
    v.vibratoDepth = 1.0;
    for (int i = 0; i < 1000; ++i)
    {
        v.update();
        ASSERT_EQ(v.processIO(0.7), 0.0);
    }
    // The main string's whole buffer, kMainMaxN + 1 points, stays at zero.
    for (int i = 0; i <= VM_DString::kMainMaxN; ++i)
        ASSERT_EQ(v.mainState()[i], 0.0);
}

// A bowed voice builds up a steady tone at its pitch and holds it.
TEST(StringVoice, BowedVoiceBuildsSustainedToneAtPitch)
{
    for (int note : {36, 55, 72})
    {
        SCOPED_TRACE(note);
        Note n;
        n.note = note;
        auto v = startVoice(Mode::bowed, n);
        // 3 × 22050 = 66150 samples, 1.5 s. The first 10 ms must be under a third of the last half
        // second, and the last two half seconds within 15% of each other. Pitch is checked over
        // the last half second, to 15 cents.
        const std::vector<double> x = render(*v, 3 * 22050);
        const double early = testsig::rms(x, 0, 441); // first 10 ms
        const double middle = testsig::rms(x, 22050, 44100);
        const double late = testsig::rms(x, 44100, 66150);
        EXPECT_GT(late, 0.05);
        EXPECT_GT(late, 3.0 * early);          // it builds up
        EXPECT_NEAR(late / middle, 1.0, 0.15); // and then holds
        const double expected = vm::noteFrequency(note);
        EXPECT_NEAR(testsig::cents(pitchOf(x, 44100, x.size(), expected), expected), 0.0, 15.0);
    }
}

// The pitched bar's pickup never lies beyond 0.85 of the string; other voices
// follow the pickup all the way.
TEST(StringVoice, PitchedBarNeverPicksUpBeyond085)
{
    for (Mode mode : {Mode::pitchedBar, Mode::plucked})
    {
        Note n;
        n.note = 50;
        // Two voices of one mode play the same note at pickups 0.85 and 0.9. The pitched bar must
        // give identical output, while the plucked string must differ somewhere by more than 1e-3.
        auto a = startVoice(mode, n);
        auto b = startVoice(mode, n);
        const std::vector<double> atCap = render(*a, 2000, 0.85);
        const std::vector<double> beyond = render(*b, 2000, 0.9);
        double difference = 0.0;
        for (std::size_t i = 0; i < atCap.size(); ++i)
            difference = std::max(difference, std::fabs(atCap[i] - beyond[i]));
        if (mode == Mode::pitchedBar)
            EXPECT_EQ(difference, 0.0);
        else
            EXPECT_GT(difference, 1e-3);
    }
}

// A very stiff pitched bar at the top of the keyboard gets a second string of only
// four intervals. It rings and dies away like its neighbours, at either rate. Near the
// fixed end the pickup hears little of so short a string, but what it gives stays finite.
TEST(StringVoice, StiffestPitchedBarTopNotesRingAndDecay)
{
    // Records whether any of the 44 cases (two rates, eleven notes, two pickups) reaches a
    // four-interval second string, so the shortest grid is known to be covered.
    bool sawFourIntervals = false;
    for (bool rate44100 : {true, false})
        for (int note = 74; note <= 84; ++note)
            for (double pickup : {0.55, 0.85})
            {
                SCOPED_TRACE(testing::Message() << "note " << note << " 44.1k " << rate44100
                                                << " pickup " << pickup);
                Note n;
                n.note = note;
                n.inharm = 100.0;
                n.velocity = 1.0;
                auto v = startVoice(Mode::pitchedBar, n, rate44100);
                sawFourIntervals = sawFourIntervals || v->secondN() == 4;
                EXPECT_GE(v->secondN(), 4);
                const std::vector<double> x = render(*v, 44100, pickup);
                // Peaks over the first and the last 4410 samples of a 44100-sample render.
                const double start = testsig::peak(x, 0, 4410);
                const double end = testsig::peak(x, 39690, 44100);
                EXPECT_TRUE(std::isfinite(start) && std::isfinite(end));
                EXPECT_LE(end, start);
                // Only at the mid-string pickup 0.55 must the voice be loud (peak above 0.1) and
                // strictly decaying; near the fixed end, at 0.85, a near-silent reading passes.
                if (pickup == 0.55)
                {
                    EXPECT_GT(start, 0.1);
                    EXPECT_LT(end, start);
                }
            }
    EXPECT_TRUE(sawFourIntervals);
}

// The pickup reads the string where it is: P = N pickup, i = floor(P), and a linear
// interpolation of next[i] and next[i+1], with the fixed end and the point beyond it at
// rest. Short top-note grids (a stiff pitched bar, a stiff plucked string) put the
// pickup next to the fixed end, where it hears little of the string.
TEST(StringVoice, PickupReadsTheStringAsWrittenOnShortGrids)
{
    // Linear interpolation at P = N × pickup. For N = 4 and pickup 0.85, P = 3.4, i = 3 and phi =
    // 0.4, so it reads u[3] and u[4]. Both are held at 0 below, so that string adds nothing.
    // pickup stays below 1, so i + 1 never passes N.
    auto reading = [](const double* u, int N, double pickup)
    {
        const double P = N * pickup;
        const int i = static_cast<int>(std::floor(P));
        const double phi = P - i;
        return (1.0 - phi) * u[i] + phi * u[i + 1];
    };
    bool sawShortGrid = false;
    for (Mode mode : {Mode::pitchedBar, Mode::plucked})
        for (int note : {72, 78, 84})
            for (double pickup : {0.55, 0.7, 0.85, 0.9})
                for (double pluckPos : {0.0, 0.5, 1.0})
                {
                    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << " note " << note
                                                    << " pickup " << pickup << " pluck " << pluckPos);
                    Note n;
                    n.note = note;
                    n.inharm = 100.0;
                    n.velocity = 1.0;
                    n.pluckPos = pluckPos;
                    auto v = startVoice(mode, n);
                    const int Nm = v->mainN(), Ns = v->secondN();
                    // At least one case must give a second string of six intervals or fewer.
                    sawShortGrid = sawShortGrid || Ns <= 6;
                    // The pitched bar reads at no more than 0.85, as
                    // PitchedBarNeverPicksUpBeyond085 shows.
                    const double position = mode == Mode::pitchedBar ? std::min(pickup, 0.85) : pickup;
                    vm::ScopedFlushDenormals noDenormals;
                    for (int t = 0; t < 400; ++t)
                    {
                        v->update();
                        const double out = v->processIO(pickup);
                        const double* um = v->mainState();
                        const double* us = v->secondState();
                        // The fixed end and the point beyond it stay at rest.
                        ASSERT_EQ(um[Nm - 1], 0.0);
                        ASSERT_EQ(um[Nm], 0.0);
                        ASSERT_EQ(us[Ns - 1], 0.0);
                        ASSERT_EQ(us[Ns], 0.0);
                        // Output is 0.9 × (main + 0.75 × second), read from the state after
                        // processIO. The tolerance is relative to the output with an absolute
                        // floor of 1e-12.
                        const double expected = 0.9 * (reading(um, Nm, position) + 0.75 * reading(us, Ns, position));
                        ASSERT_NEAR(out, expected, 1e-12 * (1.0 + std::fabs(expected))) << "sample " << t;
                    }
                }
    EXPECT_TRUE(sawShortGrid);
}

// The pluck is a half-cosine push whose length follows the velocity.
TEST(StringVoice, PluckLengthFollowsVelocity)
{
    // L = floor(rate × (0.0005 + 0.0045 (1 − velocity))). Velocity 1 gives 22.05 → 22 at 44.1 kHz
    // and 24 at 48 kHz; velocity 0 gives 220.5 → 220 and 240.
    const struct
    {
        bool rate44100;
        double velocity;
        int samples;
    } cases[] = {{true, 1.0, 22}, {true, 0.0, 220}, {false, 1.0, 24}, {false, 0.0, 240}};
    for (const auto& c : cases)
    {
        Note n;
        n.velocity = c.velocity;
        auto v = startVoice(Mode::plucked, n, c.rate44100);
        EXPECT_EQ(v->pulseLength(), c.samples);
    }
}

// Bend inside +-1e-4 and shallow vibrato leave the note's scheme untouched; a
// bowed voice outside MPE ignores upward bend for its pitch.
TEST(StringVoice, SmallBendAndVibratoKeepTheScheme)
{
    // Each case sets bend or vibrato after noteOn and renders 3000 samples. The main string's A0,
    // A1, A2 and B1 must then be unchanged bit for bit.
    const struct
    {
        Mode mode;
        double bend;
        double vibrato;
    } cases[] = {{Mode::plucked, 1e-4, 0.005}, {Mode::plucked, -1e-4, 0.0}, {Mode::bowed, 1.0, 0.0}};
    for (const auto& c : cases)
    {
        Note n;
        auto v = startVoice(c.mode, n);
        const VM_DString::Coefficients before = v->mainCoefficients();
        v->bend = c.bend;
        v->vibratoDepth = c.vibrato;
        render(*v, 3000);
        const VM_DString::Coefficients after = v->mainCoefficients();
        EXPECT_EQ(before.A0, after.A0);
        EXPECT_EQ(before.A1, after.A1);
        EXPECT_EQ(before.A2, after.A2);
        EXPECT_EQ(before.B1, after.B1);
    }
}

// Values from outside the catalogue ranges still give a finite, bounded voice.
TEST(StringVoice, UntrustedNoteValuesStayFinite)
{
    // Pluck position, every noteOn value, bend, vibrato, bow intensity and the pickup all get the
    // same bad value. The note goes to +1000 or -1000, and NaN counts as not above 0. Every sample
    // must be finite and the peak under 20.
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    for (Mode mode : {Mode::plucked, Mode::bowed, Mode::pitchedBar})
        for (double bad : {nan, inf, -inf, -1e9, 1e9})
        {
            SCOPED_TRACE(bad);
            auto v = std::make_unique<VM_DString>();
            v->setSampleRate(true);
            v->bowedMode = mode == Mode::bowed;
            v->pitchedBarMode = mode == Mode::pitchedBar;
            v->pluckPos = bad;
            v->noteOn(bad > 0 ? 1000 : -1000, bad, bad, bad, bad, bad);
            v->bend = bad;
            v->vibratoDepth = bad;
            v->bowIntensity = bad;
            const std::vector<double> x = render(*v, 4000, bad);
            for (double s : x)
                ASSERT_TRUE(std::isfinite(s));
            EXPECT_LT(testsig::peak(x, 0, x.size()), 20.0);
        }
}

// The note's scheme, worked out here from the model's formulas step by step in the
// order the voice uses them: grid sizes, the six coefficients of both strings,
// excitation points, pulse length and the first push of the pluck.
struct ExpectedString
{
    // Grid intervals of the string.
    int N = 0;
    VM_DString::Coefficients c;
    // Push size per unit of 1/T, before the mode and velocity scalings.
    double prefactor = 0.0;
};

struct ExpectedVoice
{
    ExpectedString main, second;
    // Frequency-independent loss 6 ln 10 / T0, shared by both strings.
    double sigma0 = 0.0;
};

// Mirrors noteOn for one mode, note and rate. Each string's grid comes from a stability frequency
// and the loss at that string's own pitch; its coefficients then come from its own sounding
// frequency. All frequencies are floored at 32.7 Hz.
ExpectedVoice expectedScheme(Mode mode, const Note& n, double rate)
{
    constexpr double pi = testsig::kPi;
    constexpr double sixLn10 = 13.815510557964275;
    const double k = 1.0 / rate;
    auto F = [](int note) { return std::max(vm::noteFrequency(note), 32.7); };
    const double fMain = F(n.note);
    const double upMain = F(n.note + 2);
    const double upSecond = F(n.note + 14);
    // The second string sits an octave above the note, lowered by 5e-5 per unit of chorus, which
    // is 0.5% at chorus 100.
    const double fSecond = std::max(2.0 * vm::noteFrequency(n.note), 32.7) * (1.0 - 5e-5 * n.chorus);
    // inharm below 0.001 counts as 0, so 0.0005 in the cases gives the same l as 0.
    const double inharm = n.inharm < 0.001 ? 0.0 : n.inharm;
    // l splits the string between tension and stiffness: kappa = gamma sqrt(l) / pi. Its smallest
    // value, 3e-5, keeps kappa and the division in xiOf away from zero.
    const double l = mode == Mode::pitchedBar ? 0.02 * inharm + 0.1
                     : mode == Mode::bowed    ? 5e-6 * inharm + 1e-4
                                              : 2e-5 * inharm + 3e-5;
    // Sustain 7 gives T0 = 14 and sigma0 = 6 ln 10 / 14 ≈ 0.987. T1k grows with log2 of the
    // frequency, and with tone through a.
    const double T0 = 2.0 * n.sustain;
    const double a = 0.007 * n.tone + 0.3;
    auto T1k = [&](double f)
    { return a * n.sustain * (1.2 + 0.64 * (0.2000004 * std::log2(0.002273 * f) + 0.7500015)); };
    ExpectedVoice e;
    e.sigma0 = sixLn10 / T0;

    // Positive root xi of kappa² xi² + gamma² xi = (2000 pi)², where the loss fit takes its second
    // decay time.
    auto xiOf = [](double gamma, double kappa)
    {
        return (std::sqrt(gamma * gamma * gamma * gamma + 16.0e6 * pi * pi * kappa * kappa) - gamma * gamma)
               / (2.0 * kappa * kappa);
    };
    // Sizes one string for stability frequency G. gm and km are tension and stiffness at G, q
    // folds in the loss, and N is floor(1/h_min) clamped to cap. The push prefactor uses that N.
    auto grid = [&](ExpectedString& s, double G, double t1k, int cap)
    {
        const double gm = G / std::sqrt(1.0 + l);
        const double km = gm * std::sqrt(l) / pi;
        const double sigma1 = (sixLn10 / xiOf(gm, km)) * (1.0 / t1k - 1.0 / T0);
        const double q = k * k * gm * gm + 4.0 * k * sigma1;
        // h² must be at least (q + sqrt(q² + 16 k² km²)) / 2; flooring 1/h keeps h on the stable
        // side.
        s.N = std::min(static_cast<int>(std::floor(1.0 / std::sqrt((q + std::sqrt(q * q + 16.0 * k * k * km * km)) / 2.0))), cap);
        s.prefactor = 4.0 * k * k * s.N * std::sqrt(gm * gm + 8.0 * km * km) / (1.0 + k * e.sigma0);
    };
    // Coefficients use the string's own frequency on the grid sized above. A0e differs from A0
    // only in having 5 mu² in place of 6 mu².
    auto coefficients = [&](ExpectedString& s, double f, double t1k)
    {
        const double h = 1.0 / s.N;
        const double gamma = 2.0 * f / std::sqrt(1.0 + l);
        const double kappa = gamma * std::sqrt(l) / pi;
        const double sigma1 = (sixLn10 / xiOf(gamma, kappa)) * (1.0 / t1k - 1.0 / T0);
        // lambda and mu are the tension and stiffness Courant numbers, and v is the
        // frequency-dependent loss term over h².
        const double lambda = gamma * k / h;
        const double mu = kappa * k / (h * h);
        const double lambda2 = lambda * lambda, mu2 = mu * mu;
        const double v = 2.0 * k * sigma1 / (h * h);
        const double G = 1.0 / (1.0 + k * e.sigma0);
        s.c.A0 = G * (2.0 - 2.0 * lambda2 - 6.0 * mu2 - 2.0 * v);
        s.c.A0e = G * (2.0 - 2.0 * lambda2 - 5.0 * mu2 - 2.0 * v);
        s.c.A1 = G * (lambda2 + 4.0 * mu2 + v);
        s.c.A2 = -G * mu2;
        s.c.B0 = G * (k * e.sigma0 - 1.0 + 2.0 * v);
        s.c.B1 = -G * v;
    };
    const bool bowed = mode == Mode::bowed;
    // Plucked and pitched-bar voices size the main grid for the note two semitones up, the reach
    // of a full upward bend. The bowed voice ignores upward bend, so it uses its own frequency.
    // Both are scaled by 2.048 and capped at 399.
    grid(e.main, bowed ? 2.048 * fMain : 2.048 * upMain, T1k(fMain), 399);
    // The second grid uses a fixed 100 for the bowed voice and the note 14 semitones up otherwise,
    // capped at 259.
    grid(e.second, bowed ? 100.0 : 2.048 * upSecond, T1k(fSecond), 259);
    coefficients(e.main, fMain, T1k(fMain));
    coefficients(e.second, fSecond, T1k(fSecond));
    return e;
}

void expectSame(double actual, double expected, const char* what)
{
    // When expected is 0 the tolerance is 0, so the values must be equal.
    EXPECT_NEAR(actual, expected, testsig::kSameArithmetic * std::fabs(expected)) << what;
}

// All six coefficients of one string, each with the same relative tolerance.
void expectSameCoefficients(const VM_DString::Coefficients& a, const VM_DString::Coefficients& e)
{
    expectSame(a.A0, e.A0, "A0");
    expectSame(a.A0e, e.A0e, "A0e");
    expectSame(a.A1, e.A1, "A1");
    expectSame(a.A2, e.A2, "A2");
    expectSame(a.B0, e.B0, "B0");
    expectSame(a.B1, e.B1, "B1");
}

// noteOn follows the scheme's formulas to the last bit: grids, coefficients,
// excitation points, pulse and the size of the push.
TEST(StringVoice, NoteOnSchemeMatchesItsFormulas)
{
    // The cases cover both ends of the keyboard, every mode, inharm on each side of the 0.001
    // threshold, and pluck positions on each side of the 0.1 and 0.4 scaling thresholds.
    const struct
    {
        Mode mode;
        Note note;
    } cases[] = {
        {Mode::plucked, {60, 0.8, 7.0, 50.0, 0.0, 0.0, 0.7}},
        {Mode::plucked, {25, 0.3, 1.0, 10.0, 55.5, 100.0, 0.05}},
        {Mode::plucked, {84, 1.0, 15.0, 90.0, 100.0, 37.0, 1.0}},
        {Mode::plucked, {41, 0.55, 3.3, 77.0, 0.0005, 12.0, 0.33}},
        {Mode::bowed, {48, 0.8, 7.0, 50.0, 20.0, 0.0, 0.5}},
        {Mode::bowed, {84, 0.2, 12.0, 20.0, 100.0, 80.0, 0.9}},
        {Mode::pitchedBar, {72, 1.0, 9.0, 70.0, 30.0, 40.0, 0.3}},
        {Mode::pitchedBar, {30, 0.45, 2.0, 35.0, 0.0, 0.0, 0.85}},
    };
    for (bool rate44100 : {true, false})
        for (const auto& c : cases)
        {
            const Note& n = c.note;
            SCOPED_TRACE(testing::Message() << "note " << n.note << " mode " << static_cast<int>(c.mode)
                                            << " 44.1k " << rate44100);
            const double rate = rate44100 ? 44100.0 : 48000.0;
            const ExpectedVoice e = expectedScheme(c.mode, n, rate);
            auto v = startVoice(c.mode, n, rate44100);
            // Grid sizes are asserted first, because coefficients from a different grid cannot be
            // compared.
            ASSERT_EQ(v->mainN(), e.main.N);
            ASSERT_EQ(v->secondN(), e.second.N);
            expectSameCoefficients(v->mainCoefficients(), e.main.c);
            expectSameCoefficients(v->secondCoefficients(), e.second.c);

            if (c.mode == Mode::bowed)
            {
                // Bowed: main excitation at floor(0.02 N) + floor(0.15 N pluckPos) + 1 and second
                // at 1. The pluck checks below do not apply.
                EXPECT_EQ(v->mainExcitationIndex(),
                          static_cast<int>(std::floor(0.02 * e.main.N))
                              + static_cast<int>(std::floor(0.15 * e.main.N * n.pluckPos)) + 1);
                EXPECT_EQ(v->secondExcitationIndex(), 1);
                continue;
            }
            // Pluck point floor(0.3 pluckPos N) plus 1 for the pitched bar or 3 otherwise, so
            // pluckPos 0 gives the offset alone.
            const int offset = c.mode == Mode::pitchedBar ? 1 : 3;
            const int jm = static_cast<int>(std::floor(0.3 * n.pluckPos * e.main.N)) + offset;
            const int js = static_cast<int>(std::floor(0.3 * n.pluckPos * e.second.N)) + offset;
            EXPECT_EQ(v->mainExcitationIndex(), jm);
            EXPECT_EQ(v->secondExcitationIndex(), js);
            // Velocity 0.8 gives T = 0.0014 and L = floor(61.74) = 61 at 44.1 kHz.
            const double T = 0.0005 + 0.0045 * (1.0 - n.velocity);
            const int L = static_cast<int>(std::floor(rate * T));
            EXPECT_EQ(v->pulseLength(), L);

            // First sample from rest: the stencil leaves zeros, then the push
            // A p with p = (1 - cos(pi / L)) / 2 as the pulse oscillator makes it.
            double Am = e.main.prefactor / T;
            double As = e.second.prefactor / T;
            // Push scalings. A pitched bar plucked beyond 0.4 gets 0.8. On a plucked string, a
            // string below 130 Hz gets 0.5 velocity + 0.5, and a pluck position below 0.1 gets 1.5
            // on both strings.
            if (c.mode == Mode::pitchedBar)
            {
                if (n.pluckPos > 0.4)
                {
                    Am *= 0.8;
                    As *= 0.8;
                }
            }
            else
            {
                if (vm::noteFrequency(n.note) < 130.0)
                    Am *= 0.5 * n.velocity + 0.5;
                if (std::max(2.0 * vm::noteFrequency(n.note), 32.7) * (1.0 - 5e-5 * n.chorus) < 130.0)
                    As *= 0.5 * n.velocity + 0.5;
                if (n.pluckPos < 0.1)
                {
                    Am *= 1.5;
                    As *= 1.5;
                }
            }
            // Mathematically y = cos(omega); the longer form reproduces the oscillator's rounding.
            // L = 22 gives omega ≈ 0.1428 and p ≈ 0.00509.
            const double omega = testsig::kPi / L;
            const double y = 2.0 * std::cos(omega) * std::sin(testsig::kPi / 2.0 - omega)
                             - std::sin(testsig::kPi / 2.0 - 2.0 * omega);
            const double p = (1.0 - y) / 2.0;
            v->update();
            v->processIO(0.7);
            // After one sample from rest, the state at each excitation point must equal the push
            // alone.
            expectSame(v->mainState()[jm], Am * p, "main push");
            expectSame(v->secondState()[js], As * p, "second push");
        }
}

// Short renders of the three voices, with bend and vibrato acting, pinned so that
// a change to the scheme or its arithmetic shows.
struct GoldenCase
{
    const char* name;
    Mode mode;
    Note note;
    // Set after noteOn, like vibrato.
    double bend;
    double vibrato;
};

// One case per mode. Bend on the bowed voice, and bend with vibrato on the pitched bar, keep pitch
// modulation in the pinned values.
const GoldenCase kGoldenCases[] = {
    {"plucked", Mode::plucked, {60, 0.8, 7.0, 50.0, 0.0, 0.0, 0.2}, 0.0, 0.0},
    {"bowed", Mode::bowed, {48, 0.8, 7.0, 50.0, 20.0, 0.0, 0.5}, -0.3, 0.0},
    {"pitchedBar", Mode::pitchedBar, {72, 1.0, 9.0, 70.0, 30.0, 40.0, 0.3}, 0.4, 0.6},
};
constexpr int kGoldenLength = 4096;
// Every 128th sample, 32 points per case: 127, 255, ..., 4095.
constexpr int kGoldenStride = 128;
constexpr int kGoldenPoints = kGoldenLength / kGoldenStride;

// Renders at 44.1 kHz with pickup 0.7 and keeps every kGoldenStride-th sample, starting from the
// last sample of the first stride.
std::vector<double> goldenRender(const GoldenCase& c)
{
    auto v = startVoice(c.mode, c.note);
    v->bend = c.bend;
    v->vibratoDepth = c.vibrato;
    const std::vector<double> x = render(*v, kGoldenLength);
    std::vector<double> picked;
    for (int i = kGoldenStride - 1; i < kGoldenLength; i += kGoldenStride)
        picked.push_back(x[static_cast<std::size_t>(i)]);
    return picked;
}

// clang-format off
const double kGolden[3][kGoldenPoints] = {
    {
      -0.037533610866012798, 0.33186852129000127, 0.058553134816124203, -0.1608740494945122,
      -0.16788774069481435, 0.21128408330921397, 0.10591994747520495, -0.22568465697175699,
      -0.20824646505664546, 0.15679574126291473, 0.14601066584946654, -0.31857041118603935,
      -0.27092721710195095, 0.20126985774595876, 0.1998243976337537, -0.26974076141654579,
      -0.31042482745090288, 0.27591291587761618, 0.24859829459364646, -0.13724154531263047,
      -0.33751083116568398, 0.23308829281201077, 0.29147530705178187, 0.00055755045327506958,
      -0.24744322413952544, 0.079556966952988001, 0.31690597504300322, 0.062988875390186508,
      -0.13823946140619942, -0.097971133522451168, 0.26908742320647988, 0.077128249225566631,
    },
    {
      0.021085606526370992, 0.09099321396818362, 0.00029977286864775861, 0.077556575347171836,
      0.036144037447595867, -0.025599491834315667, 0.13034828236419013, -0.0026300476183846004,
      0.011024925014490754, 0.079910986566932227, -0.013086078510388325, 0.16846620421101169,
      0.016771930813195488, -0.29185147770957076, 0.27227505769728633, -0.018804255740017525,
      -0.057890536604789405, 0.12950814174942096, -0.18638370668404544, 0.51725366904032577,
      -0.025600202284285802, -0.44120234852425444, 0.40024908871089987, -0.19357220539510545,
      0.13999663791086872, 0.1060708353690744, -0.49867339681055772, 0.69960483482389768,
      -0.056897185489971323, -0.3803377416280414, 0.41614693804222291, -0.3293058615009124,
    },
    {
      -0.050597437008824762, 0.0056678309722901585, -0.27272625674672091, 0.6034353032006099,
      -0.18812026874066068, 0.071963743951407408, -0.17098398354155825, -0.27464069944739022,
      0.10103439727315022, 0.030308688775931705, 0.54763331695320105, -0.30445185185523954,
      -0.12332313486503182, 0.16555057021808497, -0.4062563386871918, 0.70205971710437176,
      0.067183840929725264, -0.35594588721148313, 0.27463176087824975, -0.43109207526069548,
      0.29566858506590282, 0.33633526804189018, -0.099131437586082408, 0.013364943115687941,
      -0.39062043037517957, 0.07838387440428532, -0.15532987522427757, 0.2726927880157009,
      0.22549146681412588, -0.22063453818764014, 0.25910163752730037, -0.62106301682468168,
    },
};
// clang-format on

TEST(StringVoice, GoldenRenders)
{
    // With the print variable set, fresh rows are printed and the checks are skipped.
    const bool print = std::getenv("QUORVANE_PRINT_GOLDEN") != nullptr;
    for (int c = 0; c < 3; ++c)
    {
        SCOPED_TRACE(kGoldenCases[c].name);
        const std::vector<double> x = goldenRender(kGoldenCases[c]);
        if (print)
        {
            std::printf("    {");
            for (double s : x)
                std::printf("%.17g, ", s);
            std::printf("},\n");
            continue;
        }
        // Rounding differences (vector width, fused multiply-add) may show at the
        // 1e-9 level of the signal's size; a change to the sound shows far above it.
        double scale = 0.0;
        // The tolerance is 1e-9 of the row's largest magnitude.
        for (double g : kGolden[c])
            scale = std::max(scale, std::fabs(g));
        for (int i = 0; i < kGoldenPoints; ++i)
            EXPECT_NEAR(x[static_cast<std::size_t>(i)], kGolden[c][i], 1e-9 * scale)
                << "sample " << (i + 1) * kGoldenStride - 1;
    }
}
} // namespace
