// The panels animate on the message thread while the audio thread plays: meters
// and the limiter read the published atomics, bar lights take the strike flags,
// knobs and switches write the state, and the gate LFOs are re-aligned. Run under
// ThreadSanitizer by the test script.
#include "EditorTestHelpers.h"

#include "LX9_IntensityLight.h"
#include "LX9_ODGView.h"
#include "LX9_ResControlView.h"
#include "LX9_ResSetupView.h"

#include <thread>

using namespace edtest;

TEST (EditorThreads, PanelsAnimateWhileAudioRuns)
{
    QuorvaneAudioProcessor p;
    auto& state = p.getValueTreeState();
    // These properties are set before prepareToPlay so that the audio thread starts with gate and
    // LFO 2 on.
    p.setProperty (quorvane::kProp_GDOn_ID, 1);
    p.setProperty (quorvane::kProp_GDType_ID, 2);
    p.setProperty (quorvane::kProp_LFO2On_ID, 1);
    p.prepareToPlay (48000.0, 256);

    LX9_ODGView odg (p, state);
    LX9_ResControlView control (state);
    LX9_ResSetupView setup (state);
    LX9_IntensityLight lights[5];
    odg.setSize (448, 318);
    control.setSize (488, 318);
    setup.setSize (488, 331);
    for (auto& light : lights)
        light.setSize (16, 16);
    // Brings the panel up to date with the state before the audio thread starts.
    odg.syncFromState();

    // These are shared between the threads: stop ends the audio loop, blocks lets this thread wait
    // for enough audio, and badOutput records any non-finite sample.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> badOutput { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        int b = 0;
        while (! stop.load())
        {
            juce::MidiBuffer midi;
            // Note numbers run from 40 to 79; block 5 plays 40 + 35 = 75. From block 4 on, each
            // block releases the note started three blocks earlier.
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (b * 7) % 40, (juce::uint8) 110), 0);
            if (b > 3)
                midi.addEvent (juce::MidiMessage::noteOff (1, 40 + ((b - 3) * 7) % 40), 1);
            p.processBlock (buffer, midi);
            // Only channel 0 is checked for non-finite samples.
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (0, i)))
                    badOutput = true;
            blocks = ++b;
        }
    });

    // This thread is the message thread: the editor's 43 ms tick, compressed.
    float shown = 0.0f;
    for (int tick = 0; tick < 60; ++tick)
    {
        control.pollMeters (p);
        for (auto& meter : control.meters)
            shown = juce::jmax (shown, meter.levelA);
        // exchange(false) consumes each strike flag, so a strike lights its bar once, raising the
        // intensity to at least 0.998545.
        for (size_t i = 0; i < 5; ++i)
            if (p.barStruck[i].exchange (false))
                lights[i].intensity = juce::jmax (lights[i].intensity, 0.998545f);
        for (auto& light : lights)
            snapshot (light);
        snapshot (control);

        if (tick % 5 == 0)
        {
            // Every fifth tick sets a new phase, for example 70 on tick 10. sliderDragEnded is
            // then called by hand, since setValue makes no drag.
            odg.lfo2Phase.slider.setValue ((tick * 7) % 90, juce::sendNotificationSync);
            odg.sliderDragEnded (&odg.lfo2Phase.slider);
            snapshot (odg);
        }
        if (tick % 7 == 0)
        {
            // Every seventh tick clicks the switch at x 30 on multiples of 14 and at x 5
            // otherwise. propertyChanged is then called as the state listener would call it.
            click (odg.addLfosSwitch, tick % 14 == 0 ? 30.0f : 5.0f, 10.0f);
            odg.propertyChanged (quorvane::kProp_AddLFOs_ID);
            setup.knobs[LX9_ResSetupView::sustainKnob (0)].slider.setValue (1.0 + tick % 5, juce::sendNotificationSync);
            control.meters[1].fader.setValue (20.0 + tick, juce::sendNotificationSync);
            snapshot (setup);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    // Waits for at least 50 audio blocks so the check covers real playing, and only then stops and
    // joins the thread.
    while (blocks.load() < 50)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    stop = true;
    audio.join();

    EXPECT_FALSE (badOutput.load());
    EXPECT_GT (shown, 0.0f) << "the meters saw the sound";
}
