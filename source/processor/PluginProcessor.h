#pragma once

#include "ParameterIDs.h"
#include "TuningFiles.h"

#include "VM_BarNet.h"
#include "VM_ButterFilter.h"
#include "VM_DString.h"
#include "VM_Delay.h"
#include "VM_Drive.h"
#include "VM_Equaliser.h"
#include "VM_Gate.h"
#include "VM_SBowInst.h"
#include "VM_StrikerInst.h"
#include "VM_VCF.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

// A stepped parameter follower: every `period` samples `current` moves towards
// the target by one step, and stops within a step of it without snapping.
struct ParamSmoother
{
    float step = 0.001f;
    float current = 0.0f;
    int32_t period = 8;
    int32_t counter = 0;

    // Returns true when the value moved.
    bool advance (float target) noexcept
    {
        if (++counter != period)
            return false;
        counter = 0;
        if (target - current > step)
        {
            current += step;
            return true;
        }
        if (current - target > step)
        {
            current -= step;
            return true;
        }
        return false;
    }

    void snap (float target) noexcept
    {
        current = target;
        counter = 0;
    }
};

// Output limiter with a ten-sample look-ahead (single precision): the gain
// follows 0.98 / envelope with a fast attack and a slow release, and is applied
// to the samples of ten frames ago.
struct LookAheadLimiter
{
    static constexpr int kLookAhead = 10;
    static constexpr float kThreshold = 0.98f;
    float envelope = 0.0f;
    float gain = 1.0f;
    float ringL[kLookAhead] {};
    float ringR[kLookAhead] {};
    int index = 0;

    void reset() noexcept
    {
        envelope = 0.0f;
        gain = 1.0f;
        index = 0;
        for (int i = 0; i < kLookAhead; ++i)
            ringL[i] = ringR[i] = 0.0f;
    }

    void process (float inL, float inR, float fade, float& outL, float& outR) noexcept
    {
        const float p = std::max (std::abs (inL), std::abs (inR));
        const float c = p > envelope ? 0.1f : 0.0001f;
        envelope = c * p + (1.0f - c) * envelope;
        const float target = std::min (kThreshold / envelope, 1.0f);
        const float c2 = target < gain ? 0.1f : 0.0001f;
        gain = c2 * target + (1.0f - c2) * gain;

        outL = ringL[index] * gain * fade;
        outR = ringR[index] * gain * fade;
        ringL[index] = inL;
        ringR[index] = inR;
        index = (index + 1) % kLookAhead;
    }
};

// A ring of recent peaks; its reading is the largest of its first `length` slots.
struct MeterRing
{
    static constexpr int kSlots = 100;
    std::array<float, kSlots> slots {};
    int writeIndex = 0;
    int length = kSlots;

    void clear() noexcept
    {
        slots.fill (0.0f);
        writeIndex = 0;
    }
    void push (float peak) noexcept
    {
        slots[(size_t) writeIndex] = peak;
        if (++writeIndex >= length)
            writeIndex = 0;
    }
    float reading() const noexcept
    {
        float m = 0.0f;
        for (int i = 0; i < length; ++i)
            m = juce::jmax (m, slots[(size_t) i]);
        return m;
    }
};

// Undo memory of the randomiser: what a roll may change.
struct UndoSnapshot
{
    double properties[25] {};   // bar stiffness 0..4, then spring positions 0pos1 .. 9pos2
    float parameters[45] {};    // normalised: per bar sustain, tone, mass; spring afreq, nonlin, t60
    int switches[10] {};        // spring0on .. spring9on
};

class QuorvaneAudioProcessor : public juce::AudioProcessor,
                               private juce::ValueTree::Listener
{
public:
    QuorvaneAudioProcessor();
    ~QuorvaneAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 1.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // The framework's reset (a host stopping, possibly from another thread): asks the
    // audio thread to reset the engine at its next block and touches nothing itself.
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Parameters, properties and state
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void setParamPointers();
    void loadDefaultProperties();
    void loadDefaultPreset();

    // Writes a property on the tree under the state lock (message-thread writers).
    void setProperty (const juce::Identifier& id, const juce::var& value);

    // A property as the audio thread sees it: missing, text or non-finite values read 0.
    double propertyValue (quorvane::PropIndex index) const noexcept
    {
        const double v = propertyMirror[(size_t) index].load (std::memory_order_relaxed);
        return std::isfinite (v) ? v : 0.0;
    }

    // A property read as the integer it stands for (a type or a switch): a finite value
    // truncated, held within +-1e9 first so that no conversion overflows.
    int32_t propertyInt (quorvane::PropIndex index) const noexcept
    {
        return (int32_t) std::clamp (propertyValue (index), -1.0e9, 1.0e9);
    }

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }

    // Presets (message thread). The present state with every parameter's value flushed
    // into it, copied under the state lock.
    juce::ValueTree copyCurrentState();
    // Swaps in a complete state tree under the state lock. The caller holds the resync.
    void replaceState (const juce::ValueTree& tree);

    //==============================================================================
    // Randomiser
    void randomise (bool bar0, bool bar1, bool bar2, bool bar3, bool bar4);
    void loadUndo();
    void undoRandomise();
    // Carries out the rolls that controller 104 asked for (message thread). The
    // processor's own timer calls it while no editor is open; an open editor calls it
    // from its timer, which runs anyway, and the processor's timer rests meanwhile.
    void runPendingMidiRolls();
    void setMidiRollsServedByEditor (bool servedByEditor);

    //==============================================================================
    // The re-map protocol. A writer that changes what syncUp maps holds the re-map
    // while it writes and asks for it after its last write:
    //     holdResync(); ... writes ...; requestResync(); releaseResync();
    // (ScopedResyncHold holds and releases.) The audio thread fades out and, once no
    // writer holds it, runs syncUp and resetEngine between blocks. Requests are counted,
    // so one raised while the audio thread serves an earlier one stays pending; holds
    // nest, so one writer never releases another's.
    void requestResync() noexcept { resyncRequested.fetch_add (1, std::memory_order_acq_rel); }
    bool isResyncPending() const noexcept
    {
        return resyncRequested.load (std::memory_order_acquire) != resyncServed.load (std::memory_order_acquire);
    }
    void holdResync() noexcept { resyncHolds.fetch_add (1, std::memory_order_acq_rel); }
    void releaseResync() noexcept
    {
        int held = resyncHolds.load (std::memory_order_acquire);
        while (held > 0 && ! resyncHolds.compare_exchange_weak (held, held - 1, std::memory_order_acq_rel))
        {
        }
    }
    bool isResyncHeld() const noexcept { return resyncHolds.load (std::memory_order_acquire) > 0; }
    // How many re-maps have been asked for so far (for observers and tests).
    uint32_t resyncRequestCount() const noexcept { return resyncRequested.load (std::memory_order_acquire); }

    struct ScopedResyncHold
    {
        explicit ScopedResyncHold (QuorvaneAudioProcessor& p) : owner (p) { owner.holdResync(); }
        ~ScopedResyncHold() { owner.releaseResync(); }
        ScopedResyncHold (const ScopedResyncHold&) = delete;
        ScopedResyncHold& operator= (const ScopedResyncHold&) = delete;
        QuorvaneAudioProcessor& owner;
    };

    //==============================================================================
    // Engine mapping and the frame
    void syncUp();
    // Clears every voice and model state, the meters and the fade (audio thread, or
    // prepareToPlay). Pending re-maps and writers' holds are left as they are.
    void resetEngine() noexcept;
    void setBarNet();
    void calcFrame (float& driverPeak, float& minGain, float* barPeaksA, float* barPeaksB,
                    float& outL, float& outR) noexcept;

    //==============================================================================
    // The tuning: the texts of a scale and a keyboard mapping (empty: the instrument's
    // own equal temperament). Writers set both properties under a re-map hold and ask
    // for the re-map; the texts are read into a table of note frequencies on the
    // writer's thread and the audio thread takes the newest table at its next syncUp.
    void setTuningTexts (const juce::String& scaleText, const juce::String& mapText);
    // What the present texts amount to (message thread).
    quorvane::TuningReading readCurrentTuning() const;
    // The table the engine plays with (audio thread, or tests between blocks).
    const vm::TuningTable& activeTuningTable() const noexcept { return activeTuning; }

    // Any thread: asks the audio thread to restart the gate LFOs at its next gate
    // sample, LFO 1 at phase 0 and LFO 2 at the "gatephase" offset.
    void realignGateLfos() noexcept { gate.requestPhaseAlignment (vm::VM_Gate::phaseFromDegrees (param (quorvane::ppGatePhase))); }

    bool isEngineHalted() const noexcept { return engineHalted; }

    // The stencil version the engine computes with: AVX2+FMA where this processor
    // has it, else the baseline, chosen at each prepareToPlay; tests and benchmarks may
    // force another one for the next preparation (an unavailable one falls back
    // to the baseline).
    void forceInstructionSet (vm::InstructionSet set) noexcept { forcedInstructionSet = set; hasForcedInstructionSet = true; }
    vm::InstructionSet getInstructionSet() const noexcept { return instructionSet; }
    double getEngineRate() const noexcept { return engineRate; }

    // Editor-owned memory across editor lifetimes.
    bool lastViewWasDriver = false;

    // The Standalone's on-screen keyboard: the message thread queues short channel
    // messages here and the next block plays them before the host's MIDI. Returns
    // false (and changes nothing) when the queue is full or the message is not a
    // channel message of up to three bytes.
    bool queueKeyboardMessage (const juce::MidiMessage& message) noexcept;

    // True when this instance runs as the Standalone application (no input bus, the
    // editor shows an on-screen keyboard).
    bool isStandaloneInstance() const noexcept { return standaloneInstance; }

private:
    //==============================================================================
    void refreshPropertyMirror();
    // Reads the tree's tuning texts into a table and hands it to the audio thread.
    void publishTuning();
    // Drops tuning texts longer than the reader takes from a tree about to be restored.
    static void boundTuningTexts (juce::ValueTree& tree);
    static bool tuningTextsTooLong (const juce::ValueTree& tree);
    void keepCurrentValuesOfMissingParameters (juce::ValueTree& tree) const;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    float param (quorvane::ParamPointer p) const noexcept { return params[(size_t) p]->load (std::memory_order_relaxed); }
    void setParameterNormalised (juce::RangedAudioParameter* p, float normalised);
    void setRealParameter (const char* id, float value);

    // Block loop pieces
    void handleMidiEvent (const juce::MidiMessage& message) noexcept;
    void startStringVoice (int note, int channel, float velocity, double tunedFreq) noexcept;
    void refreshPerBlock() noexcept;
    void advanceBlockSmoothers() noexcept;
    bool skipSilentBlock (int numSamples) noexcept;
    void setDelayFromTempo (double bpm) noexcept;
    double hostTempo() noexcept;
    void publishMeters (float driverPeak, float minGain, const float* barPeaksA, const float* barPeaksB) noexcept;

    juce::AudioProcessorValueTreeState valueTreeState;

    // Serialises the writers of the state tree (host save and restore, property writes).
    // The audio thread never takes it.
    juce::CriticalSection stateLock;

    // Raw (real-unit) values of every parameter, read by the audio thread.
    std::array<std::atomic<float>*, quorvane::kNumParamPointers> params {};

    // Parameters written by MIDI controllers, found once so the audio thread never looks up IDs.
    juce::RangedAudioParameter* cutoffParam = nullptr;
    juce::RangedAudioParameter* sawToneParam = nullptr;
    juce::RangedAudioParameter* pluckPosParam = nullptr;
    juce::RangedAudioParameter* strikeRateParam = nullptr;
    juce::RangedAudioParameter* stiffnessParam = nullptr;
    juce::RangedAudioParameter* nonlinearParam = nullptr;
    std::array<juce::RangedAudioParameter*, 5> barGainParams {};

    // Atomic copy of the numeric properties, kept in step with the tree on the
    // writer's thread; the audio thread reads only this.
    std::array<std::atomic<double>, quorvane::kNumProps> propertyMirror {};

    // Controller 104 asks for a roll; the message thread carries it out.
    std::atomic<int> pendingMidiRolls { 0 };
    std::atomic<bool> midiRollsServedByEditor { false };
    std::atomic<bool> preparedForAudio { false }; // the timer is wanted once audio can run
    void startMidiRandomiseTimer();
    struct MidiRandomiseTimer : juce::Timer
    {
        explicit MidiRandomiseTimer (QuorvaneAudioProcessor& p) : owner (p) {}
        void timerCallback() override;
        QuorvaneAudioProcessor& owner;
    };
    MidiRandomiseTimer midiRandomiseTimer { *this };

    // Single producer (message thread), single consumer (audio thread), no locks.
    struct KeyboardEvent
    {
        juce::uint8 bytes[3] {};
        int size = 0;
    };
    static constexpr int kKeyboardQueueSize = 256;
    juce::AbstractFifo keyboardQueue { kKeyboardQueueSize };
    std::array<KeyboardEvent, kKeyboardQueueSize> keyboardEvents {};
    void playQueuedKeyboardMessages (bool play) noexcept;
    bool standaloneInstance = false;

public:
    //==============================================================================
    // The engine
    vm::VM_BarNet barNet;
    std::array<vm::VM_DString, 7> stringVoices;
    std::array<int32_t, 7> stringVoiceKey { -1, -1, -1, -1, -1, -1, -1 };
    std::array<int32_t, 7> stringVoiceNote {};
    int32_t currentStringVoice = 0;
    vm::VM_SBowInst sawtooth;
    vm::VM_StrikerInst strikers;
    vm::VM_Equaliser equaliser;
    vm::VM_VCF vcf;
    vm::VM_Drive driveStage;
    vm::VM_Gate gate;
    vm::VM_Delay delayLine;
    std::array<vm::VM_ShelfFilter, 2> outputShelf;
    std::array<vm::VM_ButterFilter, 2> outputInterpolator;
    LookAheadLimiter limiter;
    double engineRate = 44100.0;
    double k = 1.0 / 44100.0;
    double delayTempo = 110.0; // Bd, the delay tempo in force
    bool bowedMode = false;
    bool pitchedBarMode = false;
    bool frameOnNextSample = true; // at double rate: does the next host sample carry a frame?
    vm::InstructionSet instructionSet = vm::InstructionSet::baseline;
    vm::InstructionSet forcedInstructionSet = vm::InstructionSet::baseline;
    bool hasForcedInstructionSet = false;

    // Smoothers: nine advanced by the frame, ten by the block loop.
    // One list makes both the index enum and the parameter each smoother follows:
    // X(Name) is the smoother smName, which follows the parameter ppName.
#define QUORVANE_SMOOTHED_PARAMETERS(X) \
    X(DriverGain) \
    X(Bar0Gain) \
    X(Bar1Gain) \
    X(Bar2Gain) \
    X(Bar3Gain) \
    X(Bar4Gain) \
    X(StringOutpos) \
    X(GateDepth) \
    X(Drive) \
    X(EQLowFreq) \
    X(EQLowGain) \
    X(EQMidFreq) \
    X(EQMidGain) \
    X(EQHighFreq) \
    X(EQHighGain) \
    X(Resonance) \
    X(DelayBPM) \
    X(DelayFeedback) \
    X(DelayLevel)
    enum SmootherIndex
    {
#define QUORVANE_SMOOTHER_INDEX(name) sm##name,
        QUORVANE_SMOOTHED_PARAMETERS (QUORVANE_SMOOTHER_INDEX)
#undef QUORVANE_SMOOTHER_INDEX
        kNumSmoothers
    };
    static constexpr quorvane::ParamPointer kSmootherParams[kNumSmoothers] = {
#define QUORVANE_SMOOTHER_PARAMETER(name) quorvane::pp##name,
        QUORVANE_SMOOTHED_PARAMETERS (QUORVANE_SMOOTHER_PARAMETER)
#undef QUORVANE_SMOOTHER_PARAMETER
    };
    std::array<ParamSmoother, kNumSmoothers> smoothers;
    // Each smoother's target, read once per block: the per-sample loop then touches
    // no parameter object.
    std::array<float, kNumSmoothers> smootherTargets {};
    void readSmootherTargets() noexcept
    {
        for (size_t i = 0; i < kNumSmoothers; ++i)
            smootherTargets[i] = param (kSmootherParams[i]);
    }
    bool advanceSmoother (int index) noexcept
    {
        return smoothers[(size_t) index].advance (smootherTargets[(size_t) index]);
    }
    // Lights a bar's struck flag for the editor (a plain store; no locked exchange per sample).
    void markStruck (int bar) noexcept
    {
        auto& flag = barStruck[(size_t) bar];
        if (! flag.load (std::memory_order_relaxed))
            flag.store (true, std::memory_order_release);
    }

    // Meters published to the editor.
    static constexpr int kNumMeterRings = 11;
    std::array<MeterRing, kNumMeterRings> meterRings;
    std::atomic<float> exciterPeak { 0.0f };
    std::array<std::atomic<float>, 5> barPeakA {};
    std::array<std::atomic<float>, 5> barPeakB {};
    std::atomic<float> limiterGain { 1.0f };
    std::array<std::atomic<bool>, 5> barStruck {};

    UndoSnapshot undoSnapshot;

    // Control fields.
    bool engineHalted = true;
    bool engineActive = false;
    bool doubleRate = false;
    int32_t exciterType = 4;
    int32_t gateDelayType = 1;
    bool mpeMode = false;
    bool gateDelayOn = false;
    bool eqOn = true;
    bool vcfOn = false;
    bool wahOn = false;
    double pitchBend = 0.0;
    std::array<double, 17> channelSlide {};
    // Written by the audio thread, read by the preset bar to refuse picks while fading.
    std::atomic<float> outputFade { 1.0f };
    float levelFollower = 0.0f;
    float preparedBlockSize = 1.0f;
    int32_t notesDown = 0;

    juce::Random random;
    juce::String dataFolder;

private:
    // The tuning handed from writers to the audio thread: a triple buffer. Writers
    // (serialised by tuningLock, which the audio thread never takes) fill the back
    // slot and swap it with the middle one, marking it fresh; syncUp swaps a fresh
    // middle slot with its front one and copies it into activeTuning.
    static constexpr int kTuningFresh = 4;
    juce::CriticalSection tuningLock;
    std::array<vm::TuningTable, 3> tuningSlots {};
    int tuningBack = 0;
    int tuningFront = 1;
    std::atomic<int> tuningMiddle { 2 };
    vm::TuningTable activeTuning;
    void takeNewestTuning() noexcept;

    // Re-maps asked for and served (the audio thread serves every request raised
    // before it began its syncUp), writers' holds, and the framework's reset request.
    std::atomic<uint32_t> resyncRequested { 0 };
    std::atomic<uint32_t> resyncServed { 0 };
    std::atomic<int> resyncHolds { 0 };
    std::atomic<bool> engineResetAsked { false };
    void serveResync() noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneAudioProcessor)
};
