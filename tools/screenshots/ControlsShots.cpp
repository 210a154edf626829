// The shared controls on one sheet: knobs, switches, lights, padlocks, the slider
// styles and the selection buttons, each in its states.
#include "ScreenshotRegistry.h"

#include "LX9_IntensityLight.h"
#include "LX9_LockButton.h"
#include "LX9_SliderAndLabel.h"
#include "LX9_SlideOnOff.h"

namespace
{
// Lays out one of each shared control at fixed spots on a 460 by 330 sheet. Each control's state
// is forced by writing its fields directly, so the snapshot shows that state with no input.
class ControlsSheet : public juce::Component
{
public:
    // Only the four switches take the processor state; the other controls are built with no
    // arguments.
    explicit ControlsSheet (juce::AudioProcessorValueTreeState& state)
        : switchOff (state), switchOn (state), switchHalf (state), switchDisabledOn (state)
    {
        setSize (460, 330);
        const char* names[] = { "Sustain", "Tone", "Disabled" };
        const char* suffixes[] = { "sec", "%", "%" };
        // The knobs stack at y = 10, 70 and 130. The first sits at 12 and gets 1 as setUp's second
        // argument; the others sit at 65 and get 0.
        for (int i = 0; i < 3; ++i)
        {
            addAndMakeVisible (knobs[i]);
            knobs[i].setBounds (10, 10 + 60 * i, 200, 50);
            knobs[i].slider.setRange (0.0, 100.0);
            knobs[i].slider.setValue (i == 0 ? 12.0 : 65.0, juce::dontSendNotification);
            knobs[i].setUp (suffixes[i], i == 0 ? 1 : 0, 15, 16.0f);
            knobs[i].label.setText (names[i], juce::dontSendNotification);
        }
        // The third knob, labelled "Disabled", is made inactive to show the disabled look.
        knobs[2].setActive (false);

        LX9_SlideOnOff* switches[] = { &switchOff, &switchOn, &switchHalf, &switchDisabledOn };
        for (int i = 0; i < 4; ++i)
        {
            addAndMakeVisible (switches[i]);
            // Two columns and two rows: i % 2 picks x 240 or 290 and i / 2 picks y 20 or 60. Off
            // and on share the top row; half-way and disabled-on share the bottom row.
            switches[i]->setBounds (240 + 50 * (i % 2), 20 + 40 * (i / 2), 37, 20);
        }
        // switchOff keeps its defaults. The on switches get knobPos 20, and the half-way one gets
        // 10.3.
        switchOn.isOn = true;
        switchOn.knobPos = 20.0f;
        switchHalf.isOn = true;
        switchHalf.knobPos = 10.3f;
        switchDisabledOn.isOn = true;
        switchDisabledOn.knobPos = 20.0f;
        switchDisabledOn.isEnabled = false;

        for (int i = 0; i < 3; ++i)
        {
            addAndMakeVisible (lights[i]);
            // The lights sit 24 px apart from x 350; lights[2] keeps its default intensity.
            lights[i].setBounds (350 + 24 * i, 22, 16, 16);
        }
        lights[0].intensity = 1.04f; // shows 1 after its paint's decay step
        lights[1].intensity = 0.54f;

        addAndMakeVisible (lockOpen);
        addAndMakeVisible (lockShut);
        lockOpen.setBounds (350, 60, 14, 24);
        lockShut.setBounds (374, 60, 14, 24);
        // Only lockShut is changed, so the two padlocks show both states.
        lockShut.unlocked = false;

        horiz.setSliderStyle (juce::Slider::LinearHorizontal);
        horiz.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        horiz.setLookAndFeel (&horizLook);
        horiz.setRange (0.0, 1.0);
        horiz.setValue (0.6);
        addAndMakeVisible (horiz);
        horiz.setBounds (250, 110, 110, 15);

        vert.setSliderStyle (juce::Slider::LinearVertical);
        vert.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 50, 20);
        vert.setLookAndFeel (&vertLook);
        vert.setRange (0.0, 100.0);
        vert.setValue (40.0);
        vert.setTextValueSuffix ("%");
        vert.setNumDecimalPlacesToDisplay (0);
        vert.setColour (juce::Slider::trackColourId, lx9::brightened (vm_levelcolour));
        addAndMakeVisible (vert);
        vert.setBounds (20, 190, 35, 130);

        level.setSliderStyle (juce::Slider::LinearVertical);
        level.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        level.setLookAndFeel (&levelLook);
        level.setRange (0.0, 1.0);
        level.setValue (0.7);
        addAndMakeVisible (level);
        level.setBounds (90, 200, 31, 110);

        for (auto* s : { &pickup, &pluck })
        {
            s->setSliderStyle (juce::Slider::LinearHorizontal);
            s->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            s->setRange (0.0, 1.0);
            s->setValue (0.3);
            addAndMakeVisible (*s);
        }
        pickup.setLookAndFeel (&pickupLook);
        pluck.setLookAndFeel (&pluckLook);
        pickup.setBounds (150, 220, 200, 14);
        pluck.setBounds (150, 250, 200, 18);

        for (auto* b : { &choiceA, &choiceB })
        {
            // Both buttons share selectionLook and the number 1001. Only choiceA is toggled on, so
            // selected and unselected sit side by side.
            lx9::setUpSelectionButton (*b, selectionLook, 1001);
            addAndMakeVisible (*b);
        }
        choiceA.setButtonText ("Delay");
        choiceB.setButtonText ("Gate");
        choiceA.setToggleState (true, juce::dontSendNotification);
        choiceA.setBounds (240, 150, 90, 24);
        choiceB.setBounds (330, 150, 90, 24);
    }

    // Detaches the look-and-feel members from the sliders and buttons, so no component still
    // points at one when the members are destroyed.
    ~ControlsSheet() override
    {
        for (auto* s : { &horiz, &vert, &level, &pickup, &pluck })
            s->setLookAndFeel (nullptr);
        choiceA.setLookAndFeel (nullptr);
        choiceB.setLookAndFeel (nullptr);
    }

    // Paints the panel background over the whole sheet.
    void paint (juce::Graphics& g) override { lx9::paintPanelBackground (g, getWidth(), getHeight()); }

private:
    LX9_HorizSlider horizLook;
    LX9_VertSlider vertLook;
    LevelSlider levelLook;
    LX9_PickupSlider pickupLook;
    LX9_PluckSlider pluckLook;
    LX9_SelectionButtonsLookFeel selectionLook;
    LX9_SliderAndLabel knobs[3];
    LX9_SlideOnOff switchOff, switchOn, switchHalf, switchDisabledOn;
    LX9_IntensityLight lights[3];
    LX9_LockButton lockOpen, lockShut;
    juce::Slider horiz, vert, level, pickup, pluck;
    juce::TextButton choiceA, choiceB;
};
} // namespace

// Each save snapshots its own sheet: once at scale 1, and once at scale 2 as "controls@2x".
QUORVANE_SCREENSHOTS (controls)
{
    ControlsSheet sheet (shots.state);
    shots.save (sheet, "controls");
    ControlsSheet zoomed (shots.state);
    shots.save (zoomed, "controls@2x", 2.0f);
}
