// The Standalone application: the framework's stand-alone window and holder around the
// instrument (audio and MIDI devices, the options menu), with the settings and the saved
// state kept by StandaloneStore instead of the framework's settings file. Compiled into
// the Standalone only.
#include "StandaloneStore.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
class QuorvaneStandaloneApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        store.load();

        // The holder restores the window position and the (checked) saved state from the
        // store's settings, which never hold an audio device setup: it opens the default
        // device. A saved setup (checked) then replaces it, as the holder would have
        // restored it: device type, devices, rate, buffer, channels, MIDI inputs.
        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            &store.holderSettings(), false);

        if (const auto* setup = store.audioDeviceSetup())
        {
            auto& holder = *window->pluginHolder;
            holder.deviceManager.closeAudioDevice();
            holder.deviceManager.initialise (holder.getNumInputChannels(), holder.getNumOutputChannels(), setup, true);
        }
        window->setVisible (true);
    }

    void shutdown() override
    {
        // Whatever ends the application (its window, the system, an interrupt), the state
        // is saved; closing the window hands the holder's settings back to the store.
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        window = nullptr;
        store.save();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    quorvane::StandaloneStore store;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};
} // namespace

START_JUCE_APPLICATION (QuorvaneStandaloneApp)
