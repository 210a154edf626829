// Real-time factor of processBlock at 48 kHz with 512-sample blocks, for the main
// playing scenarios and for an idle instrument. Every scenario runs on each
// stencil version this processor offers: the baseline one and the wider ones
// (the dispatched path is the one a prepared instrument picks: AVX2+FMA where
// available; AVX-512 runs here only to be compared). Next
// to each runs a bare sweep of the same grids (the same number of grid points, the
// same instruction set, nothing else): the limit the block loop works against.
//
// The "rt" counter is seconds of audio per second of CPU. After the runs a summary
// table gives, per scenario, both real-time factors, the speed-up and the ratio
// of a block to its bare sweep. With --benchmark_repetitions=N the table takes
// the fastest repetition of each, which is the figure least disturbed by other
// work on the machine.
#include "PluginProcessor.h"
#include "VM_Common.h"
#include "VM_Stencil.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quorvane;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void setParam (QuorvaneAudioProcessor& p, const char* id, float value)
{
    auto* param = p.getValueTreeState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

struct Scenario
{
    const char* name;
    std::function<void (QuorvaneAudioProcessor&)> setUp;
    std::vector<int> notes;
};

std::vector<int> strikerKeys()
{
    std::vector<int> all;
    for (int n = 36; n <= 65; ++n)
        all.push_back (n);
    return all;
}

const std::vector<Scenario>& scenarios()
{
    static const std::vector<Scenario> list {
        { "DefaultInstrumentOneNote", [] (QuorvaneAudioProcessor&) {}, { 60 } },
        { "SevenLowPluckedNotes", [] (QuorvaneAudioProcessor& p) { p.setProperty (kProp_EType_ID, 2); },
          { 24, 25, 26, 27, 28, 29, 30 } },
        { "SevenBowedNotes", [] (QuorvaneAudioProcessor& p) { p.setProperty (kProp_EType_ID, 3); },
          { 36, 40, 43, 47, 50, 55, 60 } },
        { "ThirtyStrikersAtRate55",
          [] (QuorvaneAudioProcessor& p)
          {
              p.setProperty (kProp_EType_ID, 5);
              setParam (p, kParam_StrikeRate_ID, 55.0f);
          },
          strikerKeys() },
        { "SevenPolySawtoothWithEffects",
          [] (QuorvaneAudioProcessor& p)
          {
              p.setProperty (kProp_EType_ID, 1);
              p.setProperty (kProp_PolyOn_ID, 1);
              p.setProperty (kProp_VCFOn_ID, 1);
              p.setProperty (kProp_GDOn_ID, 1);
              p.setProperty (kProp_GDType_ID, 1);
              setParam (p, kParam_Drive_ID, 60.0f);
          },
          { 48, 52, 55, 59, 62, 65, 69 } },
    };
    return list;
}

// A prepared processor on the given stencil with the scenario's notes struck in
// its first block.
std::unique_ptr<QuorvaneAudioProcessor> startScenario (const Scenario& s, vm::InstructionSet set, int velocity = 100)
{
    auto p = std::make_unique<QuorvaneAudioProcessor>();
    s.setUp (*p);
    p->forceInstructionSet (set);
    p->prepareToPlay (kRate, kBlock);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    for (int n : s.notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) velocity), 0);
    p->processBlock (buffer, midi);
    return p;
}

void BM_Scenario (benchmark::State& state, const Scenario& s, vm::InstructionSet set)
{
    auto p = startScenario (s, set);
    juce::AudioBuffer<float> buffer (2, kBlock);

    // Notes are held; blocks run with the sound sustained (re-struck now and then
    // so that decaying models keep working).
    int64_t blocks = 0;
    for (auto _ : state)
    {
        juce::MidiBuffer events;
        if (++blocks % 400 == 0)
            for (int n : s.notes)
            {
                events.addEvent (juce::MidiMessage::noteOff (1, n), 0);
                events.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 1);
            }
        p->processBlock (buffer, events);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["rt"] = benchmark::Counter ((double) state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
    state.SetLabel (vm::instructionSetName (p->getInstructionSet()));
}

// The interior sizes (grid points) of every grid a scenario computes each sample:
// the five bars and the strings of the sounding voices.
std::vector<int> gridPoints (const QuorvaneAudioProcessor& p)
{
    std::vector<int> points;
    for (int b = 0; b < vm::VM_BarNet::kNumBars; ++b)
        points.push_back (p.barNet.barN (b) - 1);
    for (const auto& voice : p.stringVoices)
    {
        if (! voice.active)
            continue;
        points.push_back (voice.mainN() - 1);
        if (! voice.bowedMode)
            points.push_back (voice.secondN() - 1);
    }
    return points;
}

// One sample of work per grid: the stencil over its points and nothing else.
void BM_BareSweep (benchmark::State& state, const Scenario& s, vm::InstructionSet set)
{
    const auto points = gridPoints (*startScenario (s, set));
    const auto sweep = vm::stencilSweep (set);

    // Three time levels per grid with two guard points on each side.
    struct Grid
    {
        std::vector<double> level[3];
        int n = 0;
    };
    std::vector<Grid> grids (points.size());
    int total = 0;
    for (size_t g = 0; g < points.size(); ++g)
    {
        grids[g].n = points[g];
        total += points[g];
        for (auto& l : grids[g].level)
            l.assign ((size_t) points[g] + 4, 0.0);
        for (int i = 0; i < points[g]; ++i)
            grids[g].level[1][(size_t) i + 2] = 1e-3 * ((i * 7) % 13 - 6);
    }
    // a stable, lightly damped scheme
    const double c0 = 1.49, c1 = 0.3, c2 = -0.06, d0 = -0.999, d1 = -2e-4;

    vm::ScopedFlushDenormals noDenormals;
    int next = 0;
    for (auto _ : state)
    {
        for (int n = 0; n < kBlock; ++n)
        {
            const int current = (next + 2) % 3, previous = (next + 1) % 3;
            for (auto& g : grids)
                sweep (g.level[next].data() + 2, g.level[current].data() + 2, g.level[previous].data() + 2,
                       0, g.n - 1, c0, c1, c2, d0, d1);
            next = previous;
        }
        benchmark::DoNotOptimize (grids[0].level[next][2]);
        benchmark::ClobberMemory();
    }
    state.counters["points"] = total;
    state.counters["rt"] = benchmark::Counter ((double) state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
    state.SetLabel (vm::instructionSetName (set));
}

// A prepared instrument with no note and its state at zero.
void BM_IdleBlock (benchmark::State& state, vm::InstructionSet set)
{
    QuorvaneAudioProcessor p;
    p.forceInstructionSet (set);
    p.prepareToPlay (kRate, kBlock);
    juce::AudioBuffer<float> buffer (2, kBlock);
    for (auto _ : state)
    {
        juce::MidiBuffer events;
        p.processBlock (buffer, events);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["rt"] = benchmark::Counter ((double) state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
    state.SetLabel (vm::instructionSetName (set));
}

//==============================================================================
// Keeps the fastest CPU time per block of every benchmark for the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);
            auto [it, inserted] = fastest.try_emplace (run.benchmark_name(), seconds);
            if (! inserted)
                it->second = std::min (it->second, seconds);
        }
        ConsoleReporter::ReportRuns (runs);
    }

    // Seconds of CPU per block, or 0 when the benchmark did not run.
    double perBlock (const std::string& name) const
    {
        const auto it = fastest.find (name);
        return it == fastest.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> fastest;
};

std::string tag (vm::InstructionSet set)
{
    switch (set)
    {
        case vm::InstructionSet::avx2: return "avx2";
        case vm::InstructionSet::avx512: return "avx512";
        case vm::InstructionSet::baseline: break;
    }
    return "baseline";
}

void printSummary (const SummaryReporter& r, const std::vector<vm::InstructionSet>& sets, vm::InstructionSet dispatched)
{
    const double blockSeconds = kBlock / kRate;
    auto rt = [&] (double s) { return s > 0.0 ? blockSeconds / s : 0.0; };
    auto ratio = [] (double a, double b) { return b > 0.0 ? a / b : 0.0; };
    const std::string d = "/" + tag (dispatched);

    std::printf ("\nSummary (fastest run of each; dispatched = %s)\n", vm::instructionSetName (dispatched));
    std::printf ("%-30s", "real-time factor");
    for (const auto set : sets)
        std::printf (" %9s", tag (set).c_str());
    std::printf (" %8s %10s %10s\n", "speed-up", "base/bare", "disp/bare");
    for (const auto& s : scenarios())
    {
        const std::string name = s.name;
        std::printf ("%-30s", s.name);
        for (const auto set : sets)
            std::printf (" %9.2f", rt (r.perBlock ("Scenario/" + name + "/" + tag (set))));
        const double base = r.perBlock ("Scenario/" + name + "/baseline");
        const double disp = r.perBlock ("Scenario/" + name + d);
        const double bareBase = r.perBlock ("BareSweep/" + name + "/baseline");
        const double bareDisp = r.perBlock ("BareSweep/" + name + d);
        std::printf (" %8.2f %10.2f %10.2f\n", ratio (base, disp), ratio (base, bareBase), ratio (disp, bareDisp));
    }
    const double idle = r.perBlock ("IdleBlock" + d);
    const double one = r.perBlock ("Scenario/DefaultInstrumentOneNote" + d);
    if (idle > 0.0)
        std::printf ("idle block: %.2f us, %.0f times cheaper than the default instrument playing one note\n",
                     idle * 1e6, ratio (one, idle));
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);

    const auto dispatched = vm::defaultInstructionSet();
    // Every version this processor runs; the summary sets the dispatched one against the baseline.
    std::vector<vm::InstructionSet> sets;
    for (const auto set : { vm::InstructionSet::baseline, vm::InstructionSet::avx2, vm::InstructionSet::avx512 })
        if (vm::isAvailable (set))
            sets.push_back (set);

    for (const auto& s : scenarios())
        for (const auto set : sets)
        {
            benchmark::RegisterBenchmark (("Scenario/" + std::string (s.name) + "/" + tag (set)).c_str(),
                                          [&s, set] (benchmark::State& st) { BM_Scenario (st, s, set); })
                ->Unit (benchmark::kMillisecond);
            benchmark::RegisterBenchmark (("BareSweep/" + std::string (s.name) + "/" + tag (set)).c_str(),
                                          [&s, set] (benchmark::State& st) { BM_BareSweep (st, s, set); })
                ->Unit (benchmark::kMillisecond);
        }
    for (const auto set : sets)
        benchmark::RegisterBenchmark (("IdleBlock/" + tag (set)).c_str(),
                                      [set] (benchmark::State& st) { BM_IdleBlock (st, set); })
            ->Unit (benchmark::kMicrosecond);

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    printSummary (reporter, sets, dispatched);
    benchmark::Shutdown();
    return 0;
}
