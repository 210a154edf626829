/*
 * Builds the resonator control panel and binds its controls to parameters through slider
 * attachments held in one vector: the six gain faders inside the meters, two spring knobs and the
 * two input sliders. pollMeters copies the processor's atomic peaks and limiter gain into the
 * meters and limiter view. propertyChanged reacts to the excitation type in the state tree. paint
 * draws fixed captions and headings at pixel positions that match the layout in resized.
 */
#include "LX9_ResControlView.h"

#include <cmath>

LX9_ResControlView::LX9_ResControlView (juce::AudioProcessorValueTreeState& s) : state (s)
{
    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    // Index i is also the meter index: 0 the driver, 1 to 5 bars 0 to 4.
    const char* faderParameters[6] = { quorvane::kParam_DriverGain_ID, quorvane::kParam_Bar0Gain_ID, quorvane::kParam_Bar1Gain_ID,
                                       quorvane::kParam_Bar2Gain_ID, quorvane::kParam_Bar3Gain_ID, quorvane::kParam_Bar4Gain_ID };
    for (int i = 0; i < 6; ++i)
    {
        attachments.push_back (std::make_unique<Attachment> (state, faderParameters[i], meters[i].fader));
        addAndMakeVisible (meters[i]);
    }
    addAndMakeVisible (limiterView);

    attachments.push_back (std::make_unique<Attachment> (state, quorvane::kParam_GStiffness_ID, stiffnessKnob.slider));
    attachments.push_back (std::make_unique<Attachment> (state, quorvane::kParam_GNonlinear_ID, nonlinearKnob.slider));
    stiffnessKnob.setUp ("x", 2, 15, 15.0f);
    stiffnessKnob.label.setText ("Stiffness", juce::dontSendNotification);
    nonlinearKnob.setUp ("x", 2, 15, 15.0f);
    nonlinearKnob.label.setText ("Nonlinear", juce::dontSendNotification);
    addAndMakeVisible (stiffnessKnob);
    addAndMakeVisible (nonlinearKnob);

    attachments.push_back (std::make_unique<Attachment> (state, quorvane::kParam_InputBar_ID, inputBarSlider));
    attachments.push_back (std::make_unique<Attachment> (state, quorvane::kParam_InputMov_ID, inputMovSlider));
    for (auto* slider : { &inputBarSlider, &inputMovSlider })
    {
        slider->setLookAndFeel (&inputLookAndFeel);
        addAndMakeVisible (slider);
    }
    // The caption "Bar n" follows the input bar slider.
    inputBarSlider.onValueChange = [this] { repaint (135, 247, 60, 20); };
}

LX9_ResControlView::~LX9_ResControlView()
{
    // Attachments are removed while their sliders still exist, and each input slider drops its
    // look-and-feel before the members are destroyed.
    attachments.clear();
    inputBarSlider.setLookAndFeel (nullptr);
    inputMovSlider.setLookAndFeel (nullptr);
}

void LX9_ResControlView::pollMeters (const QuorvaneAudioProcessor& processor)
{
    // The exciter has a single peak, so both values of its meter get the same position.
    const float exciter = LX9_GainMeters::meterPosition (processor.exciterPeak.load (std::memory_order_relaxed));
    meters[0].hold (exciter, exciter);
    for (size_t bar = 0; bar < 5; ++bar)
        meters[bar + 1].hold (LX9_GainMeters::meterPosition (processor.barPeakA[bar].load (std::memory_order_relaxed)),
                              LX9_GainMeters::meterPosition (processor.barPeakB[bar].load (std::memory_order_relaxed)));
    // Repaints come only after all six meters have taken their new values.
    for (auto& meter : meters)
        meter.repaintIfMoved();

    // A limiter gain of 1 means no reduction. The shown value is 1 minus the gain, kept within 0
    // to 1: gain 0.75 shows 0.25, and a gain above 1 shows 0.
    const float reduction = 1.0f - processor.limiterGain.load (std::memory_order_relaxed);
    limiterView.show (reduction >= 0.0f ? juce::jmin (reduction, 1.0f) : 0.0f);
}

bool LX9_ResControlView::propertyChanged (const juce::Identifier& id)
{
    if (id != quorvane::kProp_EType_ID)
        return false;
    // Type 5 disables the input bar slider, and any other value enables it again.
    inputBarSlider.setEnabled ((int) state.state.getProperty (id) != 5);
    return true;
}

void LX9_ResControlView::paint (juce::Graphics& g)
{
    lx9::paintPanelBackground (g, getWidth(), getHeight(), 100.0f);

    g.setColour (juce::Colours::black);
    // A one-pixel black line at x 193 separates the spring column from the output mix.
    g.fillRect (193, 0, 1, getHeight());

    g.setFont (14.0f);
    g.setColour (vm_textcolour);
    // The slider holds a zero-based bar index, truncated and shown from 1: value 0 reads "Bar 1".
    g.drawText ("Bar " + juce::String ((int) inputBarSlider.getValue() + 1), 135, 247, 60, 20, juce::Justification::left, true);
    g.drawText ("Sweep", 135, 276, 60, 20, juce::Justification::left, true);
    g.drawText ("rate", 135, 289, 60, 20, juce::Justification::left, true);
    g.drawText ("Limiter", 222, 286, 50, 20, juce::Justification::left, true);

    const char* meterNames[6] = { "Driver", "Bar1", "Bar2", "Bar3", "Bar4", "Bar5" };
    // Each name is centred over its meter, 32 pixels above the meters' top edge, using the same
    // kMeterX as resized.
    for (int i = 0; i < 6; ++i)
        g.drawText (meterNames[i], kMeterX[i] - 2, kMeterY - 32, 35, 20, juce::Justification::centred, true);

    g.setFont (18.0f);
    g.setColour (vm_headtextcolour);
    g.drawText ("Global springs", 0, 10, 190, 20, juce::Justification::centred, true);
    g.drawText ("Output mix", 190, 10, getWidth() - 190, 20, juce::Justification::centred, true);
    g.drawText ("Resonator input", 40, 207, 120, 20, juce::Justification::left, true);
}

void LX9_ResControlView::resized()
{
    for (int i = 0; i < 6; ++i)
        meters[i].setBounds (kMeterX[i], kMeterY, 31, 180);
    limiterView.setBounds (280, 288, 180, 17);
    stiffnessKnob.setBounds (38, 57, 170, 45);
    nonlinearKnob.setBounds (38, 127, 170, 45);
    inputBarSlider.setBounds (20, 250, 110, 15);
    inputMovSlider.setBounds (20, 284, 110, 15);
}
