// The audio callback: MIDI first, per-block refreshes, the resync fade, the
// per-sample loop with its smoothers, metering and silence detection.
#include "PluginProcessor.h"

#include <cmath>

using namespace quorvane;

namespace
{
// Notes outside 24 to 84 are dropped in handleMidiEvent unless a tuning is active for a pitched
// exciter, so note 85 plays nothing untuned.
constexpr int kLowestNote = 24;
constexpr int kHighestNote = 84;
// Under a tuning the pitched exciters play the tuning's whole table; each model still
// clamps a frequency beyond what it can play.
constexpr int kHighestTunedNote = 99;
// While a resync is pending, outputFade drops by this much on each host sample as long as it is
// above zero; at this rate a fade of 1.0 would take about 3334 samples. With doubleRate on, the
// smaller step applies, so the same fade takes twice as many host samples.
constexpr float kFadeStep = 0.0003f;
constexpr float kFadeStepDoubleRate = 0.00015f;

// Maps a seven-bit MIDI data byte onto 0 to 1, so 127 gives 1.0 and 64 gives about 0.504.
float unitFromByte (int value) noexcept
{
    return juce::jlimit (0.0f, 1.0f, (float) value / 127.0f);
}
} // namespace

//==============================================================================
void QuorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A halted engine, or a bus without two channels, plays silence; the buffer may
    // hold the host's input, which must not pass through. MIDI stays for the host.
    const int n = buffer.getNumSamples();
    if (engineHalted || n <= 0 || buffer.getNumChannels() < 2)
    {
        // Reading the queue without playing it still frees its slots, so a halted engine does not
        // leave keyboard messages waiting to play later.
        if (engineHalted)
            playQueuedKeyboardMessages (false);
        buffer.clear();
        return;
    }

    // Denormal flushing holds for the whole callback, smoothers and meters included.
    juce::ScopedNoDenormals noDenormals;

    // Keyboard messages queued by queueKeyboardMessage are played before the host's MIDI for this
    // block.
    playQueuedKeyboardMessages (true);

    // The exchange clears the request, so each request resets the engine once, before any of this
    // block's notes arrive.
    if (engineResetAsked.exchange (false, std::memory_order_acq_rel))
        resetEngine();

    for (const auto metadata : midi)
        handleMidiEvent (metadata.getMessage());
    // Once handled, the host's MIDI is removed; only the halted path above leaves it in place.
    midi.clear();

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    // Every channel is cleared, including any beyond the two written, so host input never reaches
    // the output; skipSilentBlock relies on this cleared buffer being the block's output.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, n);

    // Per-block parameter refreshes are skipped while a resync is pending or while the engine
    // rests.
    if (! isResyncPending() && engineActive)
        refreshPerBlock();

    // calcFrame fills these per block: minGain starts at 1 and only moves down to the smallest
    // gain reached, and the bar arrays hold one peak per bar for each of the two sets.
    float driverPeak = 0.0f, minGain = 1.0f;
    float barPeaksA[5] = {}, barPeaksB[5] = {};

    // Only after the fade has crossed below zero does a block stay silent and serve the resync;
    // before that, the loop below keeps playing while it fades out.
    if (isResyncPending() && outputFade.load (std::memory_order_relaxed) < 0.0f)
    {
        // Faded out: re-map everything between blocks, unless a writer still holds it.
        if (! isResyncHeld())
            serveResync();
    }
    else if (readSmootherTargets(); ! skipSilentBlock (n))
    {
        const float fadeStep = doubleRate ? kFadeStepDoubleRate : kFadeStep;
        for (int i = 0; i < n; ++i)
        {
            // Once the fade goes negative, the next block takes the serve path above instead of
            // this loop.
            if (isResyncPending())
            {
                const float fade = outputFade.load (std::memory_order_relaxed);
                if (fade > 0.0f)
                    outputFade.store (fade - fadeStep, std::memory_order_relaxed);
            }

            // The block smoothers tick on every host sample, even at half rate.
            advanceBlockSmoothers();

            float l = 0.0f, r = 0.0f;
            if (! doubleRate)
            {
                calcFrame (driverPeak, minGain, barPeaksA, barPeaksB, l, r);
            }
            else
            {
                // Half rate: one frame every other host sample, zeros between, then
                // the interpolation filters. The phase carries across blocks.
                if (frameOnNextSample)
                    calcFrame (driverPeak, minGain, barPeaksA, barPeaksB, l, r);
                // The phase flips on every host sample, so a frame lands on every other sample
                // across block boundaries.
                frameOnNextSample = ! frameOnNextSample;
                // Every second sample is zero, which halves the level reaching the interpolation
                // filter; the factor of 2 restores it.
                l = 2.0f * outputInterpolator[0].update (l);
                r = 2.0f * outputInterpolator[1].update (r);
            }
            left[i] = l;
            right[i] = r;
        }
    }

    // Metering runs only for an active engine, and publishMeters may then put it to rest through
    // resetEngine.
    if (engineActive)
        publishMeters (driverPeak, minGain, barPeaksA, barPeaksB);
}

//==============================================================================
// A resting engine (reset by the silence detector or never struck: every model,
// filter and the limiter at zero) computes nothing but its smoothers, so its
// output is exact silence. When no smoother can move either, the block is that
// silence, already in the cleared buffer: only the smoother clocks and the
// half-rate frame phase run on, exactly as n samples of the loop would leave them.
bool QuorvaneAudioProcessor::skipSilentBlock (int n) noexcept
{
    // An active engine or a pending resync always runs the full loop, so only a resting engine can
    // skip.
    if (engineActive || isResyncPending())
        return false;
    for (size_t i = 0; i < kNumSmoothers; ++i)
    {
        const auto& s = smoothers[i];
        const float target = smootherTargets[i];
        // A smoother still counts as moving if its target is more than one step away, if its
        // period is not positive (the modulo below needs a positive period), or if its counter has
        // reached the period.
        if (target - s.current > s.step || s.current - target > s.step || s.period <= 0 || s.counter >= s.period)
            return false;
    }

    // At half rate the frame smoothers advance only on the samples that carry a frame.
    const int frames = ! doubleRate ? n : (frameOnNextSample ? (n + 1) / 2 : n / 2);
    // Smoothers below smEQLowFreq advance once per frame; the rest tick on every host sample, as
    // advanceBlockSmoothers does. For example, with n = 5 at half rate and frameOnNextSample true,
    // frames carry samples 0, 2 and 4, so frames is 3.
    for (int i = 0; i < kNumSmoothers; ++i)
    {
        auto& s = smoothers[(size_t) i];
        const int ticks = i < smEQLowFreq ? frames : n;
        // The 64-bit sum cannot overflow, and the modulo keeps the counter in 0 to period - 1.
        s.counter = (int32_t) ((s.counter + (int64_t) ticks) % s.period);
    }
    // An even block leaves the half-rate phase where it was; an odd one flips it, as n toggles in
    // the loop would.
    if (doubleRate && n % 2 == 1)
        frameOnNextSample = ! frameOnNextSample;
    return true;
}

//==============================================================================
void QuorvaneAudioProcessor::refreshPerBlock() noexcept
{
    setBarNet();

    switch (exciterType)
    {
        case 1:
            if (! mpeMode)
                sawtooth.setModWheel (param (ppSawTone) / 100.0);
            break;
        case 2:
        case 3:
        case 4:
        {
            // The clamped pluck position is written into every string voice on each block, not
            // only into voices started afterwards.
            const double pluckPos = juce::jlimit (0.0, 1.0, (double) param (ppStringPluckpos) / 100.0);
            for (auto& voice : stringVoices)
                voice.pluckPos = pluckPos;
            break;
        }
        case 5:
            strikers.setRandomDepth (param (ppRanDepth) / 100.0);
            break;
        default:
            break;
    }

    if (vcfOn)
        vcf.setCutoff (param (ppCutoff));

    const bool hostSync = propertyValue (prHostSyncOn) == 1.0;
    const bool strikeSync = propertyValue (prStrikeHostSync) == 1.0;
    double tempo = 100.0;
    // The host is asked for its tempo only when the strikers or the gate/delay might use it and a
    // sync property is on; otherwise 100 stays.
    if ((exciterType == 5 || gateDelayOn) && (hostSync || strikeSync))
        tempo = hostTempo();

    if (exciterType == 5)
    {
        // A synced strike rate is tempo / 120, so 120 bpm gives 1.0 and 90 bpm gives 0.75.
        const double rate = propertyValue (prStrikeHostSync) != 0.0 ? tempo / 120.0 : (double) param (ppStrikeRate);
        strikers.setStrikeRate (rate);
    }

    if (gateDelayOn)
    {
        if (gateDelayType == 2)
        {
            // Under host sync the first gate rate is scaled by tempo / 120: at 140 bpm a value of
            // 2 becomes about 2.33.
            const float f1 = hostSync ? (float) tempo * (1.0f / 120.0f) * param (ppGateLFO1Host) : param (ppGateLFO1);
            gate.setRates (f1, param (ppGateLFO2));
            gate.setThreshold (param (ppGateThreshold));
        }
        else
        {
            if (hostSync)
            {
                setDelayFromTempo (tempo);
                // Snapping keeps the BPM smoother at the host tempo with no glide;
                // advanceBlockSmoothers does not apply this smoother under host sync, so the delay
                // tempo is set here on each block instead.
                smoothers[smDelayBPM].snap ((float) tempo);
            }
            else
            {
                delayLine.setTempo (delayTempo, param (ppDelayNote));
            }
        }
    }
}

double QuorvaneAudioProcessor::hostTempo() noexcept
{
    double tempo = 100.0;
    // Each step can come back empty: there may be no play head, no position or no bpm, and then
    // 100 stays.
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (const auto bpm = position->getBpm())
                tempo = *bpm;
    // No tempo, a broken one or one below 40 bpm: play at 100.
    if (! std::isfinite (tempo) || tempo < 40.0)
        tempo = 100.0;
    return tempo;
}

void QuorvaneAudioProcessor::advanceBlockSmoothers() noexcept
{
    auto& s = smoothers;
    // Both smoothers of a band are advanced before the test. Writing them into the if with ||
    // would skip the second one whenever the first moved.
    const bool lowFreq = advanceSmoother (smEQLowFreq);
    const bool lowGain = advanceSmoother (smEQLowGain);
    if (lowFreq || lowGain)
        equaliser.setLow (s[smEQLowFreq].current, s[smEQLowGain].current);

    const bool midFreq = advanceSmoother (smEQMidFreq);
    const bool midGain = advanceSmoother (smEQMidGain);
    if (midFreq || midGain)
        equaliser.setMid (s[smEQMidFreq].current, s[smEQMidGain].current);

    const bool highFreq = advanceSmoother (smEQHighFreq);
    const bool highGain = advanceSmoother (smEQHighGain);
    if (highFreq || highGain)
        equaliser.setHigh (s[smEQHighFreq].current, s[smEQHighGain].current);

    if (advanceSmoother (smResonance))
        vcf.setResonance (s[smResonance].current);

    // advanceSmoother runs first, so the BPM smoother keeps ticking under host sync; its value is
    // applied only when sync is off, because refreshPerBlock sets the delay from the host
    // otherwise.
    if (advanceSmoother (smDelayBPM) && propertyValue (prHostSyncOn) == 0.0)
        setDelayFromTempo (s[smDelayBPM].current);

    if (advanceSmoother (smDelayFeedback))
        delayLine.setFeedback (s[smDelayFeedback].current);

    if (advanceSmoother (smDelayLevel))
        delayLine.setLevel (s[smDelayLevel].current);
}

void QuorvaneAudioProcessor::publishMeters (float driverPeak, float minGain, const float* barPeaksA,
                                            const float* barPeaksB) noexcept
{
    // Ring 0 holds the exciter's peaks, and bar b uses rings 1 + 2b and 2 + 2b, so bar 0 uses
    // rings 1 and 2 and bar 4 uses rings 9 and 10.
    meterRings[0].push (driverPeak);
    const float exciter = meterRings[0].reading();
    exciterPeak = exciter;
    float loudest = juce::jmax (0.0f, exciter);

    for (int b = 0; b < 5; ++b)
    {
        auto& ringA = meterRings[(size_t) (1 + 2 * b)];
        auto& ringB = meterRings[(size_t) (2 + 2 * b)];
        ringA.push (barPeaksA[b]);
        ringB.push (barPeaksB[b]);
        const float a = ringA.reading(), b2 = ringB.reading();
        barPeakA[(size_t) b] = a;
        barPeakB[(size_t) b] = b2;
        loudest = juce::jmax (loudest, juce::jmax (a, b2));
    }
    // This is the smallest gain calcFrame reached this block, or 1 if it never went lower.
    limiterGain = minGain;

    // Silence detection: fast rise, slow fall; once the sound has died away the engine rests.
    const float a = loudest > levelFollower ? 0.9f : juce::jmin (1.0f, preparedBlockSize * 5.859375e-5f);
    levelFollower = (1.0f - a) * levelFollower + a * loudest;

    // A pending resync resets anyway; resetting here would cancel it.
    if (levelFollower < 0.0001f && ! isResyncPending())
        resetEngine();
}

//==============================================================================
// MIDI

bool QuorvaneAudioProcessor::queueKeyboardMessage (const juce::MidiMessage& message) noexcept
{
    const int size = message.getRawDataSize();
    const auto* data = message.getRawData();
    // Only channel-voice messages of one to three bytes are queued; system messages and messages
    // that start with a data byte are refused.
    if (size < 1 || size > 3 || data[0] < 0x80 || data[0] >= 0xf0)
        return false;

    // If the queue is full, the write scope covers no slot and the message is dropped with false;
    // otherwise the slot is committed when the scope ends.
    const auto scope = keyboardQueue.write (1);
    if (scope.blockSize1 + scope.blockSize2 != 1)
        return false;
    // A single slot lies in either the first region or the wrapped second one.
    auto& event = keyboardEvents[(size_t) (scope.blockSize1 == 1 ? scope.startIndex1 : scope.startIndex2)];
    for (int i = 0; i < size; ++i)
        event.bytes[i] = data[i];
    event.size = size;
    return true;
}

void QuorvaneAudioProcessor::playQueuedKeyboardMessages (bool play) noexcept
{
    const int ready = keyboardQueue.getNumReady();
    if (ready <= 0)
        return;
    const auto scope = keyboardQueue.read (ready);
    auto playRange = [this, play] (int start, int count)
    {
        for (int i = start; i < start + count; ++i)
        {
            const auto& event = keyboardEvents[(size_t) i];
            // Up to three bytes: the message keeps them in place, no allocation.
            if (play)
                handleMidiEvent (juce::MidiMessage (event.bytes, event.size, 0.0));
        }
    };
    // The ready messages may wrap around the end of the ring, so they are played in two ranges, in
    // order.
    playRange (scope.startIndex1, scope.blockSize1);
    playRange (scope.startIndex2, scope.blockSize2);
}

void QuorvaneAudioProcessor::handleMidiEvent (const juce::MidiMessage& message) noexcept
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    if (size < 1)
        return;

    const int status = data[0];
    if (status >= 0xF0)
        return; // system messages
    const int type = status & 0xF0;
    // Channels come out as 1 to 16 and index channelSlide directly.
    const int channel = (status & 0x0F) + 1;
    // Data bytes are masked to seven bits, and a missing byte reads as 0.
    const int d1 = size > 1 ? (data[1] & 0x7F) : 0;
    const int d2 = size > 2 ? (data[2] & 0x7F) : 0;

    // A note-on with velocity 0 counts as a note-off.
    const bool isNoteOn = type == 0x90 && d2 != 0;
    const bool isNoteOff = type == 0x80 || (type == 0x90 && d2 == 0);

    if (isNoteOn || isNoteOff)
    {
        const int note = d1;
        const bool tuned = activeTuning.active && exciterType >= 1 && exciterType <= 4;
        if (note < kLowestNote || note > (tuned ? kHighestTunedNote : kHighestNote))
            return;

        // Under a tuning, the pitched exciters take the note's frequency from its
        // table, and a key the tuning leaves unmapped plays nothing. (0: the models'
        // own equal temperament. The strikers are not pitched by note.)
        double tunedFreq = 0.0;
        if (tuned)
        {
            tunedFreq = activeTuning.frequency (note);
            // The negated test also rejects a NaN frequency, not only zero or negative ones.
            if (! (tunedFreq > 0.0))
                return;
        }

        if (isNoteOn)
        {
            const float velocity = unitFromByte (d2);

            if (vcfOn)
                vcf.noteOn (param (ppFilterAttack), param (ppFilterDecay), param (ppFilterSustain), param (ppFilterRelease));

            switch (exciterType)
            {
                case 1:
                    // The portamento parameter is divided by 1000 before it reaches setTimes.
                    sawtooth.setTimes (param (ppAttack), param (ppDecay), param (ppRelease), param (ppPorta) / 1000.0);
                    if (mpeMode)
                    {
                        // Under MPE the channel and its stored slide go with the note; otherwise
                        // channel 0 is used and the global bend is applied afterwards.
                        sawtooth.noteOn (note, channel, velocity, channelSlide[(size_t) channel], tunedFreq);
                    }
                    else
                    {
                        sawtooth.noteOn (note, 0, velocity, 0.0, tunedFreq);
                        sawtooth.setPitchBend (pitchBend, channel, true);
                    }
                    break;
                case 2:
                case 3:
                case 4:
                    startStringVoice (note, channel, velocity, tunedFreq);
                    break;
                case 5:
                    // Under MPE the strikers take their strength from 1 minus the channel's slide
                    // instead of from velocity.
                    strikers.noteOn (note, channel, mpeMode ? 1.0 - channelSlide[(size_t) channel] : (double) velocity);
                    break;
                default:
                    break;
            }

            ++notesDown;
            engineActive = true;
            // A fresh note lifts the follower well above the 0.0001 rest threshold, so the silence
            // detector cannot reset the engine before the note sounds.
            levelFollower = 0.1f;
        }
        else
        {
            switch (exciterType)
            {
                case 1:
                    sawtooth.noteOff (note, channel);
                    break;
                case 2:
                case 3:
                case 4:
                {
                    // Voices are matched by channel under MPE and by note otherwise; only the
                    // first matching slot is released and freed.
                    const int key = mpeMode ? channel : note;
                    for (int j = 0; j < 7; ++j)
                    {
                        if (stringVoiceKey[(size_t) j] != key)
                            continue;
                        auto& voice = stringVoices[(size_t) j];
                        if (voice.active)
                        {
                            if (voice.bowedMode)
                            {
                                voice.release (0.0001);
                                voice.bowForce = 0.0;
                                voice.bowSmoothing = 0.0;
                            }
                            else
                            {
                                voice.release (0.0002);
                            }
                        }
                        // The slot is freed even if its voice had already stopped, so a later
                        // note-off cannot match it.
                        stringVoiceNote[(size_t) j] = 0;
                        stringVoiceKey[(size_t) j] = -1;
                        break;
                    }
                    break;
                }
                case 5:
                    strikers.noteOff (note);
                    break;
                default:
                    break;
            }

            // The counter never goes below zero on unmatched note-offs, and the filter envelope is
            // released only when the last note comes up.
            if (notesDown > 0)
                --notesDown;
            if (vcfOn && notesDown == 0)
                vcf.noteOff();
        }
        return;
    }

    if (type == 0xE0)
    {
        // The 14-bit value centres on 8192. Dividing the low side by 8192 and the high side by
        // 8191 makes 0 give exactly -1 and 16383 give exactly +1.
        const int raw = d2 * 128 + d1;
        double bend = 0.0;
        if (raw < 8192)
            bend = (raw - 8192) / 8192.0;
        else if (raw > 8192)
            bend = (raw - 8192) / 8191.0;
        // Under MPE the bend is scaled by 24; otherwise it stays within -1 to 1.
        pitchBend = mpeMode ? 24.0 * bend : bend;

        const double b = pitchBend;
        if (exciterType == 1)
        {
            sawtooth.setPitchBend (b, channel, false);
        }
        else if (exciterType >= 2 && exciterType <= 4)
        {
            // String voices always get the bend clamped to -1 to 1, even when MPE scaling has
            // taken it beyond that.
            const double clamped = juce::jlimit (-1.0, 1.0, b);
            if (mpeMode)
            {
                for (int j = 0; j < 7; ++j)
                    if (stringVoiceKey[(size_t) j] == channel)
                    {
                        stringVoices[(size_t) j].bend = clamped;
                        break;
                    }
            }
            else if (bowedMode)
            {
                for (auto& voice : stringVoices)
                    voice.bend = clamped;
            }
            else
            {
                stringVoices[(size_t) currentStringVoice].bend = clamped;
            }
        }
        return;
    }

    if (type == 0xB0)
    {
        const float v = unitFromByte (d2);
        const bool strings = exciterType >= 2 && exciterType <= 4;

        switch (d1)
        {
            case 1:
            {
                // With the filter mod-wheel property on, the wheel drives cutoff over its full
                // range under wah, or over 0.12 to 0.52 otherwise (v = 1 gives 0.52).
                if (propertyValue (prFiltModWheelOn) == 1.0 && vcfOn && exciterType >= 1 && exciterType <= 4)
                {
                    setParameterNormalised (cutoffParam, wahOn ? v : 0.4f * v + 0.12f);
                }
                else if (exciterType == 1 && ! mpeMode)
                {
                    setParameterNormalised (sawToneParam, v);
                }
                else if (((exciterType == 2 || exciterType == 4) && ! mpeMode) || exciterType == 3)
                {
                    setParameterNormalised (pluckPosParam, v);
                }
                // This test is separate from the chain above, so the strikers react to the wheel
                // whatever the filter property says.
                if (exciterType == 5 && ! mpeMode)
                    strikers.setStrengthOfSounding (v);
                break;
            }
            case 21:
                if (mpeMode)
                    break;
                if (exciterType == 1)
                    sawtooth.setVibrato (v);
                else if (strings)
                    stringVoices[(size_t) currentStringVoice].vibratoDepth = v;
                break;
            // Controllers 22 to 29 set parameters through the host, so the host sees each change;
            // 25 to 29 map to bar gains 0 to 4.
            case 22: setParameterNormalised (strikeRateParam, v); break;
            case 23: setParameterNormalised (stiffnessParam, v); break;
            case 24: setParameterNormalised (nonlinearParam, v); break;
            case 25: case 26: case 27: case 28: case 29:
                setParameterNormalised (barGainParams[(size_t) (d1 - 25)], v);
                break;
            case 74:
            {
                if (! mpeMode)
                    break;
                // The device receives 1 - v, but channelSlide keeps v itself, and later note-ons
                // on this channel read it.
                const double s = 1.0 - v;
                if (exciterType == 1)
                {
                    sawtooth.setSlide (channel, s);
                }
                else if (strings)
                {
                    for (int j = 0; j < 7; ++j)
                        if (stringVoiceKey[(size_t) j] == channel)
                        {
                            stringVoices[(size_t) j].bowIntensity = s;
                            break;
                        }
                }
                else if (exciterType == 5)
                {
                    const int i = strikers.matchSetStriker (channel);
                    if (i >= 0)
                        strikers.strikers[i].strength = juce::jlimit (0.0, 1.0, s);
                }
                channelSlide[(size_t) channel] = v;
                break;
            }
            case 104:
                // The audio thread only counts roll requests; the rolls run from
                // runPendingMidiRolls, outside this callback.
                if (v > 0.0f)
                    pendingMidiRolls.fetch_add (1);
                break;
            default:
                break;
        }
        return;
    }

    if (type == 0xD0)
    {
        // Channel pressure is ignored under MPE; otherwise it sets vibrato depth on the sawtooth
        // or the current string voice.
        if (mpeMode)
            return;
        const float p = unitFromByte (d1);
        if (exciterType == 1)
            sawtooth.setVibrato (p);
        else if (exciterType >= 2 && exciterType <= 4)
            stringVoices[(size_t) currentStringVoice].vibratoDepth = p;
    }
}

void QuorvaneAudioProcessor::startStringVoice (int note, int channel, float velocityIn, double tunedFreq) noexcept
{
    const double sustain = param (ppStringSustain);
    const double tone = param (ppStringTone);
    const double inharm = param (ppStringInharm);
    const double chorus = param (ppStringChorus);
    const double slide = channelSlide[(size_t) channel];
    // Under MPE the velocity is scaled by 1.2, so 0.5 becomes 0.6.
    const double velocity = mpeMode ? 1.2 * velocityIn : velocityIn;

    int freeVoice = -1;
    // The first inactive voice is taken. If all seven are busy the note does not start, though the
    // bend below is still applied.
    for (int j = 0; j < 7; ++j)
        if (! stringVoices[(size_t) j].active)
        {
            freeVoice = j;
            break;
        }

    if (freeVoice >= 0)
    {
        auto& voice = stringVoices[(size_t) freeVoice];
        if (mpeMode)
        {
            if (bowedMode)
                voice.bowIntensity = 1.0 - slide;
            else
                voice.pluckPos = slide;
        }
        currentStringVoice = freeVoice;
        if (tunedFreq > 0.0)
            voice.noteOnAt (tunedFreq, velocity, sustain, tone, inharm, chorus);
        else
            voice.noteOn (note, velocity, sustain, tone, inharm, chorus);
        stringVoiceKey[(size_t) freeVoice] = mpeMode ? channel : note;
        stringVoiceNote[(size_t) freeVoice] = note;

        // Advance stealing: when the last free voice is taken, the highest held
        // note among the others starts a fast release, so the next note has a voice.
        bool allActive = true;
        for (const auto& v : stringVoices)
            allActive = allActive && v.active;
        if (allActive)
        {
            int steal = -1;
            // The slot with the highest stored note among the others is chosen; freed slots hold 0
            // and lose to any held note. With 60, 72 and 48 held, the 72 slot is released.
            for (int j = 0; j < 7; ++j)
                if (j != freeVoice && (steal < 0 || stringVoiceNote[(size_t) j] > stringVoiceNote[(size_t) steal]))
                    steal = j;
            if (stringVoices[(size_t) steal].active)
                stringVoices[(size_t) steal].release (0.001);
            // Zeroing the note keeps this slot from being chosen again as the highest held note.
            stringVoiceNote[(size_t) steal] = 0;
        }
    }

    if (! mpeMode)
    {
        const double b = juce::jlimit (-1.0, 1.0, pitchBend);
        if (bowedMode)
            for (auto& voice : stringVoices)
                voice.bend = b;
        else
            stringVoices[(size_t) currentStringVoice].bend = b;
    }
}

void QuorvaneAudioProcessor::setParameterNormalised (juce::RangedAudioParameter* p, float normalised)
{
    // A null parameter is ignored, and the value is clamped to 0 to 1 before the host is notified.
    if (p != nullptr)
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

void QuorvaneAudioProcessor::runPendingMidiRolls()
{
    // One roll per controller message, all bars selected.
    for (int rolls = pendingMidiRolls.exchange (0); rolls > 0; --rolls)
        randomise (true, true, true, true, true);
}

void QuorvaneAudioProcessor::MidiRandomiseTimer::timerCallback()
{
    owner.runPendingMidiRolls();
}

void QuorvaneAudioProcessor::startMidiRandomiseTimer()
{
    // The timer starts only if a message manager already exists and the timer is not yet running;
    // it fires every 20 ms.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && ! midiRandomiseTimer.isTimerRunning())
        midiRandomiseTimer.startTimer (20);
}

void QuorvaneAudioProcessor::setMidiRollsServedByEditor (bool servedByEditor)
{
    midiRollsServedByEditor.store (servedByEditor);
    if (servedByEditor)
    {
        midiRandomiseTimer.stopTimer();
    }
    else
    {
        // Rolls asked for while the editor was going are not left waiting.
        runPendingMidiRolls();
        // The timer restarts only if the processor is already prepared for audio.
        if (preparedForAudio.load())
            startMidiRandomiseTimer();
    }
}
