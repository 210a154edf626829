/*
 * Implements the sawtooth voices and the manager that drives them. Each VM_SBow steps its
 * envelope, eases brightness and tone toward their targets, moves its frequency by glide or
 * vibrato, and produces a sample from a closed-form harmonic series; it silences itself once the
 * envelope drops below 1e-5. VM_SBowInst assigns notes to voices in mono or poly mode, steals a
 * voice when none is free, routes bend, slide and vibrato to a voice by key or current voice, and
 * sums the voices weighted by per-voice gains. prepare must run first so every voice has its time
 * step.
 */
#include "VM_SBowInst.h"

#include "VM_Common.h"

#include <algorithm>
#include <cmath>

namespace vm
{
namespace
{
inline double finiteOr(double v, double fallback) noexcept { return std::isfinite(v) ? v : fallback; }

// Moves v towards target by at most 3e-5.
inline void approach(double& v, double target) noexcept
{
    // Moving from 0 to 1 takes 33334 calls, about 0.76 s at 44100 Hz.
    constexpr double step = 3e-5;
    if (target - v > step)
        v += step;
    else if (v - target > step)
        v -= step;
}
} // namespace

//==============================================================================
void VM_SBow::prepare(double timeStep) noexcept
{
    k = timeStep;
    twoPiK = kTwoPi * k;
    // theta must be set before silence, because restartVibrato derives twoCosTheta from it.
    theta = kTwoPi * kVibratoRate * k;
    silence();
}

void VM_SBow::restartVibrato() noexcept
{
    twoCosTheta = 2.0 * std::cos(theta);
    vy = 0.0;
    // Seeding the recurrence with sin(-theta) and sin(-2 theta) makes its first output exactly 0
    // and its next sin(theta), so the oscillator starts at phase 0.
    vy1 = std::sin(-theta);
    vy2 = std::sin(-2.0 * theta);
    vcount = 0;
}

void VM_SBow::silence() noexcept
{
    active = 0;
    glideStep = 0.0;
    currentFreq = targetFreq;
    phase = 0.0;
    vibratoDepth = 0.0;
    bright = brightTarget;
    tone = toneTarget;
    restartVibrato();
    envelope.reset();
}

void VM_SBow::startEnvelope() noexcept
{
    // A decay longer than 10 ms falls all the way: the note ends by itself.
    const double sustain = decayTime > 0.01 ? 0.0 : 1.0;
    // With sustain 1, decayInc is 0 and next never enters decay, so the level holds at the top
    // until release. With a decay of 0.5 s the level falls from 1 to 0 in 0.5 s, and next then
    // silences the voice.
    envelope.trigger(k, attackTime, decayTime, sustain, releaseTime);
    active = 1;
}

void VM_SBow::release() noexcept
{
    envelope.release(k);
}

void VM_SBow::releaseWith(double decrement) noexcept
{
    envelope.releaseWith(decrement);
}

double VM_SBow::capTone(double w, double f) noexcept
{
    if (f > 700.0 && f < 900.0)
        return std::min(w, 0.9);
    if (f > 900.0 && f < 1000.0)
        return std::min(w, 0.8);
    if (f > 1000.0)
        return std::min(w, 0.7);
    return w;
}

void VM_SBow::setTone(double w) noexcept
{
    toneTarget = capTone(std::clamp(finiteOr(w, 0.0), 0.0, 1.0), targetFreq);
    // Brightness spans 0.5 at tone 0 to 0.9 at tone 1; tone 0.25 gives 0.5 + 0.4 * 0.5 = 0.7.
    brightTarget = 0.5 + 0.4 * std::sqrt(toneTarget);
}

double VM_SBow::next() noexcept
{
    if (!active)
        return 0.0;

    const double level = envelope.next();

    approach(bright, brightTarget);
    approach(tone, toneTarget);

    const double s = std::sin(phase);
    const double c = std::cos(phase);

    // Frequency: portamento glide, else vibrato.
    if (std::fabs(glideStep) > 1e-8)
    {
        currentFreq += glideStep;
        // The glide stops once less than one step remains, which leaves currentFreq within one
        // step of the target rather than exactly on it.
        if (std::fabs(targetFreq - currentFreq) < std::fabs(glideStep))
            glideStep = 0.0;
    }
    else if (vibratoDepth > 0.005)
    {
        vy = twoCosTheta * vy1 - vy2;
        vy2 = vy1;
        vy1 = vy;
        const int32_t c0 = vcount++;
        // After the shift, vy2 holds the previous output, so this test finds a change from
        // negative to positive; c0 >= 2 keeps the seeded start from counting as a crossing.
        if (vy > 0.0 && vy2 < 0.0 && c0 >= 2)
        {
            // New vibrato cycle at an upward zero crossing, its rate from a
            // chaotic logistic map.
            const double r = vx * (1.0 - vx);
            // r lies in [0, 0.25], so vx stays below 1. The new rate ranges from 0.965 to about
            // 1.035 times 5.8 Hz, roughly 5.60 to 6.00 Hz.
            vx = 3.99999 * r;
            theta = 2.0 * k * kPi * kVibratoRate * (0.965 + 0.2799993 * r);
            restartVibrato();
        }
        // At depth 1 and vy 1 the frequency rises by 2.4 percent, for example from 440 to 450.56
        // Hz.
        currentFreq = targetFreq * (1.0 + 0.024 * vibratoDepth * vy);
    }

    phase += currentFreq * twoPiK;
    if (phase > kTwoPi)
        phase -= kTwoPi;

    if (level < 1e-5)
    {
        // The envelope has closed: the voice ends and is silent from here on.
        silence();
        return 0.0;
    }

    // sin(phi) / (1 + 2b cos(phi) + b^2) = sum (-b)^(n-1) sin(n phi),
    // normalised by 1 / (3e + 2).
    return level * s / ((1.0 + bright * bright + 2.0 * bright * c) * (3.0 * tone + 2.0));
}

//==============================================================================
double VM_SBowInst::noteFrequency(double note) noexcept
{
    // Note 69 gives 440 Hz. Each semitone multiplies the frequency by 2^(1/12).
    const double f = 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
    return std::clamp(finiteOr(f, 440.0), 32.7, 1244.51);
}

double VM_SBowInst::bentFrequency(const VM_SBow& v, double bend) noexcept
{
    if (v.tunedFreq > 0.0)
    {
        // A bend of 1 multiplies the frequency by 2^(2/12), about 1.122, so 440 Hz becomes about
        // 493.9 Hz.
        const double f = v.tunedFreq * std::exp2(2.0 * bend / 12.0);
        return std::clamp(finiteOr(f, 440.0), 32.7, 1244.51);
    }
    return noteFrequency(v.note + 2.0 * bend);
}

void VM_SBowInst::prepare(double engineRate) noexcept
{
    k = 1.0 / engineRate;
    for (auto& v : voices)
        v.prepare(k);
    reset();
}

void VM_SBowInst::reset() noexcept
{
    for (int i = 0; i < kNumVoices; ++i)
    {
        voices[i].silence();
        noteEntry[i] = 0;
        key[i] = -1;
        gainTarget[i] = gain[i] = 1.0;
    }
    currentVoice = 0;
    heldCount = 0;
}

void VM_SBowInst::setTimes(double attack, double decay, double release, double porta) noexcept
{
    // Negative or non-finite times become 0. The envelope later raises them to 10 ms, and a
    // portamento below 0.001 s means no glide.
    attack = std::max(finiteOr(attack, 0.0), 0.0);
    decay = std::max(finiteOr(decay, 0.0), 0.0);
    release = std::max(finiteOr(release, 0.0), 0.0);
    porta = std::max(finiteOr(porta, 0.0), 0.0);
    for (auto& v : voices)
    {
        v.attackTime = attack;
        v.decayTime = decay;
        v.releaseTime = release;
        v.portaTime = porta;
    }
}

void VM_SBowInst::noteOn(int note, int channel, double velocity, double slide, double tunedFreq) noexcept
{
    velocity = finiteOr(velocity, 0.0);
    slide = std::clamp(finiteOr(slide, 0.0), 0.0, 1.0);
    tunedFreq = finiteOr(tunedFreq, 0.0);
    const double f = tunedFreq > 0.0 ? std::clamp(tunedFreq, 32.7, 1244.51) : noteFrequency(note);

    if (!poly)
    {
        VM_SBow& v = voices[0];
        // The first held note jumps straight to its frequency. A note arriving while others are
        // held glides instead: from 220 Hz to 440 Hz with porta 0.1 s at 44100 Hz the step is
        // about 0.0499 Hz per sample, over 4410 samples.
        if (heldCount < 1)
        {
            v.targetFreq = v.currentFreq = f;
            v.glideStep = 0.0;
        }
        else
        {
            v.targetFreq = f;
            if (v.portaTime >= 0.001)
                v.glideStep = (f - v.currentFreq) * k / v.portaTime;
            else
            {
                v.currentFreq = f;
                v.glideStep = 0.0;
            }
        }
        v.note = note;
        v.tunedFreq = tunedFreq;
        // The envelope level is not reset, so a legato note re-attacks from wherever the previous
        // note had reached.
        v.startEnvelope();
        noteEntry[0] = note;
        gainTarget[0] = 1.0;
        currentVoice = 0;
        ++heldCount;
        return;
    }

    // The first free voice in index order is taken; when all seven are active, the current voice
    // is reused.
    int j = -1;
    for (int i = 0; i < kNumVoices; ++i)
        if (!voices[i].active)
        {
            j = i;
            break;
        }
    const bool reused = j < 0;
    if (reused)
        j = std::clamp(currentVoice, 0, kNumVoices - 1);
    key[j] = mpe ? channel : note;
    currentVoice = j;
    noteEntry[j] = note;

    if (reused)
    {
        // Free one other voice in advance: the highest note, lowest index first.
        int steal = -1;
        for (int i = 0; i < kNumVoices; ++i)
            if (i != j && (steal < 0 || noteEntry[i] > noteEntry[steal]))
                steal = i;
        VM_SBow& s = voices[steal];
        // From level 1, a decrement of 0.001 per sample reaches 0 in 1000 samples.
        s.releaseWith(0.001);
        noteEntry[steal] = 0;
    }

    VM_SBow& v = voices[j];
    if (mpe)
    {
        const double w = 1.0 - slide;
        // Slide 0 gives gain 1 and slide 1 gives 0.3. Outside MPE, velocity 0.5 gives 0.65.
        gainTarget[j] = gain[j] = 0.7 * w + 0.3;
        v.toneTarget = v.tone = VM_SBow::capTone(w, v.targetFreq);
        v.brightTarget = v.bright = 0.5 + 0.4 * std::sqrt(v.toneTarget);
    }
    else
        gainTarget[j] = gain[j] = 0.7 * velocity + 0.3;

    v.note = note;
    v.tunedFreq = tunedFreq;
    v.targetFreq = v.currentFreq = f;
    v.glideStep = 0.0;
    v.startEnvelope();
}

void VM_SBowInst::noteOff(int note, int channel) noexcept
{
    if (poly)
    {
        // Only the first voice with a matching key is released. Its key is cleared, so a repeated
        // noteOff finds nothing.
        const int match = mpe ? channel : note;
        for (int j = 0; j < kNumVoices; ++j)
            if (key[j] == match)
            {
                voices[j].release();
                noteEntry[j] = 0;
                key[j] = -1;
                return;
            }
        return;
    }
    // With two keys held and one released, voice 0 keeps sounding; it releases only when the count
    // reaches 0.
    if (heldCount > 0)
        --heldCount;
    if (heldCount == 0)
    {
        voices[0].release();
        noteEntry[0] = 0;
        key[0] = -1;
    }
}

void VM_SBowInst::setPitchBend(double bend, int channel, bool glide) noexcept
{
    bend = finiteOr(bend, 0.0);
    if (poly)
    {
        // Without MPE, a bend goes to the current voice only. With MPE, the voice keyed by the
        // channel receives it, and the bend is ignored if no voice has that key. In poly mode a
        // bend always jumps without gliding.
        int j = std::clamp(currentVoice, 0, kNumVoices - 1);
        if (mpe)
        {
            j = -1;
            for (int i = 0; i < kNumVoices; ++i)
                if (key[i] == channel)
                {
                    j = i;
                    break;
                }
            if (j < 0)
                return;
        }
        VM_SBow& v = voices[j];
        if (v.active)
        {
            v.targetFreq = v.currentFreq = bentFrequency(v, bend);
            v.glideStep = 0.0;
        }
        return;
    }

    VM_SBow& v = voices[0];
    if (!v.active)
        return;
    const double f = bentFrequency(v, bend);
    if (glide && v.portaTime >= 0.001)
    {
        v.targetFreq = f;
        v.glideStep = (f - v.currentFreq) * k / v.portaTime;
    }
    else
    {
        v.targetFreq = v.currentFreq = f;
        v.glideStep = 0.0;
    }
}

void VM_SBowInst::setModWheel(double w) noexcept
{
    for (auto& v : voices)
        v.setTone(w);
}

void VM_SBowInst::setSlide(int channel, double s) noexcept
{
    s = std::clamp(finiteOr(s, 0.0), 0.0, 1.0);
    for (int j = 0; j < kNumVoices; ++j)
        if (key[j] == channel)
        {
            if (voices[j].active)
            {
                voices[j].setTone(s);
                // gain follows gainTarget only through the easing in next, which runs only in MPE.
                gainTarget[j] = 0.7 * s + 0.3;
            }
            return;
        }
}

void VM_SBowInst::setVibrato(double depth) noexcept
{
    VM_SBow& v = voices[std::clamp(currentVoice, 0, kNumVoices - 1)];
    if (v.active)
        v.vibratoDepth = std::clamp(finiteOr(depth, 0.0), 0.0, 1.0);
}

double VM_SBowInst::next() noexcept
{
    // Gains are eased only in MPE; otherwise noteOn sets gain directly.
    if (mpe)
        for (int i = 0; i < kNumVoices; ++i)
            approach(gain[i], gainTarget[i]);

    double x;
    if (poly)
    {
        x = 0.0;
        for (int i = 0; i < kNumVoices; ++i)
            x += voices[i].next() * gain[i];
    }
    else
        x = voices[0].next() * gain[0];
    return 0.5 * x;
}
} // namespace vm
