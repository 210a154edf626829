// The Standalone application: the framework's stand-alone window and holder around the
// instrument (audio and MIDI devices, the options menu), with the settings and the saved
// state kept by StandaloneStore instead of the framework's settings file. Compiled into
// the Standalone only.
#include "StandaloneStore.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// The framework's stand-alone window with its options menu, except that "Load a saved
// state..." reads only a regular file of bounded size (a fifo or a device chosen there
// would otherwise block the application or fill its memory) and says when the file is
// refused.
class QuorvaneStandaloneWindow final : public juce::StandaloneFilterWindow
{
public:
    using StandaloneFilterWindow::StandaloneFilterWindow;

private:
    enum MenuItem { audioSettings = 1, saveState, loadState, resetState };

    void buttonClicked (juce::Button*) override
    {
        juce::PopupMenu menu;
        menu.addItem (audioSettings, TRANS ("Audio/MIDI Settings..."));
        menu.addSeparator();
        menu.addItem (saveState, TRANS ("Save current state..."));
        menu.addItem (loadState, TRANS ("Load a saved state..."));
        menu.addSeparator();
        menu.addItem (resetState, TRANS ("Reset to default state"));

        menu.showMenuAsync (juce::PopupMenu::Options(),
                            [window = juce::Component::SafePointer<QuorvaneStandaloneWindow> (this)] (int result)
                            {
                                if (window == nullptr || result == 0)
                                    return;
                                if (result == loadState)
                                    window->askUserToLoadState();
                                else
                                    window->handleMenuResult (result);
                            });
    }

    void askUserToLoadState()
    {
        auto* holder = pluginHolder.get();
        // The holder owns the chooser, so the callback never outlives it.
        holder->stateFileChooser = std::make_unique<juce::FileChooser> (TRANS ("Load a saved state"), holder->getLastFile());
        holder->stateFileChooser->launchAsync (
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            [holder] (const juce::FileChooser& chooser)
            {
                const auto file = chooser.getResult();
                if (file == juce::File())
                    return;
                holder->setLastFile (chooser);

                juce::MemoryBlock state;
                juce::String why;
                const auto read = quorvane::readRegularFile (file, quorvane::StandaloneStore::kMaxStateBytes, state, &why);
                if (read == quorvane::FileRead::ok && quorvane::xmlFromUntrustedStateBlob (state.getData(), (int) state.getSize(), &why) != nullptr)
                {
                    holder->processor->setStateInformation (state.getData(), (int) state.getSize());
                    return;
                }
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Error whilst loading"),
                                                        TRANS ("Couldn't read from the specified file!") + "\n" + why);
            });
    }
};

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
        window = std::make_unique<QuorvaneStandaloneWindow> (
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
    std::unique_ptr<QuorvaneStandaloneWindow> window;
};
} // namespace

START_JUCE_APPLICATION (QuorvaneStandaloneApp)
