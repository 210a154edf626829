/*
 * Checks the bar-and-spring resonator VM_BarNet three ways: against grid sizes, losses and scheme
 * coefficients rebuilt here from their formulas, through behaviour, and against a pinned render.
 * defaultNet builds each network in the parameter mapping's order. ring then drives it one sample
 * at a time with update, addInput and updatePickups, collecting ten pickup signals that barLevel
 * reduces to a peak per bar. The formula checks compare these results with what the network
 * exposes through barN, barKappa, barScheme and springScheme. The behavioural checks switch
 * springs, re-size ringing bars, move the input points and feed out-of-range values, then look at
 * where energy goes and whether output stays finite.
 */
#include "VM_BarNet.h"
#include "test_signal_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using vm::VM_BarNet;

namespace
{
// Default positions, one pair per spring: the first value goes to setSpringPos as the end on the
// spring's bar A, the second as the end on its bar B, as springIndexA and springIndexB read them
// back.
constexpr double kDefaultPos[VM_BarNet::kNumSprings][2] = {
    {0.7, 0.71}, {0.4, 0.41}, {0.82, 0.83}, {0.42, 0.43}, {0.84, 0.83},
    {0.44, 0.45}, {0.86, 0.87}, {0.46, 0.47}, {0.88, 0.89}, {0.46, 0.48}};
// Per-spring value passed as the nonlinearity argument of setSpringPhysics;
// SpringConstantsMatchTheirFormulas shows it sets eta through K = 0.1 times this value times the
// last argument.
constexpr double kDefaultNonlin[VM_BarNet::kNumSprings] = {10, 20, 30, 40, 50, 40, 30, 20, 10, 10};
// Bar masses passed to setBarMass, indexed by bar.
constexpr double kDefaultMass[VM_BarNet::kNumBars] = {9, 2, 2, 1, 1};

// The default resonator at an engine rate, set up in the order the parameter
// mapping uses: bars, springs, then the per-block values.
std::unique_ptr<VM_BarNet> defaultNet(double rate = 44100.0)
{
    auto net = std::make_unique<VM_BarNet>();
    // Grid sizes depend on the time step k = 1/rate, as expectedBar shows, so the rate is set
    // before any bar is sized.
    net->setTimeStep(1.0 / rate);
    net->clear();
    for (int b = 0; b < VM_BarNet::kNumBars; ++b)
    {
        net->setBarStiffness(b, VM_BarNet::kDefaultStiffness[b]);
        // Sustain 5 and tone 60 on every bar; UntrustedBarDecaysGiveALossyBar uses these same
        // values as the reference for a NaN sustain and a negative-infinity tone.
        net->setBarDecays(b, 5.0, 60.0);
        net->setBarMass(b, kDefaultMass[b]);
    }
    for (int i = 0; i < VM_BarNet::kNumSprings; ++i)
    {
        net->setSpringPos(i, kDefaultPos[i][0], kDefaultPos[i][1]);
        // Every spring gets the same frequency, decay and scale arguments (20, 40, 1, 1); only the
        // nonlinearity differs between springs.
        net->setSpringPhysics(i, 20.0, 40.0, kDefaultNonlin[i], 1.0, 1.0);
        net->setSpringOn(i, true);
    }
    // Movement 0 keeps the input points fixed and inputPhase at exactly 0, which
    // InputPointsStayStillWithoutMovement relies on.
    net->setInputBar(0);
    net->setInputMovement(0.0);
    return net;
}

// A 2 ms half-cosine push into the input bar, then the network rings on.
// Returns the ten pickup signals, one vector each.
std::array<std::vector<double>, 10> ring(VM_BarNet& net, int samples, double amplitude = 1.0)
{
    // Held for the whole render, so every sample is computed with denormals flushed.
    vm::ScopedFlushDenormals noDenormals;
    std::array<std::vector<double>, 10> out;
    for (auto& o : out)
        o.reserve(static_cast<std::size_t>(samples));
    // 88 samples is about 2 ms at 44.1 kHz; at 48 kHz the push keeps its sample count, not its
    // duration.
    constexpr int kPush = 88;
    for (int n = 0; n < samples; ++n)
    {
        // Raised cosine rising from 0 at n = 0 to the full amplitude at n = 44 and falling back
        // toward 0 at n = 88; from then on the input is exactly 0.
        const double x = n < kPush ? amplitude * 0.5 * (1.0 - std::cos(2.0 * testsig::kPi * n / kPush)) : 0.0;
        // Each sample advances the network first, then adds the input to the new state, then reads
        // the pickups. inputPoints shows that addInput writes straight into the state barState
        // returns.
        net.update();
        net.addInput(x);
        net.updatePickups();
        // Pickups p and p + 5 are read together by barLevel as the two pickups of bar p.
        for (int p = 0; p < 10; ++p)
            out[static_cast<std::size_t>(p)].push_back(net.pickup[p]);
    }
    return out;
}

// A bar's loudness is the larger peak of its two pickup signals, pickups[bar] and pickups[bar +
// 5]. bar must be a bar index below 5, so that bar + 5 stays within the ten signals.
double barLevel(const std::array<std::vector<double>, 10>& pickups, int bar)
{
    const auto& a = pickups[static_cast<std::size_t>(bar)];
    const auto& b = pickups[static_cast<std::size_t>(bar + 5)];
    return std::max(testsig::peak(a, 0, a.size()), testsig::peak(b, 0, b.size()));
}

// Grid sizes and pickup points of the default bars at both engine rates.
TEST(BarNet, DefaultBarsGridAndPickups)
{
    // Expected N and both pickup indices for each bar at each rate. Each pickup is floor(fraction
    // × N) with the fractions from expectedBar. Bar 0 at 44.1 kHz has N = 1167, so the pickups are
    // floor(0.117 × 1167) = 136 and floor(0.871 × 1167) = 1016.
    const struct
    {
        double rate;
        int N[5];
        int pickup1[5];
        int pickup2[5];
    } cases[] = {
        {44100.0, {1167, 522, 467, 338, 304}, {136, 64, 91, 55, 34}, {1016, 465, 385, 288, 254}},
        {48000.0, {1218, 544, 487, 353, 317}, {142, 67, 95, 57, 35}, {1060, 485, 402, 301, 265}},
    };
    for (const auto& c : cases)
    {
        auto net = defaultNet(c.rate);
        for (int b = 0; b < VM_BarNet::kNumBars; ++b)
        {
            SCOPED_TRACE(testing::Message() << c.rate << " Hz, bar " << b);
            EXPECT_EQ(net->barN(b), c.N[b]);
            EXPECT_EQ(net->pickupIndex(b, 0), c.pickup1[b]);
            EXPECT_EQ(net->pickupIndex(b, 1), c.pickup2[b]);
        }
    }
}

// The softest bars reach the largest grids; a bar 0 whose grid would be finer
// than its buffer holds stays at 1405 intervals.
TEST(BarNet, SoftestBarsReachTheirLargestGrids)
{
    // At stiffness 0 each bar meets its cap from expectedBar. For bar 0 at 48 kHz: kappa = 0.012
    // and sigma_m ≈ 1.32e-4. Then floor(1 / sqrt(2k(sigma_m + sqrt(sigma_m² + kappa²)))) = 1406,
    // so the cap of 1405 applies.
    auto net = defaultNet(48000.0);
    for (int b = 0; b < VM_BarNet::kNumBars; ++b)
        net->setBarStiffness(b, 0.0);
    const int largest[5] = {1405, 769, 769, 487, 487};
    for (int b = 0; b < VM_BarNet::kNumBars; ++b)
        EXPECT_EQ(net->barN(b), largest[b]) << "bar " << b;
    auto soft = defaultNet(44100.0);
    soft->setBarStiffness(0, -59.0); // kappa 0.0002: far finer than the buffer
    EXPECT_EQ(soft->barN(0), 1405);
}

// Bar sizing worked out here from the stiffness property, step by step as the
// network does it: kappa, the loss sigma_m with 27 kappa written out, N and h.
struct ExpectedBar
{
    double kappa = 0.0;
    int N = 0;
    int pickup[2] = {0, 0};
};

// Rebuilds a bar's sizing for stiffness s and time step k. kappa is linear in s, and the loss is
// sigma_m = 27 kappa ln 10 / (1800 pi), with 27 × slope and 27 × base written as constants. N is
// the largest whole number of intervals the stability bound allows, clamped to the bar's cap. The
// two pickups sit at fixed fractions of N. bar must lie in 0..4.
ExpectedBar expectedBar(int bar, double s, double k)
{
    const double slope[5] = {2e-4, 0.004, 0.004, 0.009, 0.009};
    const double base[5] = {0.012, 0.04, 0.04, 0.1, 0.1};
    const double slope27[5] = {0.0054, 0.108, 0.108, 0.243, 0.243};
    const double base27[5] = {0.324, 1.08, 1.08, 2.7, 2.7};
    const int cap[5] = {1405, 769, 769, 487, 487};
    const double p[5][2] = {{0.117, 0.871}, {0.124, 0.892}, {0.196, 0.826}, {0.163, 0.853}, {0.113, 0.837}};
    const double ln10 = 2.302585092994046;
    ExpectedBar e;
    e.kappa = slope[bar] * s + base[bar];
    // The two negations cancel, so sigma_m is positive whenever kappa is.
    const double sigmaM = (-(slope27[bar] * s + base27[bar])) * ln10 / (-1800.0 * testsig::kPi);
    // h = 1/N may not fall below sqrt(2k(sigma_m + sqrt(sigma_m² + kappa²))); flooring 1/h keeps h
    // at or above that bound.
    const int N = static_cast<int>(
        std::floor(1.0 / std::sqrt(2.0 * k * (sigmaM + std::sqrt(sigmaM * sigmaM + e.kappa * e.kappa)))));
    e.N = std::min(N, cap[bar]);
    for (int j = 0; j < 2; ++j)
        e.pickup[j] = static_cast<int>(std::floor(p[bar][j] * e.N));
    return e;
}

// Over the whole stiffness range the bars take the grid and pickups of their formulas.
TEST(BarNet, BarSizingMatchesItsFormulas)
{
    // Stiffness steps by 0.0625, which binary holds exactly, so s visits 0, 0.0625, ..., 100
    // without drift: 1601 values in all. ASSERT_EQ on N ends the whole check at the first wrong
    // grid, since kappa and the pickups are meaningless on it.
    for (double rate : {44100.0, 48000.0})
    {
        auto net = defaultNet(rate);
        for (int b = 0; b < VM_BarNet::kNumBars; ++b)
            for (double s = 0.0; s <= 100.0; s += 0.0625)
            {
                SCOPED_TRACE(testing::Message() << rate << " Hz, bar " << b << ", stiffness " << s);
                net->setBarStiffness(b, s);
                const ExpectedBar e = expectedBar(b, s, 1.0 / rate);
                ASSERT_EQ(net->barN(b), e.N);
                // Exact equality: kappa must come out of slope × s + base with the same rounding.
                EXPECT_EQ(net->barKappa(b), e.kappa);
                EXPECT_EQ(net->pickupIndex(b, 0), e.pickup[0]);
                EXPECT_EQ(net->pickupIndex(b, 1), e.pickup[1]);
            }
    }
}

// Relative tolerance of kSameArithmetic × |expected|. When expected is 0 the tolerance is 0 and
// the values must be equal.
void expectSame(double actual, double expected, const char* what)
{
    EXPECT_NEAR(actual, expected, testsig::kSameArithmetic * std::fabs(expected)) << what;
}

// A bar's loss and scheme, and the coupling factors of its springs, follow their
// formulas to the last bit.
TEST(BarNet, BarSchemeMatchesItsFormulas)
{
    constexpr double sixLn10 = 13.815510557964275;
    constexpr double pi = testsig::kPi;
    for (double rate : {44100.0, 48000.0})
        for (int bar = 0; bar < VM_BarNet::kNumBars; ++bar)
            for (double s : {0.0, 12.5, 37.21, 99.99})
                for (double S : {1.0, 5.0, 14.7})
                    for (double T : {10.0, 60.0, 83.3})
                    {
                        SCOPED_TRACE(testing::Message() << rate << " Hz, bar " << bar << ", stiffness " << s
                                                        << ", sustain " << S << ", tone " << T);
                        // A fresh network for every case, so no earlier stiffness or decay carries
                        // over.
                        auto net = defaultNet(rate);
                        net->setBarStiffness(bar, s);
                        net->setBarDecays(bar, S, T);
                        const double k = 1.0 / rate;
                        const ExpectedBar e = expectedBar(bar, s, k);
                        ASSERT_EQ(net->barN(bar), e.N);
                        const double h = 1.0 / e.N;
                        // Decay times at the two reference points: T100 = 2S and T1000 = 2S T /
                        // 100. With S = 5 and T = 60 these are 10 and 6.
                        const double T100 = 2.0 * S;
                        const double T1000 = 2.0 * S * T / 100.0;
                        // 2 pi × 100 and 2 pi × 1000 divided by kappa, paired with T100 and T1000.
                        const double xi1 = 200.0 * pi / e.kappa;
                        const double xi2 = 2000.0 * pi / e.kappa;
                        // sigma0 and sigma1 fit a loss linear in xi through both decay times. A
                        // tone above 100 would make T1000 exceed T100 and sigma1 negative, which
                        // is why out-of-range tones play as 90.
                        const double sigma0 = sixLn10 / (xi2 - xi1) * (xi2 / T100 - xi1 / T1000);
                        const double sigma1 = sixLn10 / (xi2 - xi1) * (1.0 / T1000 - 1.0 / T100);
                        // mu = kappa k / h² is the stiffness number and s1 the frequency-dependent
                        // loss over h². G divides out the 1 + k sigma0 of the loss term.
                        const double mu = e.kappa * k / (h * h);
                        const double mu2 = mu * mu;
                        const double s1 = k * sigma1 / (h * h);
                        const double G = 1.0 / (1.0 + k * sigma0);
                        const VM_BarNet::BarScheme c = net->barScheme(bar);
                        expectSame(c.sigma0, sigma0, "sigma0");
                        expectSame(c.C6, G * (2.0 - 4.0 * s1 - 6.0 * mu2), "C6");
                        expectSame(c.C5, G * (2.0 - 4.0 * s1 - 5.0 * mu2), "C5");
                        expectSame(c.C1, G * (2.0 * s1 + 4.0 * mu2), "C1");
                        expectSame(c.C2, -G * mu2, "C2");
                        expectSame(c.D0, G * (k * sigma0 - 1.0 + 4.0 * s1), "D0");
                        expectSame(c.D1, -2.0 * G * s1, "D1");
                        // r = k² / ((1 + k sigma0) h). Each spring acts on its bar A with +r and
                        // on its bar B with -r, using that bar's own sigma0 and h.
                        const double r = k * k / ((1.0 + k * sigma0) * h);
                        for (int i = 0; i < VM_BarNet::kNumSprings; ++i)
                        {
                            if (VM_BarNet::barA(i) == bar)
                                expectSame(net->springScheme(i).cA, r, "cA");
                            if (VM_BarNet::barB(i) == bar)
                                expectSame(net->springScheme(i).cB, -r, "cB");
                        }
                    }
}

// Spring constants from the spring's parameters and the global scales.
TEST(BarNet, SpringConstantsMatchTheirFormulas)
{
    for (double rate : {44100.0, 48000.0})
    {
        // One network is reused and only spring 3 changes, so each setSpringPhysics call must
        // replace all of that spring's constants.
        auto net = defaultNet(rate);
        const double k = 1.0 / rate;
        for (double Af : {0.0, 20.0, 73.1, 100.0})
            for (double T : {10.0, 40.0, 97.3})
                for (double Nl : {0.0, 10.0, 55.5, 100.0})
                    for (double S : {0.2, 1.0, 1.5})
                        for (double Q : {0.2, 1.0, 2.0})
                        {
                            SCOPED_TRACE(testing::Message() << rate << " Hz, afreq " << Af << ", t60 " << T
                                                            << ", nonlin " << Nl << ", stiffness " << S
                                                            << ", nonlinear " << Q);
                            net->setSpringPhysics(3, Af, T, Nl, S, Q);
                            // d = -(6 Af S)² / 2 and e = 6 ln 10 / (T k). For Af = 20, S = 1 and T
                            // = 40 at 44.1 kHz, d = -7200 and e ≈ 15232, giving alpha- ≈ -22432
                            // and alpha+ ≈ 8032.
                            const double d = -0.5 * (6.0 * Af * S) * (6.0 * Af * S);
                            const double e = 13.815510557964275 / (T * k);
                            const VM_BarNet::SpringScheme c = net->springScheme(3);
                            expectSame(c.alphaMinus, d - e, "alpha-");
                            expectSame(c.alphaPlus, d + e, "alpha+");
                            // the fourth power may round either way
                            const double K = 0.1 * Nl * Q;
                            // K = 0.1 Nl Q: Nl = 100 and Q = 2 give K = 20 and eta = -80000. Nl =
                            // 0 leaves zero tolerance, so eta must then be exactly zero.
                            EXPECT_NEAR(c.eta, -0.5 * std::pow(K, 4.0), 1e-15 * std::pow(K, 4.0)) << "eta";
                        }
    }
}

// With every spring off the bars ring on their own: only the input bar sounds.
TEST(BarNet, WithAllSpringsOffOnlyTheInputBarRings)
{
    // Other bars must read exactly 0.0: with every spring off, not even rounding noise may reach
    // them.
    for (int input = 0; input < VM_BarNet::kNumBars; ++input)
    {
        SCOPED_TRACE(input);
        auto net = defaultNet();
        for (int i = 0; i < VM_BarNet::kNumSprings; ++i)
            net->setSpringOn(i, false);
        net->setInputBar(input);
        // 3000 samples, about 68 ms at 44.1 kHz.
        const auto pickups = ring(*net, 3000);
        for (int b = 0; b < VM_BarNet::kNumBars; ++b)
        {
            if (b == input)
                EXPECT_GT(barLevel(pickups, b), 1e-4);
            else
                EXPECT_EQ(barLevel(pickups, b), 0.0) << "bar " << b;
        }
    }
}

// A single spring carries the input bar's vibration to its neighbour, both ways,
// and to no other bar.
TEST(BarNet, SpringCarriesEnergyToItsNeighbourBar)
{
    // Each spring alone, driven from each of its two bars in turn. The neighbour must reach at
    // least a thousandth of the source's peak within 4000 samples, and every other bar must stay
    // exactly silent.
    for (int spring = 0; spring < VM_BarNet::kNumSprings; ++spring)
        for (bool fromA : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "spring " << spring << (fromA ? " A->B" : " B->A"));
            auto net = defaultNet();
            for (int i = 0; i < VM_BarNet::kNumSprings; ++i)
                net->setSpringOn(i, i == spring);
            // barA and barB give the two bars a spring joins.
            const int source = fromA ? VM_BarNet::barA(spring) : VM_BarNet::barB(spring);
            const int target = fromA ? VM_BarNet::barB(spring) : VM_BarNet::barA(spring);
            net->setInputBar(source);
            const auto pickups = ring(*net, 4000);
            EXPECT_GT(barLevel(pickups, target), 1e-3 * barLevel(pickups, source));
            for (int b = 0; b < VM_BarNet::kNumBars; ++b)
            {
                if (b != source && b != target)
                {
                    EXPECT_EQ(barLevel(pickups, b), 0.0) << "bar " << b;
                }
            }
        }
}

// Two springs placed on the same point of the bar they share end up one grid
// point apart.
TEST(BarNet, SpringsOnTheSameGridPointEndUpOnePointApart)
{
    // Positions 0 and 1 cover the bar ends. Spring first's B end and spring second's A end get the
    // same position; every other end keeps its default.
    for (double pos : {0.0, 0.3, 0.77, 1.0})
        for (int first = 0; first < VM_BarNet::kNumSprings; ++first)
        {
            // The modulo wraps, so springs 8 and 9 pair with springs 0 and 1.
            const int second = (first + 2) % VM_BarNet::kNumSprings;
            SCOPED_TRACE(testing::Message() << "springs " << first << " and " << second << " at " << pos);
            auto net = defaultNet();
            for (int i = 0; i < VM_BarNet::kNumSprings; ++i)
            {
                double p1 = kDefaultPos[i][0];
                double p2 = kDefaultPos[i][1];
                if (i == first)
                    p2 = pos;
                if (i == second)
                    p1 = pos;
                net->setSpringPos(i, p1, p2);
            }
            // Exactly one grid point apart: the two ends never share a point, and neither is moved
            // by more than one.
            EXPECT_EQ(std::abs(net->springIndexB(first) - net->springIndexA(second)), 1);
        }
}

// Newest displacement of a bar, copied.
std::vector<double> snapshot(const VM_BarNet& net, int bar)
{
    const double* u = net.barState(bar);
    // N + 1 values, grid points 0 through N with both ends included.
    return std::vector<double>(u, u + net.barN(bar) + 1);
}

// Where one unit of input lands on the input bar.
std::vector<int> inputPoints(VM_BarNet& net, int bar)
{
    const std::vector<double> before = snapshot(net, bar);
    // addInput without an update, so every point it writes shows in the newest state directly.
    net.addInput(1.0);
    const std::vector<double> after = snapshot(net, bar);
    std::vector<int> points;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            points.push_back(static_cast<int>(i));
    return points;
}

// Re-sizing a ringing bar keeps its displacements but not a stale value on its new
// end: the end stays at rest (a frozen end point would cycle through the three time
// levels and drive the bar at a third of the rate for ever).
TEST(BarNet, ResizingARingingBarKeepsItsShapeAndItsEndsAtRest)
{
    for (double stiffness : {40.0, 2.0})
    {
        SCOPED_TRACE(stiffness);
        // Stiffness 40 and 2 must both move bar 2 off its default grid; ASSERT_NE checks this
        // before shapes are compared.
        auto net = defaultNet();
        for (int i = 0; i < VM_BarNet::kNumSprings; ++i)
            net->setSpringOn(i, false);
        net->setInputBar(2);
        // 2000 samples of ringing leave bar 2 displaced when its grid changes.
        ring(*net, 2000);
        const std::vector<double> before = snapshot(*net, 2);
        net->setBarStiffness(2, stiffness);
        net->setBarDecays(2, 5.0, 60.0);
        const int N = net->barN(2);
        ASSERT_NE(N, static_cast<int>(before.size()) - 1);
        const std::vector<double> after = snapshot(*net, 2);
        // Interior points present in both grids keep their exact values; points beyond the old
        // size are not compared.
        for (int i = 1; i < N && i < static_cast<int>(before.size()); ++i)
            ASSERT_EQ(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(after[0], 0.0);
        EXPECT_EQ(after[static_cast<std::size_t>(N)], 0.0);
        // Three steps, one for each time level, so an end value left in any level would appear at
        // least once.
        for (int n = 0; n < 3; ++n)
        {
            net->update();
            net->updatePickups();
            EXPECT_EQ(net->barState(2)[N], 0.0);
        }
    }
}

// Without input movement the exciter enters at fixed points; with it they drift.
TEST(BarNet, InputPointsStayStillWithoutMovement)
{
    for (int bar = 0; bar < VM_BarNet::kNumBars; ++bar)
    {
        SCOPED_TRACE(bar);
        auto net = defaultNet();
        net->setInputBar(bar);
        const int N = net->barN(bar);
        // Input points at floor(0.297 N) and floor(0.693 N), each shared with its right neighbour.
        // Bar 0 at 44.1 kHz (N = 1167) gives {346, 347, 808, 809}.
        const int p1 = static_cast<int>(std::floor(0.297 * N));
        const int p2 = static_cast<int>(std::floor(0.693 * N));
        const std::vector<int> expected = {p1, p1 + 1, p2, p2 + 1};
        EXPECT_EQ(inputPoints(*net, bar), expected);
        ring(*net, 20000);
        // Exactly 0 after 20000 samples: with movement 0 the phase never advances.
        EXPECT_EQ(net->inputPhase(), 0.0);
        EXPECT_EQ(inputPoints(*net, bar), expected);

        net->setInputMovement(100.0); // half a swing per second
        ring(*net, 20000);
        // After 20000 samples with movement the phase must be past 1, and the points must differ
        // from the fixed ones.
        EXPECT_GT(net->inputPhase(), 1.0);
        EXPECT_NE(inputPoints(*net, bar), expected);
    }
}

// Spring positions from presets and saved state may be anything: the springs stay
// on their bars.
TEST(BarNet, UntrustedSpringPositionsStayOnTheBars)
{
    // NaN, both infinities, values outside 0..1 and both ends, tried on both ends of every spring:
    // 49 pairs.
    const double values[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, -5.0, 7.0, 1.0, 0.0};
    for (double a : values)
        for (double b : values)
        {
            auto net = defaultNet();
            for (int i = 0; i < VM_BarNet::kNumSprings; ++i)
                net->setSpringPos(i, a, b);
            for (int i = 0; i < VM_BarNet::kNumSprings; ++i)
            {
                SCOPED_TRACE(testing::Message() << a << ", " << b << " spring " << i);
                // Each resolved index must lie on its bar's grid, 0..N inclusive.
                EXPECT_GE(net->springIndexA(i), 0);
                EXPECT_LE(net->springIndexA(i), net->barN(VM_BarNet::barA(i)));
                EXPECT_GE(net->springIndexB(i), 0);
                EXPECT_LE(net->springIndexB(i), net->barN(VM_BarNet::barB(i)));
            }
            // A 500-sample render must then stay finite on every bar.
            const auto pickups = ring(*net, 500);
            for (int b = 0; b < VM_BarNet::kNumBars; ++b)
                EXPECT_TRUE(std::isfinite(barLevel(pickups, b)));
        }
}

// Bar stiffness from saved state: a broken value takes the default, a value that
// would leave the bar without stiffness counts as 0, and the stiffest values
// still give a stable bar.
// Sustain and tone outside their ranges (0 gives a division by zero, a tone above 100
// a negative loss) play as the nearest value in range: the bar rings and dies away.
TEST(BarNet, UntrustedBarDecaysGiveALossyBar)
{
    // Each row pairs a raw sustain and tone with the values they must play as. The rows pin
    // sustain to 1..15 and tone to 10..90. A NaN sustain plays as 5 and a negative-infinity tone
    // as 60, the values defaultNet sets.
    const struct
    {
        double sustain, tone, asSustain, asTone;
    } cases[] = {
        {0.0, 60.0, 1.0, 60.0},   {5.0, 0.0, 5.0, 10.0},     {0.0, 0.0, 1.0, 10.0},
        {5.0, 150.0, 5.0, 90.0},  {-3.0, 60.0, 1.0, 60.0},   {1e300, 1e300, 15.0, 90.0},
        {std::nan(""), 60.0, 5.0, 60.0}, {5.0, -HUGE_VAL, 5.0, 60.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "sustain " << c.sustain << " tone " << c.tone);
        auto net = defaultNet();
        // A second network set to the in-range values supplies the reference scheme.
        auto same = defaultNet();
        for (int b = 0; b < VM_BarNet::kNumBars; ++b)
        {
            net->setBarDecays(b, c.sustain, c.tone);
            same->setBarDecays(b, c.asSustain, c.asTone);
            const auto s = net->barScheme(b);
            const auto r = same->barScheme(b);
            // C5, C6 and C2 are only checked for finiteness; C1, D0, D1 and sigma0 must match the
            // reference bit for bit.
            for (double v : {s.C5, s.C6, s.C1, s.C2, s.D0, s.D1, s.sigma0})
                EXPECT_TRUE(std::isfinite(v));
            EXPECT_LE(s.D1, 0.0); // the frequency-dependent loss is never negative
            EXPECT_EQ(s.C1, r.C1);
            EXPECT_EQ(s.D0, r.D0);
            EXPECT_EQ(s.D1, r.D1);
            EXPECT_EQ(s.sigma0, r.sigma0);
        }
    }
}

// Each bar's grid is recorded at default stiffness and at 0 before out-of-range values are tried.
// NaN and positive infinity must fall back to the default grid. The stiffness where kappa reaches
// 0, and anything below it, must give the stiffness-0 grid with kappa still positive.
TEST(BarNet, UntrustedBarStiffnessGivesAPlayableBar)
{
    auto reference = defaultNet();
    int atZero[5], atDefault[5];
    for (int b = 0; b < VM_BarNet::kNumBars; ++b)
    {
        atDefault[b] = reference->barN(b);
        reference->setBarStiffness(b, 0.0);
        atZero[b] = reference->barN(b);
    }
    // where kappa = slope s + base reaches 0
    const double limits[5] = {-0.012 / 2e-4, -0.04 / 0.004, -0.04 / 0.004, -0.1 / 0.009, -0.1 / 0.009};
    for (int b = 0; b < VM_BarNet::kNumBars; ++b)
    {
        SCOPED_TRACE(b);
        auto net = defaultNet();
        net->setBarStiffness(b, std::nan(""));
        EXPECT_EQ(net->barN(b), atDefault[b]);
        net->setBarStiffness(b, HUGE_VAL);
        EXPECT_EQ(net->barN(b), atDefault[b]);
        net->setBarStiffness(b, limits[b]);
        EXPECT_EQ(net->barN(b), atZero[b]);
        net->setBarStiffness(b, -1e300);
        EXPECT_EQ(net->barN(b), atZero[b]);
        EXPECT_GT(net->barKappa(b), 0.0);
    }
    // With huge stiffness every bar keeps at least 2 intervals. A push into each bar in turn must
    // then die away: on the first pickup of every bar, the second half peaks at no more than 0.9
    // of the first.
    for (double stiff : {1e6, 1e12, 1e300})
    {
        SCOPED_TRACE(stiff);
        auto net = defaultNet();
        for (int b = 0; b < VM_BarNet::kNumBars; ++b)
        {
            net->setBarStiffness(b, stiff);
            EXPECT_GE(net->barN(b), 2);
        }
        for (int bar = 0; bar < VM_BarNet::kNumBars; ++bar)
        {
            // clear returns the network to rest, so each input bar starts from silence instead of
            // the previous render's tail.
            net->clear();
            net->setInputBar(bar);
            const auto pickups = ring(*net, 20000);
            for (int b = 0; b < VM_BarNet::kNumBars; ++b)
            {
                const auto& p = pickups[static_cast<std::size_t>(b)];
                // Peaks over samples 0..9999 and 10000..19999 of the 20000-sample render.
                const double early = testsig::peak(p, 0, 10000);
                const double late = testsig::peak(p, 10000, 20000);
                EXPECT_TRUE(std::isfinite(early));
                EXPECT_LE(late, 0.9 * early) << "bar " << b; // it dies away
            }
        }
    }
}

// A short render of the default resonator with moving input points, pinned so
// that a change to the schemes or their arithmetic shows.
constexpr int kGoldenLength = 4096;
// Every 256th sample, 16 points per pickup: samples 255, 511, ..., 4095.
constexpr int kGoldenStride = 256;
constexpr int kGoldenPoints = kGoldenLength / kGoldenStride;

// clang-format off
const double kGolden[10][kGoldenPoints] = {
    {
      -2.093851352050748e-10, -0.0003558164751587027, -0.0080884679001624726, 0.022273246309034309,
      -0.41520825570006648, 0.18171649281974211, 0.14751775783431845, 0.084763116531875363,
      0.50708082328624982, -1.7765952324140395, -0.99714920250492778, 0.72518530580914398,
      -0.37782774397694019, 0.6319520259732001, 0.19393266708324866, -0.46881791234905945,
    },
    {
      -6.1505402694311912e-05, -0.02634657189080691, 0.18596617993640174, 2.0692398987140406,
      1.1446605331990833, 0.86883089456957396, -3.1320035308174807, 0.96641728862694976,
      0.52911830185503661, -1.6065577665790318, 3.4073532292172564, -0.014117819929782449,
      -0.093413820438233208, 2.0766728443997353, -2.1574988866433014, 3.1736931152005372,
    },
    {
      -1.6400018431737642, 1.7926812908076661, 4.1861684021554098, 0.093154109902075177,
      -3.3121788760003117, 2.57817594330694, -3.9075343595999046, -3.2999105271040827,
      -3.0150795290914507, 2.515633731736111, -1.2124737811255946, 1.6337650149997955,
      -1.5800992373508631, -1.7673303639033751, 0.023660196962027591, 2.7493620526647788,
    },
    {
      -0.042231135941447479, 2.6999229817546926, 2.6300965963909082, -1.46762693187886,
      0.17352040252337098, 4.8939103355356917, 1.425809071086193, -5.2526972861787637,
      2.2009867908562133, 0.91114657594726634, 0.46099089604378163, 1.8882800317756923,
      -4.4070177485749298, 3.4165048310549828, -3.2368074065846226, -0.028366594239441545,
    },
    {
      0.00019560881648673535, 0.24440046797498005, -2.0734569485773564, -1.2647992652625346,
      1.5044659666804407, 0.10698326618216891, -0.20519003602951036, -1.3976923534047438,
      0.41025866968225982, 2.0631630957110083, -2.3035366381809741, -1.3663893448545594,
      -2.0205653372793519, 2.4303730541877928, 0.85368822585118664, 1.9210422262825224,
    },
    {
      -0.00030247400438670379, -0.34483716474456283, -0.55904992497516082, -0.30082777730881483,
      -1.52740395999645, -0.77146039630336816, 0.71853334052739504, 0.68099285245128449,
      -0.61796289383509473, -1.2182679925483444, -1.776688150036934, 0.62404684964038815,
      -0.7054290602107911, -1.4175129144394161, -1.0428002860124801, 0.39933072705170636,
    },
    {
      0.74437322169745046, -4.1471675761700606, -2.4497755222681996, 0.65368482220596758,
      3.7701291288201189, 2.599430612688935, -3.3366198157703213, 0.60669537411523433,
      -2.2723079059385523, -2.7731015703268511, 0.18783841595893722, 0.49510271111589299,
      0.35033109714375077, 2.3574660602215118, 1.3408348408275401, 0.1455943515173248,
    },
    {
      -3.9317789807498134, -3.1652166437035998, 1.2049491549655831, -1.2193289700287986,
      1.3587886180585178, 0.64363718062754871, 1.6079551405832984, -0.54412527280922673,
      -1.1860594546492265, 1.1332551240743305, -2.2831874105951337, 0.64844960885843683,
      -0.21294783655509453, -0.80290015167211104, 2.4967105020799849, 0.23974377669447755,
    },
    {
      0.90033651595467612, -1.5853611894376547, 1.9124149170917626, -1.6702300339656042,
      -0.87927020248486842, 1.5908859962868718, 0.94935491805108763, 1.8376072032004416,
      -1.4892954884390521, 1.1197132313528888, -0.58745314523444014, -1.7048926884636062,
      -1.2680893963516426, -4.7648934575008068, 0.9183497312238158, -2.952340312906518,
    },
    {
      -0.72006815580570893, 1.3415925299289588, -0.35246199215802232, 1.0035026284221189,
      -0.90757465693629635, -0.23391144570777977, -3.321769480768598, 0.19722927384353806,
      0.73559631443305884, 0.34147423969294532, -0.57915261802339324, -2.5445394801515953,
      -1.6097944564795683, 1.4800245749555341, 0.33526309898280671, 4.3895213520310747,
    },
};
// clang-format on

TEST(BarNet, GoldenRender)
{
    auto net = defaultNet();
    // Input on bar 2 with movement 60 and a push of amplitude 10, so moving input points and every
    // spring shape the pinned values.
    net->setInputBar(2);
    net->setInputMovement(60.0);
    const auto pickups = ring(*net, kGoldenLength, 10.0);
    // With the print variable set, the loop prints a fresh table in kGolden's layout and checks
    // nothing.
    const bool print = std::getenv("QUORVANE_PRINT_GOLDEN") != nullptr;
    for (int p = 0; p < 10; ++p)
    {
        SCOPED_TRACE(p);
        // Rounding differences (vector width, fused multiply-add) may show at the
        // 1e-9 level of the signal's size; a change to the sound shows far above it.
        double scale = 0.0;
        // The tolerance is 1e-9 of the row's largest magnitude.
        for (double g : kGolden[p])
            scale = std::max(scale, std::fabs(g));
        if (print)
            std::printf("    {");
        for (int i = 0; i < kGoldenPoints; ++i)
        {
            const double x = pickups[static_cast<std::size_t>(p)][static_cast<std::size_t>((i + 1) * kGoldenStride - 1)];
            if (print)
                std::printf("%.17g, ", x);
            else
                EXPECT_NEAR(x, kGolden[p][i], 1e-9 * scale)
                    << "sample " << (i + 1) * kGoldenStride - 1;
        }
        if (print)
            std::printf("},\n");
    }
}
} // namespace
