#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "PresetFolders.h"
#include "UntrustedXml.h"

#include <cmath>

using namespace quorvane;

//==============================================================================
namespace
{
    bool runsAsStandalone()
    {
        return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone;
    }
}

QuorvaneAudioProcessor::QuorvaneAudioProcessor()
    // Hosts see a stereo input and a stereo output. The instrument reads no input, so
    // the Standalone application gets no input bus: it then opens no capture device
    // and shows no feedback warning.
    : AudioProcessor (runsAsStandalone()
                          ? BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                          : BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, statevts, createParameterLayout()),
      standaloneInstance (runsAsStandalone())
{
    // The smoothers start at step 0.001, interval 8, from 0 (their declared values).
    random.setSeedRandomly();

    setParamPointers();

    auto& vts = valueTreeState;
    cutoffParam = vts.getParameter (kParam_Cutoff_ID);
    sawToneParam = vts.getParameter (kParam_SawTone_ID);
    pluckPosParam = vts.getParameter (kParam_StringPluckpos_ID);
    strikeRateParam = vts.getParameter (kParam_StrikeRate_ID);
    stiffnessParam = vts.getParameter (kParam_GStiffness_ID);
    nonlinearParam = vts.getParameter (kParam_GNonlinear_ID);
    barGainParams = { vts.getParameter (kParam_Bar0Gain_ID), vts.getParameter (kParam_Bar1Gain_ID),
                      vts.getParameter (kParam_Bar2Gain_ID), vts.getParameter (kParam_Bar3Gain_ID),
                      vts.getParameter (kParam_Bar4Gain_ID) };

    valueTreeState.state.setProperty (kProp_CurrentPreset_ID, 0, nullptr);
    valueTreeState.state.setProperty (kProp_PresetNotes_ID, kDefaultPresetNotes, nullptr);
    valueTreeState.state.setProperty (kProp_MPEModeOn_ID, 0, nullptr);
    loadDefaultProperties();

    // The per-user data folder, its preset folder, and the factory presets on a first start.
    // (The build runs the LV2 library once inside its manifest writer: that is no first start.)
    dataFolder = quorvane::PresetFolders::dataFolder().getFullPathName();
    const auto host = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileName();
    if (host != "juce_lv2_helper")
        quorvane::PresetFolders::preparePresetFolder (dataFolder);

    for (int i = 0; i < 1000; ++i)
        random.setSeedRandomly();

    // The control fields, meters and meter rings start at their declared initial values.

    refreshPropertyMirror();
    valueTreeState.state.addListener (this);
}

QuorvaneAudioProcessor::~QuorvaneAudioProcessor()
{
    midiRandomiseTimer.stopTimer();
    valueTreeState.state.removeListener (this);
}

const juce::String QuorvaneAudioProcessor::getName() const
{
    return "Quorvane";
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout QuorvaneAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : kParamCatalogue)
    {
        const juce::ParameterID id { spec.id, 1 };

        if (spec.kind == ParamKind::Int)
        {
            layout.add (std::make_unique<juce::AudioParameterInt> (id, spec.name, (int) spec.min, (int) spec.max, (int) spec.def));
        }
        else if (spec.step == 0.01f && spec.skew == 1.0f)
        {
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, spec.name, spec.min, spec.max, spec.def));
        }
        else
        {
            const juce::NormalisableRange<float> range { spec.min, spec.max, spec.step, spec.skew };
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, spec.name, range, spec.def));
        }
    }

    return layout;
}

void QuorvaneAudioProcessor::setParamPointers()
{
    for (int i = 0; i < kNumParamPointers; ++i)
        params[(size_t) i] = valueTreeState.getRawParameterValue (kParamPointerIDs[i]);
}

void QuorvaneAudioProcessor::loadDefaultProperties()
{
    for (int i = kFirstDefaultProperty; i < kNumProps; ++i)
    {
        setProperty (*kPropCatalogue[i].id, defaultPropertyValue (kPropCatalogue[i]));
    }
}

void QuorvaneAudioProcessor::setProperty (const juce::Identifier& id, const juce::var& value)
{
    const juce::ScopedLock sl (stateLock);
    valueTreeState.state.setProperty (id, value, nullptr);
}

//==============================================================================
// The property mirror

namespace
{
// Properties restored from XML arrive as text. Text that is not a number reads 0;
// "nan" and "inf" stay non-finite so that users of the value can tell them apart.
double numberFromVar (const juce::var& v)
{
    if (! v.isString())
        return static_cast<double> (v);

    const auto text = v.toString().trim().toLowerCase();
    if (text.contains ("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (text.contains ("inf"))
        return text.startsWithChar ('-') ? -std::numeric_limits<double>::infinity()
                                         : std::numeric_limits<double>::infinity();
    return text.getDoubleValue();
}
} // namespace

void QuorvaneAudioProcessor::refreshPropertyMirror()
{
    const auto& tree = valueTreeState.state;
    for (int i = 0; i < kNumProps; ++i)
    {
        // The tuning texts are no numbers (and may be long): the table carries them.
        if (i == prTuningScale || i == prTuningMap)
        {
            propertyMirror[(size_t) i].store (0.0, std::memory_order_relaxed);
            continue;
        }
        const auto* v = tree.getPropertyPointer (*kPropCatalogue[i].id);
        const double value = v == nullptr ? 0.0 : numberFromVar (*v);
        propertyMirror[(size_t) i].store (value, std::memory_order_relaxed);
    }
}

void QuorvaneAudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree == valueTreeState.state)
    {
        refreshPropertyMirror();
        if (id == kProp_TuningScale_ID || id == kProp_TuningMap_ID)
            publishTuning();
    }
}

void QuorvaneAudioProcessor::valueTreeRedirected (juce::ValueTree&)
{
    refreshPropertyMirror();
    publishTuning();
}

//==============================================================================
// The tuning

void QuorvaneAudioProcessor::publishTuning()
{
    const juce::ScopedLock sl (tuningLock);
    const auto& tree = valueTreeState.state;
    auto& slot = tuningSlots[(size_t) tuningBack];
    readTuning (tree[kProp_TuningScale_ID].toString(), tree[kProp_TuningMap_ID].toString(), &slot);
    tuningBack = tuningMiddle.exchange (tuningBack | kTuningFresh, std::memory_order_acq_rel) & 3;
}

void QuorvaneAudioProcessor::takeNewestTuning() noexcept
{
    if ((tuningMiddle.load (std::memory_order_acquire) & kTuningFresh) == 0)
        return;
    tuningFront = tuningMiddle.exchange (tuningFront, std::memory_order_acq_rel) & 3;
    activeTuning = tuningSlots[(size_t) tuningFront];
}

void QuorvaneAudioProcessor::setTuningTexts (const juce::String& scaleText, const juce::String& mapText)
{
    const ScopedResyncHold hold (*this);
    setProperty (kProp_TuningScale_ID, scaleText);
    setProperty (kProp_TuningMap_ID, mapText);
    requestResync();
}

quorvane::TuningReading QuorvaneAudioProcessor::readCurrentTuning() const
{
    juce::String scaleText, mapText;
    {
        const juce::ScopedLock sl (stateLock);
        scaleText = valueTreeState.state[kProp_TuningScale_ID].toString();
        mapText = valueTreeState.state[kProp_TuningMap_ID].toString();
    }
    return readTuning (scaleText, mapText);
}

namespace
{
bool tuningTextTooLong (const juce::ValueTree& tree, const juce::Identifier& id)
{
    const auto* v = tree.getPropertyPointer (id);
    return v != nullptr && v->toString().getNumBytesAsUTF8() > vm::kMaxTuningTextBytes;
}
} // namespace

bool QuorvaneAudioProcessor::tuningTextsTooLong (const juce::ValueTree& tree)
{
    return tuningTextTooLong (tree, kProp_TuningScale_ID) || tuningTextTooLong (tree, kProp_TuningMap_ID);
}

void QuorvaneAudioProcessor::boundTuningTexts (juce::ValueTree& tree)
{
    // A text the reader would refuse for its length alone is not kept: the tree then
    // holds the standard tuning, as a state saved without a tuning does.
    for (const auto* id : { &kProp_TuningScale_ID, &kProp_TuningMap_ID })
        if (tuningTextTooLong (tree, *id))
            tree.removeProperty (*id, nullptr);
}

//==============================================================================
bool QuorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    // The Standalone, and only it, has no input bus at all.
    if (layouts.inputBuses.isEmpty())
        return getBusCount (true) == 0 && out == juce::AudioChannelSet::stereo();
    if (in.isDisabled() || out.isDisabled())
        return false;
    if (out != juce::AudioChannelSet::stereo())
        return false;
    return in == out;
}

//==============================================================================
void QuorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree copy;
    {
        const juce::ScopedLock sl (stateLock);
        copy = valueTreeState.copyState();
    }

    if (auto xml = copy.createXml())
    {
        destData.reset();
        copyXmlToBinary (*xml, destData);
    }
}

void QuorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A blob that is empty, foreign, not XML, beyond the reader's limits or ambiguous
    // (a parameter given twice) changes nothing: no fade, no reset, no re-map.
    const auto xml = xmlFromUntrustedStateBlob (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (statevts.toString())
        || whyUntrustedStateIsRefused (*xml).isNotEmpty())
        return;

    // The hold keeps the audio thread from re-mapping a half-restored state, should a
    // re-map already be pending; the request then maps the new state behind the fade.
    // An unprepared or halted engine keeps the request until prepareToPlay, which maps
    // and resets everything anyway.
    const ScopedResyncHold hold (*this);
    {
        auto tree = juce::ValueTree::fromXml (*xml);
        limitPresetNotes (tree);
        boundTuningTexts (tree);
        const juce::ScopedLock sl (stateLock);
        keepCurrentValuesOfMissingParameters (tree);
        valueTreeState.replaceState (tree);
    }
    requestResync();
}

// A parameter the restored text lacks, or whose value is not a finite number,
// keeps its present value (the framework would otherwise fall back to the default).
void QuorvaneAudioProcessor::keepCurrentValuesOfMissingParameters (juce::ValueTree& tree) const
{
    static const juce::Identifier paramType { "PARAM" }, idKey { "id" }, valueKey { "value" };

    for (const auto& spec : kParamCatalogue)
    {
        const float current = valueTreeState.getRawParameterValue (spec.id)->load();
        auto child = tree.getChildWithProperty (idKey, juce::String (spec.id));

        if (! child.isValid())
        {
            child = juce::ValueTree (paramType);
            child.setProperty (idKey, juce::String (spec.id), nullptr);
            child.setProperty (valueKey, current, nullptr);
            tree.appendChild (child, nullptr);
        }
        else if (! child.hasProperty (valueKey) || ! std::isfinite ((double) child[valueKey]))
        {
            child.setProperty (valueKey, current, nullptr);
        }
    }
}

juce::ValueTree QuorvaneAudioProcessor::copyCurrentState()
{
    const juce::ScopedLock sl (stateLock);
    return valueTreeState.copyState();
}

void QuorvaneAudioProcessor::replaceState (const juce::ValueTree& tree)
{
    auto bounded = tree;
    if (tuningTextsTooLong (tree))
    {
        bounded = tree.createCopy();
        boundTuningTexts (bounded);
    }
    const juce::ScopedLock sl (stateLock);
    valueTreeState.replaceState (bounded);
}

//==============================================================================
juce::AudioProcessorEditor* QuorvaneAudioProcessor::createEditor()
{
    return new QuorvaneAudioProcessorEditor (*this, valueTreeState);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorvaneAudioProcessor();
}
