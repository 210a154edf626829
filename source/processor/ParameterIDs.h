/*
 * Names every parameter and state-tree property of the instrument, and builds from those names the
 * tables the rest of the program reads. These are a parameter catalogue with ranges and defaults
 * in host order, a property catalogue with kinds and defaults in insertion order, and index enums
 * for both. Two X-macro lists each feed one enum and one table, so an enum value and its row
 * cannot drift apart. The cached-pointer list keeps its own order, which differs from the
 * catalogue's. The compile-time checks at the end prove only that it holds each catalogue
 * parameter exactly once.
 */
#pragma once
// Every parameter and property of the instrument by name. No other source spells an ID.

#include <juce_core/juce_core.h>

namespace quorvane
{
// ---- Parameters: ID and display name ----
inline constexpr const char* kParam_Bar0Gain_ID = "bar0gain";
// Each parameter has two strings: the _ID, the lower-case key that the catalogue and the
// cached-pointer table are matched on, and the _Name, its display name. Neither has to repeat the
// constant's own name, so search by the string when tracing a stored value.
inline constexpr const char* kParam_Bar0Gain_Name = "Bar0Gain";
inline constexpr const char* kParam_Bar1Gain_ID = "bar1gain";
inline constexpr const char* kParam_Bar1Gain_Name = "Bar1Gain";
inline constexpr const char* kParam_Bar2Gain_ID = "bar2gain";
inline constexpr const char* kParam_Bar2Gain_Name = "Bar2Gain";
inline constexpr const char* kParam_Bar3Gain_ID = "bar3gain";
inline constexpr const char* kParam_Bar3Gain_Name = "Bar3Gain";
inline constexpr const char* kParam_Bar4Gain_ID = "bar4gain";
inline constexpr const char* kParam_Bar4Gain_Name = "Bar4Gain";
inline constexpr const char* kParam_DriverGain_ID = "drivergain";
inline constexpr const char* kParam_DriverGain_Name = "DriverGain";
inline constexpr const char* kParam_Drive_ID = "drive";
inline constexpr const char* kParam_Drive_Name = "Drive";
inline constexpr const char* kParam_StringPluckpos_ID = "stringpluckpos";
inline constexpr const char* kParam_StringPluckpos_Name = "StringPluckpos";
inline constexpr const char* kParam_StringOutpos_ID = "stringoutpos";
inline constexpr const char* kParam_StringOutpos_Name = "StringOutpos";
inline constexpr const char* kParam_StringSustain_ID = "stringsustain";
inline constexpr const char* kParam_StringSustain_Name = "StringSustain";
inline constexpr const char* kParam_StringTone_ID = "stringtone";
inline constexpr const char* kParam_StringTone_Name = "StringTone";
inline constexpr const char* kParam_StringInharm_ID = "stringinharm";
inline constexpr const char* kParam_StringInharm_Name = "StringInharm";
inline constexpr const char* kParam_StringChorus_ID = "stringchorus";
inline constexpr const char* kParam_StringChorus_Name = "StringChorus";
// Attack, Decay, Release and Porta carry "saw" in their ID and display name but not in the
// constant, so kParam_Attack_ID is "sawattack"; the X-macro lists below use the constant part
// (Attack), not the string.
inline constexpr const char* kParam_Attack_ID = "sawattack";
inline constexpr const char* kParam_Attack_Name = "SawAttack";
inline constexpr const char* kParam_Decay_ID = "sawdecay";
inline constexpr const char* kParam_Decay_Name = "SawDecay";
inline constexpr const char* kParam_Release_ID = "sawrelease";
inline constexpr const char* kParam_Release_Name = "SawRelease";
inline constexpr const char* kParam_SawTone_ID = "sawtone";
inline constexpr const char* kParam_SawTone_Name = "SawTone";
inline constexpr const char* kParam_Porta_ID = "sawporta";
inline constexpr const char* kParam_Porta_Name = "SawPorta";
inline constexpr const char* kParam_RanDepth_ID = "randepth";
inline constexpr const char* kParam_RanDepth_Name = "RanDepth";
inline constexpr const char* kParam_StrikeRate_ID = "strikerate";
inline constexpr const char* kParam_StrikeRate_Name = "StrikeRate";
inline constexpr const char* kParam_EQLowFreq_ID = "eqlowfreq";
// The EQ display names contain spaces ("Low Freq") unlike the run-together names around them. The
// checks in this file compare only IDs, so a display name can change without touching them.
inline constexpr const char* kParam_EQLowFreq_Name = "Low Freq";
inline constexpr const char* kParam_EQLowGain_ID = "eqlowgain";
inline constexpr const char* kParam_EQLowGain_Name = "Low Gain";
inline constexpr const char* kParam_EQMidFreq_ID = "eqmidfreq";
inline constexpr const char* kParam_EQMidFreq_Name = "Mid Freq";
inline constexpr const char* kParam_EQMidGain_ID = "eqmidgain";
inline constexpr const char* kParam_EQMidGain_Name = "Mid Gain";
inline constexpr const char* kParam_EQHighFreq_ID = "eqhighfreq";
inline constexpr const char* kParam_EQHighFreq_Name = "High Freq";
inline constexpr const char* kParam_EQHighGain_ID = "eqhighgain";
inline constexpr const char* kParam_EQHighGain_Name = "High Gain";
inline constexpr const char* kParam_Cutoff_ID = "cutoff";
inline constexpr const char* kParam_Cutoff_Name = "Cutoff";
inline constexpr const char* kParam_Resonance_ID = "resonance";
inline constexpr const char* kParam_Resonance_Name = "Resonance";
inline constexpr const char* kParam_FilterAttack_ID = "filterattack";
inline constexpr const char* kParam_FilterAttack_Name = "FilterAttack";
inline constexpr const char* kParam_FilterDecay_ID = "filterdecay";
inline constexpr const char* kParam_FilterDecay_Name = "FilterDecay";
inline constexpr const char* kParam_FilterSustain_ID = "filtersustain";
inline constexpr const char* kParam_FilterSustain_Name = "FilterSustain";
inline constexpr const char* kParam_FilterRelease_ID = "filterrelease";
inline constexpr const char* kParam_FilterRelease_Name = "FilterRelease";
inline constexpr const char* kParam_GateThreshold_ID = "gatethreshold";
inline constexpr const char* kParam_GateThreshold_Name = "GateThreshold";
inline constexpr const char* kParam_GateDepth_ID = "gatedepth";
inline constexpr const char* kParam_GateDepth_Name = "GateDepth";
inline constexpr const char* kParam_GateLFO1_ID = "gatelfo1";
inline constexpr const char* kParam_GateLFO1_Name = "GateLFO1";
// GateLFO1Host, DelayNote and InputBar are the catalogue's only Int parameters, each with step 1.
// Their ranges are 1 to 4, 1 to 4 and 0 to 4, with defaults 2, 2 and 0.
inline constexpr const char* kParam_GateLFO1Host_ID = "gatelfo1host";
inline constexpr const char* kParam_GateLFO1Host_Name = "GateLFO1Host";
inline constexpr const char* kParam_GateLFO2_ID = "gatelfo2";
inline constexpr const char* kParam_GateLFO2_Name = "GateLFO2";
inline constexpr const char* kParam_GatePhase_ID = "gatephase";
inline constexpr const char* kParam_GatePhase_Name = "GateLFO2phase";
inline constexpr const char* kParam_DelayBPM_ID = "delaybpm";
inline constexpr const char* kParam_DelayBPM_Name = "DelayBPM";
inline constexpr const char* kParam_DelayNote_ID = "delaynote";
inline constexpr const char* kParam_DelayNote_Name = "DelayNote";
inline constexpr const char* kParam_DelayFeedback_ID = "delayfeedback";
inline constexpr const char* kParam_DelayFeedback_Name = "DelayFeedback";
inline constexpr const char* kParam_DelayLevel_ID = "delaylevel";
inline constexpr const char* kParam_DelayLevel_Name = "DelayLevel";
inline constexpr const char* kParam_InputBar_ID = "inputbar";
inline constexpr const char* kParam_InputBar_Name = "InputBar";
inline constexpr const char* kParam_InputMov_ID = "inputmov";
inline constexpr const char* kParam_InputMov_Name = "InputMov";
// GNonlinear and GStiffness have IDs without the leading g ("nonlinear", "stiffness"). The
// "stiffness" parameter is separate from the bar0stiffness to bar4stiffness properties further
// down; parameters and properties share no key.
inline constexpr const char* kParam_GNonlinear_ID = "nonlinear";
inline constexpr const char* kParam_GNonlinear_Name = "Nonlinear";
inline constexpr const char* kParam_GStiffness_ID = "stiffness";
inline constexpr const char* kParam_GStiffness_Name = "Stiffness";
inline constexpr const char* kParam_Bar0Sustain_ID = "bar0sustain";
inline constexpr const char* kParam_Bar0Sustain_Name = "Bar0Sustain";
inline constexpr const char* kParam_Bar1Sustain_ID = "bar1sustain";
inline constexpr const char* kParam_Bar1Sustain_Name = "Bar1Sustain";
inline constexpr const char* kParam_Bar2Sustain_ID = "bar2sustain";
inline constexpr const char* kParam_Bar2Sustain_Name = "Bar2Sustain";
inline constexpr const char* kParam_Bar3Sustain_ID = "bar3sustain";
inline constexpr const char* kParam_Bar3Sustain_Name = "Bar3Sustain";
inline constexpr const char* kParam_Bar4Sustain_ID = "bar4sustain";
inline constexpr const char* kParam_Bar4Sustain_Name = "Bar4Sustain";
inline constexpr const char* kParam_Bar0Tone_ID = "bar0tone";
inline constexpr const char* kParam_Bar0Tone_Name = "Bar0Tone";
inline constexpr const char* kParam_Bar1Tone_ID = "bar1tone";
inline constexpr const char* kParam_Bar1Tone_Name = "Bar1Tone";
inline constexpr const char* kParam_Bar2Tone_ID = "bar2tone";
inline constexpr const char* kParam_Bar2Tone_Name = "Bar2Tone";
inline constexpr const char* kParam_Bar3Tone_ID = "bar3tone";
inline constexpr const char* kParam_Bar3Tone_Name = "Bar3Tone";
inline constexpr const char* kParam_Bar4Tone_ID = "bar4tone";
inline constexpr const char* kParam_Bar4Tone_Name = "Bar4Tone";
inline constexpr const char* kParam_Bar0Mass_ID = "bar0mass";
inline constexpr const char* kParam_Bar0Mass_Name = "Bar0mass";
inline constexpr const char* kParam_Bar1Mass_ID = "bar1mass";
inline constexpr const char* kParam_Bar1Mass_Name = "Bar1mass";
inline constexpr const char* kParam_Bar2Mass_ID = "bar2mass";
inline constexpr const char* kParam_Bar2Mass_Name = "Bar2mass";
inline constexpr const char* kParam_Bar3Mass_ID = "bar3mass";
inline constexpr const char* kParam_Bar3Mass_Name = "Bar3mass";
inline constexpr const char* kParam_Bar4Mass_ID = "bar4mass";
inline constexpr const char* kParam_Bar4Mass_Name = "Bar4mass";
// A new parameter needs an _ID and _Name pair, a catalogue row with kNumParams raised, and an
// entry in QUORVANE_PARAM_POINTERS. If the row or the pointer entry is left out, the size
// assertion at the end stops the build.
inline constexpr const char* kParam_Spr0Afreq_ID = "spr0afreq";
inline constexpr const char* kParam_Spr0Afreq_Name = "Spr0Afreq";
inline constexpr const char* kParam_Spr1Afreq_ID = "spr1afreq";
inline constexpr const char* kParam_Spr1Afreq_Name = "Spr1Afreq";
inline constexpr const char* kParam_Spr2Afreq_ID = "spr2afreq";
inline constexpr const char* kParam_Spr2Afreq_Name = "Spr2Afreq";
inline constexpr const char* kParam_Spr3Afreq_ID = "spr3afreq";
inline constexpr const char* kParam_Spr3Afreq_Name = "Spr3Afreq";
inline constexpr const char* kParam_Spr4Afreq_ID = "spr4afreq";
inline constexpr const char* kParam_Spr4Afreq_Name = "Spr4Afreq";
inline constexpr const char* kParam_Spr5Afreq_ID = "spr5afreq";
inline constexpr const char* kParam_Spr5Afreq_Name = "Spr5Afreq";
inline constexpr const char* kParam_Spr6Afreq_ID = "spr6afreq";
inline constexpr const char* kParam_Spr6Afreq_Name = "Spr6Afreq";
inline constexpr const char* kParam_Spr7Afreq_ID = "spr7afreq";
inline constexpr const char* kParam_Spr7Afreq_Name = "Spr7Afreq";
inline constexpr const char* kParam_Spr8Afreq_ID = "spr8afreq";
inline constexpr const char* kParam_Spr8Afreq_Name = "Spr8Afreq";
inline constexpr const char* kParam_Spr9Afreq_ID = "spr9afreq";
inline constexpr const char* kParam_Spr9Afreq_Name = "Spr9Afreq";
inline constexpr const char* kParam_Spr0Nonlin_ID = "spr0nonlin";
inline constexpr const char* kParam_Spr0Nonlin_Name = "Spr0Nonlin";
inline constexpr const char* kParam_Spr1Nonlin_ID = "spr1nonlin";
inline constexpr const char* kParam_Spr1Nonlin_Name = "Spr1Nonlin";
inline constexpr const char* kParam_Spr2Nonlin_ID = "spr2nonlin";
inline constexpr const char* kParam_Spr2Nonlin_Name = "Spr2Nonlin";
inline constexpr const char* kParam_Spr3Nonlin_ID = "spr3nonlin";
inline constexpr const char* kParam_Spr3Nonlin_Name = "Spr3Nonlin";
inline constexpr const char* kParam_Spr4Nonlin_ID = "spr4nonlin";
inline constexpr const char* kParam_Spr4Nonlin_Name = "Spr4Nonlin";
inline constexpr const char* kParam_Spr5Nonlin_ID = "spr5nonlin";
inline constexpr const char* kParam_Spr5Nonlin_Name = "Spr5Nonlin";
inline constexpr const char* kParam_Spr6Nonlin_ID = "spr6nonlin";
inline constexpr const char* kParam_Spr6Nonlin_Name = "Spr6Nonlin";
inline constexpr const char* kParam_Spr7Nonlin_ID = "spr7nonlin";
inline constexpr const char* kParam_Spr7Nonlin_Name = "Spr7Nonlin";
inline constexpr const char* kParam_Spr8Nonlin_ID = "spr8nonlin";
inline constexpr const char* kParam_Spr8Nonlin_Name = "Spr8Nonlin";
inline constexpr const char* kParam_Spr9Nonlin_ID = "spr9nonlin";
inline constexpr const char* kParam_Spr9Nonlin_Name = "Spr9Nonlin";
// The numbered groups run 0 to 4 for the Bar rows and 0 to 9 for the Spr rows. Both tables list
// these groups in the same order, so from Bar0Sustain on, the catalogue index equals the
// ParamPointer value.
inline constexpr const char* kParam_Spr0T60_ID = "spr0t60";
inline constexpr const char* kParam_Spr0T60_Name = "Spr0T60";
inline constexpr const char* kParam_Spr1T60_ID = "spr1t60";
inline constexpr const char* kParam_Spr1T60_Name = "Spr1T60";
inline constexpr const char* kParam_Spr2T60_ID = "spr2t60";
inline constexpr const char* kParam_Spr2T60_Name = "Spr2T60";
inline constexpr const char* kParam_Spr3T60_ID = "spr3t60";
inline constexpr const char* kParam_Spr3T60_Name = "Spr3T60";
inline constexpr const char* kParam_Spr4T60_ID = "spr4t60";
inline constexpr const char* kParam_Spr4T60_Name = "Spr4T60";
inline constexpr const char* kParam_Spr5T60_ID = "spr5t60";
inline constexpr const char* kParam_Spr5T60_Name = "Spr5T60";
inline constexpr const char* kParam_Spr6T60_ID = "spr6t60";
inline constexpr const char* kParam_Spr6T60_Name = "Spr6T60";
inline constexpr const char* kParam_Spr7T60_ID = "spr7t60";
inline constexpr const char* kParam_Spr7T60_Name = "Spr7T60";
inline constexpr const char* kParam_Spr8T60_ID = "spr8t60";
inline constexpr const char* kParam_Spr8T60_Name = "Spr8T60";
inline constexpr const char* kParam_Spr9T60_ID = "spr9t60";
inline constexpr const char* kParam_Spr9T60_Name = "Spr9T60";

// ---- Properties of the state tree ----
inline const juce::Identifier kProp_CurrentPreset_ID { "currentpreset" };
// Properties are juce::Identifier objects rather than strings. Being inline variables, each has
// one object and one address across all translation units, which kPropCatalogue relies on when it
// stores addresses.
inline const juce::Identifier kProp_PresetNotes_ID { "presetnotes" };
// The constructor sets the first three properties, up to MPEModeOn. Everything from EType on takes
// its value from loadDefaultProperties and the catalogue defaults.
inline const juce::Identifier kProp_MPEModeOn_ID { "mpemode" };
// EType and GDType are Int with defaults 4 and 1. The Int flags after them default to 0 except
// EQOn, which defaults to 1.
inline const juce::Identifier kProp_EType_ID { "etype" };
inline const juce::Identifier kProp_GDType_ID { "gdtype" };
inline const juce::Identifier kProp_EQOn_ID { "eqon" };
inline const juce::Identifier kProp_VCFOn_ID { "vcfon" };
inline const juce::Identifier kProp_WahOn_ID { "wahon" };
inline const juce::Identifier kProp_PolyOn_ID { "polyon" };
inline const juce::Identifier kProp_FiltModWheelOn_ID { "filtmodwheelon" };
inline const juce::Identifier kProp_CutoffEnvOn_ID { "cutoffenvon" };
inline const juce::Identifier kProp_GDOn_ID { "gdon" };
inline const juce::Identifier kProp_HostSyncOn_ID { "hostsyncon" };
inline const juce::Identifier kProp_LFO2On_ID { "lfo2on" };
inline const juce::Identifier kProp_AddLFOs_ID { "addlfos" };
inline const juce::Identifier kProp_StrikeHostSync_ID { "strikehostsync" };
// These five are Double properties stored in the tree, with defaults 20, 10, 15, 10 and 15. They
// are not host parameters and have no catalogue row or cached pointer.
inline const juce::Identifier kProp_Bar0Stiffness_ID { "bar0stiffness" };
inline const juce::Identifier kProp_Bar1Stiffness_ID { "bar1stiffness" };
inline const juce::Identifier kProp_Bar2Stiffness_ID { "bar2stiffness" };
inline const juce::Identifier kProp_Bar3Stiffness_ID { "bar3stiffness" };
inline const juce::Identifier kProp_Bar4Stiffness_ID { "bar4stiffness" };
// Twenty Double properties in Pos1/Pos2 pairs, one pair per index 0 to 9. Their defaults come only
// from QUORVANE_PROPERTIES below.
inline const juce::Identifier kProp_Spring0Pos1_ID { "spring0pos1" };
inline const juce::Identifier kProp_Spring0Pos2_ID { "spring0pos2" };
inline const juce::Identifier kProp_Spring1Pos1_ID { "spring1pos1" };
inline const juce::Identifier kProp_Spring1Pos2_ID { "spring1pos2" };
inline const juce::Identifier kProp_Spring2Pos1_ID { "spring2pos1" };
inline const juce::Identifier kProp_Spring2Pos2_ID { "spring2pos2" };
inline const juce::Identifier kProp_Spring3Pos1_ID { "spring3pos1" };
inline const juce::Identifier kProp_Spring3Pos2_ID { "spring3pos2" };
inline const juce::Identifier kProp_Spring4Pos1_ID { "spring4pos1" };
inline const juce::Identifier kProp_Spring4Pos2_ID { "spring4pos2" };
inline const juce::Identifier kProp_Spring5Pos1_ID { "spring5pos1" };
inline const juce::Identifier kProp_Spring5Pos2_ID { "spring5pos2" };
inline const juce::Identifier kProp_Spring6Pos1_ID { "spring6pos1" };
inline const juce::Identifier kProp_Spring6Pos2_ID { "spring6pos2" };
inline const juce::Identifier kProp_Spring7Pos1_ID { "spring7pos1" };
inline const juce::Identifier kProp_Spring7Pos2_ID { "spring7pos2" };
inline const juce::Identifier kProp_Spring8Pos1_ID { "spring8pos1" };
inline const juce::Identifier kProp_Spring8Pos2_ID { "spring8pos2" };
inline const juce::Identifier kProp_Spring9Pos1_ID { "spring9pos1" };
inline const juce::Identifier kProp_Spring9Pos2_ID { "spring9pos2" };
// All ten are Int properties with default 1, so a fresh state has every one of them at 1.
inline const juce::Identifier kProp_Spring0On_ID { "spring0on" };
inline const juce::Identifier kProp_Spring1On_ID { "spring1on" };
inline const juce::Identifier kProp_Spring2On_ID { "spring2on" };
inline const juce::Identifier kProp_Spring3On_ID { "spring3on" };
inline const juce::Identifier kProp_Spring4On_ID { "spring4on" };
inline const juce::Identifier kProp_Spring5On_ID { "spring5on" };
inline const juce::Identifier kProp_Spring6On_ID { "spring6on" };
inline const juce::Identifier kProp_Spring7On_ID { "spring7on" };
inline const juce::Identifier kProp_Spring8On_ID { "spring8on" };
inline const juce::Identifier kProp_Spring9On_ID { "spring9on" };
// The tuning: the text of a scale file and of a keyboard mapping file (empty: none).
inline const juce::Identifier kProp_TuningScale_ID { "tuningscale" };
// Both tuning properties are Text, and defaultPropertyValue gives them empty text. The statevts
// type after them is what the preset reader gives a root of another tag.
inline const juce::Identifier kProp_TuningMap_ID { "tuningmap" };

// Type of the state tree.
inline const juce::Identifier statevts { "APVTSQuorvanepluginin" };

// ---- The catalogue in host order ----
enum class ParamKind { Float, Int };

// One catalogue row. min and max bound the value, step is its grid, skew shapes the range, and def
// is the starting value. Skew is 1.0 in every row except StrikeRate (1.4), Cutoff (0.4) and
// InputMov (0.4). Every def lies within its row's min and max, but nothing here enforces that, so
// a new row must keep it so.
struct ParamSpec
{
    // The key matched by sameText against kParamPointerIDs. It must be distinct from every other
    // row's id, or the check at the end fails.
    const char* id;
    const char* name;
    // Int rows have whole-number min, max, step and def; stored as float, such small whole values
    // are exact.
    ParamKind kind;
    float min, max, step, skew, def;
};

// Must equal the number of rows below. More initialisers do not compile. Fewer leave zero-filled
// trailing rows with a null id, which the check at the end cannot evaluate at compile time, so the
// build also stops.
inline constexpr int kNumParams = 91;
// Rows are in host order, which is not the cached-pointer order. The two orders differ at indices
// 8 to 17 and 26 to 27: here StringPluckpos is row 8 and Resonance row 26, while ppStringPluckpos
// is 12 and ppCutoff is 26. A ParamPointer value must therefore never index this array; find a row
// by id.
inline constexpr ParamSpec kParamCatalogue[kNumParams] = {
    { kParam_Bar0Gain_ID, kParam_Bar0Gain_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 30.0f },
    { kParam_Bar1Gain_ID, kParam_Bar1Gain_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 30.0f },
    { kParam_Bar2Gain_ID, kParam_Bar2Gain_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 30.0f },
    { kParam_Bar3Gain_ID, kParam_Bar3Gain_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 30.0f },
    { kParam_Bar4Gain_ID, kParam_Bar4Gain_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 30.0f },
    { kParam_DriverGain_ID, kParam_DriverGain_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 70.0f },
    { kParam_Drive_ID, kParam_Drive_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 0.0f },
    { kParam_StringOutpos_ID, kParam_StringOutpos_Name, ParamKind::Float, 55.0f, 90.0f, 0.01f, 1.0f, 70.0f },
    { kParam_StringPluckpos_ID, kParam_StringPluckpos_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 70.0f },
    { kParam_StringSustain_ID, kParam_StringSustain_Name, ParamKind::Float, 1.0f, 15.0f, 0.01f, 1.0f, 7.0f },
    { kParam_StringTone_ID, kParam_StringTone_Name, ParamKind::Float, 10.0f, 90.0f, 0.01f, 1.0f, 50.0f },
    { kParam_StringInharm_ID, kParam_StringInharm_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 0.0f },
    { kParam_StringChorus_ID, kParam_StringChorus_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 0.0f },
    { kParam_Attack_ID, kParam_Attack_Name, ParamKind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.04f },
    { kParam_Decay_ID, kParam_Decay_Name, ParamKind::Float, 0.0f, 9.0f, 0.01f, 1.0f, 0.0f },
    { kParam_Release_ID, kParam_Release_Name, ParamKind::Float, 0.0f, 2.0f, 0.01f, 1.0f, 0.2f },
    { kParam_Porta_ID, kParam_Porta_Name, ParamKind::Float, 0.0f, 100.0f, 0.001f, 1.0f, 20.0f },
    { kParam_SawTone_ID, kParam_SawTone_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 70.0f },
    { kParam_RanDepth_ID, kParam_RanDepth_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 0.0f },
    { kParam_StrikeRate_ID, kParam_StrikeRate_Name, ParamKind::Float, 1.0f, 55.0f, 0.01f, 1.4f, 1.0f },
    { kParam_EQLowFreq_ID, kParam_EQLowFreq_Name, ParamKind::Float, 20.0f, 500.0f, 0.01f, 1.0f, 100.0f },
    { kParam_EQLowGain_ID, kParam_EQLowGain_Name, ParamKind::Float, -20.0f, 10.0f, 0.01f, 1.0f, -5.0f },
    { kParam_EQMidFreq_ID, kParam_EQMidFreq_Name, ParamKind::Float, 500.0f, 5000.0f, 0.01f, 1.0f, 1000.0f },
    { kParam_EQMidGain_ID, kParam_EQMidGain_Name, ParamKind::Float, -20.0f, 10.0f, 0.01f, 1.0f, 1.0f },
    { kParam_EQHighFreq_ID, kParam_EQHighFreq_Name, ParamKind::Float, 5000.0f, 15000.0f, 0.01f, 1.0f, 12000.0f },
    { kParam_EQHighGain_ID, kParam_EQHighGain_Name, ParamKind::Float, -20.0f, 10.0f, 0.01f, 1.0f, -10.0f },
    { kParam_Resonance_ID, kParam_Resonance_Name, ParamKind::Float, 1.0f, 100.0f, 0.01f, 1.0f, 70.0f },
    { kParam_Cutoff_ID, kParam_Cutoff_Name, ParamKind::Float, 200.0f, 7000.0f, 0.01f, 0.4f, 3000.0f },
    { kParam_FilterAttack_ID, kParam_FilterAttack_Name, ParamKind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.1f },
    { kParam_FilterDecay_ID, kParam_FilterDecay_Name, ParamKind::Float, 0.3f, 6.0f, 0.01f, 1.0f, 1.0f },
    { kParam_FilterSustain_ID, kParam_FilterSustain_Name, ParamKind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 1.0f },
    { kParam_FilterRelease_ID, kParam_FilterRelease_Name, ParamKind::Float, 0.0f, 2.0f, 0.01f, 1.0f, 0.2f },
    { kParam_GateThreshold_ID, kParam_GateThreshold_Name, ParamKind::Float, 0.2f, 0.8f, 0.01f, 1.0f, 0.6f },
    { kParam_GateDepth_ID, kParam_GateDepth_Name, ParamKind::Float, 30.0f, 100.0f, 0.01f, 1.0f, 100.0f },
    { kParam_GateLFO1_ID, kParam_GateLFO1_Name, ParamKind::Float, 0.5f, 6.0f, 0.01f, 1.0f, 3.0f },
    { kParam_GateLFO1Host_ID, kParam_GateLFO1Host_Name, ParamKind::Int, 1.0f, 4.0f, 1.0f, 1.0f, 2.0f },
    { kParam_GateLFO2_ID, kParam_GateLFO2_Name, ParamKind::Float, 0.5f, 2.0f, 0.01f, 1.0f, 0.5f },
    { kParam_GatePhase_ID, kParam_GatePhase_Name, ParamKind::Float, 0.0f, 90.0f, 0.01f, 1.0f, 0.0f },
    { kParam_DelayBPM_ID, kParam_DelayBPM_Name, ParamKind::Float, 60.0f, 160.0f, 0.01f, 1.0f, 110.0f },
    { kParam_DelayNote_ID, kParam_DelayNote_Name, ParamKind::Int, 1.0f, 4.0f, 1.0f, 1.0f, 2.0f },
    { kParam_DelayFeedback_ID, kParam_DelayFeedback_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 40.0f },
    { kParam_DelayLevel_ID, kParam_DelayLevel_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 50.0f },
    { kParam_InputBar_ID, kParam_InputBar_Name, ParamKind::Int, 0.0f, 4.0f, 1.0f, 1.0f, 0.0f },
    { kParam_InputMov_ID, kParam_InputMov_Name, ParamKind::Float, 0.0f, 100.0f, 0.001f, 0.4f, 0.0f },
    { kParam_GNonlinear_ID, kParam_GNonlinear_Name, ParamKind::Float, 0.2f, 2.0f, 0.01f, 1.0f, 1.0f },
    { kParam_GStiffness_ID, kParam_GStiffness_Name, ParamKind::Float, 0.2f, 1.5f, 0.01f, 1.0f, 1.0f },
    { kParam_Bar0Sustain_ID, kParam_Bar0Sustain_Name, ParamKind::Float, 1.0f, 15.0f, 0.01f, 1.0f, 5.0f },
    { kParam_Bar1Sustain_ID, kParam_Bar1Sustain_Name, ParamKind::Float, 1.0f, 15.0f, 0.01f, 1.0f, 5.0f },
    { kParam_Bar2Sustain_ID, kParam_Bar2Sustain_Name, ParamKind::Float, 1.0f, 15.0f, 0.01f, 1.0f, 5.0f },
    { kParam_Bar3Sustain_ID, kParam_Bar3Sustain_Name, ParamKind::Float, 1.0f, 15.0f, 0.01f, 1.0f, 5.0f },
    { kParam_Bar4Sustain_ID, kParam_Bar4Sustain_Name, ParamKind::Float, 1.0f, 15.0f, 0.01f, 1.0f, 5.0f },
    { kParam_Bar0Tone_ID, kParam_Bar0Tone_Name, ParamKind::Float, 10.0f, 90.0f, 0.01f, 1.0f, 60.0f },
    { kParam_Bar1Tone_ID, kParam_Bar1Tone_Name, ParamKind::Float, 10.0f, 90.0f, 0.01f, 1.0f, 60.0f },
    { kParam_Bar2Tone_ID, kParam_Bar2Tone_Name, ParamKind::Float, 10.0f, 90.0f, 0.01f, 1.0f, 60.0f },
    { kParam_Bar3Tone_ID, kParam_Bar3Tone_Name, ParamKind::Float, 10.0f, 90.0f, 0.01f, 1.0f, 60.0f },
    { kParam_Bar4Tone_ID, kParam_Bar4Tone_Name, ParamKind::Float, 10.0f, 90.0f, 0.01f, 1.0f, 60.0f },
    { kParam_Bar0Mass_ID, kParam_Bar0Mass_Name, ParamKind::Float, 1.0f, 12.0f, 0.01f, 1.0f, 9.0f },
    { kParam_Bar1Mass_ID, kParam_Bar1Mass_Name, ParamKind::Float, 1.0f, 5.0f, 0.01f, 1.0f, 2.0f },
    { kParam_Bar2Mass_ID, kParam_Bar2Mass_Name, ParamKind::Float, 1.0f, 5.0f, 0.01f, 1.0f, 2.0f },
    { kParam_Bar3Mass_ID, kParam_Bar3Mass_Name, ParamKind::Float, 1.0f, 4.0f, 0.01f, 1.0f, 1.0f },
    { kParam_Bar4Mass_ID, kParam_Bar4Mass_Name, ParamKind::Float, 1.0f, 4.0f, 0.01f, 1.0f, 1.0f },
    { kParam_Spr0Afreq_ID, kParam_Spr0Afreq_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 20.0f },
    { kParam_Spr1Afreq_ID, kParam_Spr1Afreq_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 20.0f },
    { kParam_Spr2Afreq_ID, kParam_Spr2Afreq_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 20.0f },
    { kParam_Spr3Afreq_ID, kParam_Spr3Afreq_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 20.0f },
    { kParam_Spr4Afreq_ID, kParam_Spr4Afreq_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 20.0f },
    { kParam_Spr5Afreq_ID, kParam_Spr5Afreq_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 20.0f },
    { kParam_Spr6Afreq_ID, kParam_Spr6Afreq_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 20.0f },
    { kParam_Spr7Afreq_ID, kParam_Spr7Afreq_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 20.0f },
    { kParam_Spr8Afreq_ID, kParam_Spr8Afreq_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 20.0f },
    { kParam_Spr9Afreq_ID, kParam_Spr9Afreq_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 20.0f },
    { kParam_Spr0Nonlin_ID, kParam_Spr0Nonlin_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 10.0f },
    { kParam_Spr1Nonlin_ID, kParam_Spr1Nonlin_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 20.0f },
    { kParam_Spr2Nonlin_ID, kParam_Spr2Nonlin_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 30.0f },
    { kParam_Spr3Nonlin_ID, kParam_Spr3Nonlin_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 40.0f },
    { kParam_Spr4Nonlin_ID, kParam_Spr4Nonlin_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 50.0f },
    { kParam_Spr5Nonlin_ID, kParam_Spr5Nonlin_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 40.0f },
    { kParam_Spr6Nonlin_ID, kParam_Spr6Nonlin_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 30.0f },
    { kParam_Spr7Nonlin_ID, kParam_Spr7Nonlin_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 20.0f },
    { kParam_Spr8Nonlin_ID, kParam_Spr8Nonlin_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 10.0f },
    { kParam_Spr9Nonlin_ID, kParam_Spr9Nonlin_Name, ParamKind::Float, 0.0f, 100.0f, 0.01f, 1.0f, 10.0f },
    { kParam_Spr0T60_ID, kParam_Spr0T60_Name, ParamKind::Float, 10.0f, 100.0f, 0.01f, 1.0f, 40.0f },
    { kParam_Spr1T60_ID, kParam_Spr1T60_Name, ParamKind::Float, 10.0f, 100.0f, 0.01f, 1.0f, 40.0f },
    { kParam_Spr2T60_ID, kParam_Spr2T60_Name, ParamKind::Float, 10.0f, 100.0f, 0.01f, 1.0f, 40.0f },
    { kParam_Spr3T60_ID, kParam_Spr3T60_Name, ParamKind::Float, 10.0f, 100.0f, 0.01f, 1.0f, 40.0f },
    { kParam_Spr4T60_ID, kParam_Spr4T60_Name, ParamKind::Float, 10.0f, 100.0f, 0.01f, 1.0f, 40.0f },
    { kParam_Spr5T60_ID, kParam_Spr5T60_Name, ParamKind::Float, 10.0f, 100.0f, 0.01f, 1.0f, 40.0f },
    { kParam_Spr6T60_ID, kParam_Spr6T60_Name, ParamKind::Float, 10.0f, 100.0f, 0.01f, 1.0f, 40.0f },
    { kParam_Spr7T60_ID, kParam_Spr7T60_Name, ParamKind::Float, 10.0f, 100.0f, 0.01f, 1.0f, 40.0f },
    { kParam_Spr8T60_ID, kParam_Spr8T60_Name, ParamKind::Float, 10.0f, 100.0f, 0.01f, 1.0f, 40.0f },
    { kParam_Spr9T60_ID, kParam_Spr9T60_Name, ParamKind::Float, 10.0f, 100.0f, 0.01f, 1.0f, 40.0f },
};

// ---- Properties in insertion order, with their defaults ----
enum class PropKind { Int, Double, Text };

// One property row. It holds the address of the property's Identifier, its kind, and a numeric
// default that defaultPropertyValue turns into the value the tree holds.
struct PropSpec
{
    // A pointer to the kProp_ object itself, not a copy, so defaultPropertyValue can pick out the
    // notes row by address.
    const juce::Identifier* id;
    PropKind kind;
    double def; // numeric default (unused for text)
};

// The properties in insertion order, as one list from which the catalogue and the index
// enum are both made: X(Name, kind, default) stands for kProp_Name_ID and prName.
#define QUORVANE_PROPERTIES(X) \
    X(CurrentPreset, Int, 0.0) \
    X(PresetNotes, Text, 0.0) \
    X(MPEModeOn, Int, 0.0) \
    X(EType, Int, 4.0) \
    X(GDType, Int, 1.0) \
    X(EQOn, Int, 1.0) \
    X(VCFOn, Int, 0.0) \
    X(WahOn, Int, 0.0) \
    X(PolyOn, Int, 0.0) \
    X(FiltModWheelOn, Int, 0.0) \
    X(CutoffEnvOn, Int, 0.0) \
    X(GDOn, Int, 0.0) \
    X(HostSyncOn, Int, 0.0) \
    X(LFO2On, Int, 0.0) \
    X(AddLFOs, Int, 0.0) \
    X(StrikeHostSync, Int, 0.0) \
    X(Bar0Stiffness, Double, 20.0) \
    X(Bar1Stiffness, Double, 10.0) \
    X(Bar2Stiffness, Double, 15.0) \
    X(Bar3Stiffness, Double, 10.0) \
    X(Bar4Stiffness, Double, 15.0) \
    X(Spring0Pos1, Double, 0.7) \
    X(Spring0Pos2, Double, 0.71) \
    X(Spring1Pos1, Double, 0.4) \
    X(Spring1Pos2, Double, 0.41) \
    X(Spring2Pos1, Double, 0.82) \
    X(Spring2Pos2, Double, 0.83) \
    X(Spring3Pos1, Double, 0.42) \
    X(Spring3Pos2, Double, 0.43) \
    X(Spring4Pos1, Double, 0.84) \
    X(Spring4Pos2, Double, 0.83) \
    X(Spring5Pos1, Double, 0.44) \
    X(Spring5Pos2, Double, 0.45) \
    X(Spring6Pos1, Double, 0.86) \
    X(Spring6Pos2, Double, 0.87) \
    X(Spring7Pos1, Double, 0.46) \
    X(Spring7Pos2, Double, 0.47) \
    X(Spring8Pos1, Double, 0.88) \
    X(Spring8Pos2, Double, 0.89) \
    X(Spring9Pos1, Double, 0.46) \
    X(Spring9Pos2, Double, 0.48) \
    X(Spring0On, Int, 1.0) \
    X(Spring1On, Int, 1.0) \
    X(Spring2On, Int, 1.0) \
    X(Spring3On, Int, 1.0) \
    X(Spring4On, Int, 1.0) \
    X(Spring5On, Int, 1.0) \
    X(Spring6On, Int, 1.0) \
    X(Spring7On, Int, 1.0) \
    X(Spring8On, Int, 1.0) \
    X(Spring9On, Int, 1.0) \
    X(TuningScale, Text, 0.0) \
    X(TuningMap, Text, 0.0)

// Each X in QUORVANE_PROPERTIES expands to one brace row, so X(EType, Int, 4.0) becomes {
// &kProp_EType_ID, PropKind::Int, 4.0 }. A list name without a matching kProp_<name>_ID does not
// compile. An Identifier declared above but left out of the list gets no row and no default.
inline const PropSpec kPropCatalogue[] = {
#define QUORVANE_PROPERTY_SPEC(name, kind, def) { &kProp_##name##_ID, PropKind::kind, def },
    QUORVANE_PROPERTIES (QUORVANE_PROPERTY_SPEC)
#undef QUORVANE_PROPERTY_SPEC
};
// Counted from the array itself: 53 rows. These are 16 from CurrentPreset to StrikeHostSync, 5
// stiffnesses, 20 positions, 10 On flags and 2 tuning texts. The static_assert after PropIndex
// ties this count to the enum.
inline constexpr int kNumProps = (int) (sizeof (kPropCatalogue) / sizeof (kPropCatalogue[0]));

// The first three properties are set by the constructor, the rest by loadDefaultProperties.
inline constexpr int kFirstDefaultProperty = 3;

// The text a fresh state's PresetNotes property holds, returned by defaultPropertyValue for that
// row only.
inline const juce::String kDefaultPresetNotes { "Preset notes" };
// Longest preset notes, in characters: the notes field takes no more when typing, and
// longer notes in a state or preset from outside are cut to this.
inline constexpr int kMaxPresetNotesLength = 65536;

// A property's default as the tree holds it: a number, the preset notes' text, or
// empty text (the tuning files: none loaded).
inline juce::var defaultPropertyValue (const PropSpec& prop)
{
    // Picks the var type from the row's kind, so the tree holds an int, a double or a String.
    switch (prop.kind)
    {
        // Int defaults are truncated from the double, so EType's 4.0 becomes the int 4 (a 4.7
        // would also give 4).
        case PropKind::Int:    return (int) prop.def;
        case PropKind::Double: return prop.def;
        // Text rows break out to the shared return below. The switch names every PropKind, so only
        // Text rows, or a value outside the enum, reach that return.
        case PropKind::Text:   break;
    }
    // Compares addresses, not names. Only the PresetNotes row gets "Preset notes"; TuningScale,
    // TuningMap and any Text row added later get empty text.
    return prop.id == &kProp_PresetNotes_ID ? kDefaultPresetNotes : juce::String();
}

// ---- The audio thread's cached parameter pointers, in their declared order ----
// The pointers in their declared order, as one list from which the enum and the ID
// table are both made (X(Name) stands for ppName and kParam_Name_ID).
#define QUORVANE_PARAM_POINTERS(X) \
    X(Bar0Gain) \
    X(Bar1Gain) \
    X(Bar2Gain) \
    X(Bar3Gain) \
    X(Bar4Gain) \
    X(DriverGain) \
    X(Drive) \
    X(StringOutpos) \
    X(StringSustain) \
    X(StringTone) \
    X(StringInharm) \
    X(StringChorus) \
    X(StringPluckpos) \
    X(SawTone) \
    X(Attack) \
    X(Decay) \
    X(Release) \
    X(Porta) \
    X(RanDepth) \
    X(StrikeRate) \
    X(EQLowFreq) \
    X(EQLowGain) \
    X(EQMidFreq) \
    X(EQMidGain) \
    X(EQHighFreq) \
    X(EQHighGain) \
    X(Cutoff) \
    X(Resonance) \
    X(FilterAttack) \
    X(FilterDecay) \
    X(FilterSustain) \
    X(FilterRelease) \
    X(GateThreshold) \
    X(GateDepth) \
    X(GateLFO1) \
    X(GateLFO1Host) \
    X(GateLFO2) \
    X(GatePhase) \
    X(DelayBPM) \
    X(DelayNote) \
    X(DelayFeedback) \
    X(DelayLevel) \
    X(InputBar) \
    X(InputMov) \
    X(GNonlinear) \
    X(GStiffness) \
    X(Bar0Sustain) \
    X(Bar1Sustain) \
    X(Bar2Sustain) \
    X(Bar3Sustain) \
    X(Bar4Sustain) \
    X(Bar0Tone) \
    X(Bar1Tone) \
    X(Bar2Tone) \
    X(Bar3Tone) \
    X(Bar4Tone) \
    X(Bar0Mass) \
    X(Bar1Mass) \
    X(Bar2Mass) \
    X(Bar3Mass) \
    X(Bar4Mass) \
    X(Spr0Afreq) \
    X(Spr1Afreq) \
    X(Spr2Afreq) \
    X(Spr3Afreq) \
    X(Spr4Afreq) \
    X(Spr5Afreq) \
    X(Spr6Afreq) \
    X(Spr7Afreq) \
    X(Spr8Afreq) \
    X(Spr9Afreq) \
    X(Spr0Nonlin) \
    X(Spr1Nonlin) \
    X(Spr2Nonlin) \
    X(Spr3Nonlin) \
    X(Spr4Nonlin) \
    X(Spr5Nonlin) \
    X(Spr6Nonlin) \
    X(Spr7Nonlin) \
    X(Spr8Nonlin) \
    X(Spr9Nonlin) \
    X(Spr0T60) \
    X(Spr1T60) \
    X(Spr2T60) \
    X(Spr3T60) \
    X(Spr4T60) \
    X(Spr5T60) \
    X(Spr6T60) \
    X(Spr7T60) \
    X(Spr8T60) \
    X(Spr9T60)

// ppName values count up from 0 in list order: ppBar0Gain is 0, ppDriverGain 5 and ppCutoff 26.
// kNumParamPointers ends at 91, the list's length.
enum ParamPointer : int
{
// Token pasting prefixes pp to the list name, so X(GNonlinear) gives ppGNonlinear.
#define QUORVANE_PARAM_POINTER_ENUM(name) pp##name,
    QUORVANE_PARAM_POINTERS (QUORVANE_PARAM_POINTER_ENUM)
#undef QUORVANE_PARAM_POINTER_ENUM
    kNumParamPointers
};

// Built from the same list and sized by kNumParamPointers, so kParamPointerIDs[ppCutoff] is
// kParam_Cutoff_ID, "cutoff". A list name without a kParam_<name>_ID constant does not compile.
inline constexpr const char* kParamPointerIDs[kNumParamPointers] = {
#define QUORVANE_PARAM_POINTER_ID(name) kParam_##name##_ID,
    QUORVANE_PARAM_POINTERS (QUORVANE_PARAM_POINTER_ID)
#undef QUORVANE_PARAM_POINTER_ID
};

// ---- Properties by index, in insertion order (made from the same list as kPropCatalogue) ----
enum PropIndex : int
{
// prName in list order: prCurrentPreset 0, prPresetNotes 1, prMPEModeOn 2, and prEType 3, which
// equals kFirstDefaultProperty. Reordering QUORVANE_PROPERTIES therefore changes which properties
// the constructor sets.
#define QUORVANE_PROPERTY_INDEX(name, kind, def) pr##name,
    QUORVANE_PROPERTIES (QUORVANE_PROPERTY_INDEX)
#undef QUORVANE_PROPERTY_INDEX
    kNumPropIndices
};
// Both sides come from QUORVANE_PROPERTIES, which keeps kPropCatalogue[prX] the row of property X;
// for example, kPropCatalogue[prEType].id is &kProp_EType_ID.
static_assert (kNumPropIndices == kNumProps, "one index per property");

// ---- Tables that must agree, checked by the compiler ----
namespace detail
{
// Compile-time string equality. It advances both pointers while a has characters and they agree,
// then compares the two stopping characters, which are equal only when both strings end together.
// "bar1gain" against "bar1gain2" stops at a's end facing '2' and returns false.
constexpr bool sameText (const char* a, const char* b)
{
    // No end check on b is needed: if b ends first, its '\0' differs from a's current character
    // and stops the loop.
    while (*a != '\0' && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// Every cached pointer names a catalogue parameter, and no two name the same one.
constexpr bool pointersCoverTheCatalogue()
{
    // For each cached ID, counts its matches in the catalogue and in the pointer table itself.
    // This is 91 by 182 comparisons, all done by the compiler.
    for (int i = 0; i < kNumParamPointers; ++i)
    {
        // inPointers counts the ID itself at j == i, so a count of 1 means no other pointer
        // repeats it.
        int inCatalogue = 0, inPointers = 0;
        for (int j = 0; j < kNumParams; ++j)
            inCatalogue += sameText (kParamPointerIDs[i], kParamCatalogue[j].id) ? 1 : 0;
        for (int j = 0; j < kNumParamPointers; ++j)
            inPointers += sameText (kParamPointerIDs[i], kParamPointerIDs[j]) ? 1 : 0;
        // Exactly one catalogue match rules out both a parameter missing from the catalogue and a
        // catalogue holding that id twice.
        if (inCatalogue != 1 || inPointers != 1)
            return false;
    }
    // Only ids are compared; order, display names, kinds and ranges are not checked.
    return true;
}
} // namespace detail
// With 91 on each side, and each of 91 distinct pointer IDs matching its own row, every catalogue
// row is matched by exactly one pointer.
static_assert (kNumParamPointers == kNumParams, "one cached pointer per parameter");
// A row dropped or doubled in either table stops the build here rather than at run time.
static_assert (detail::pointersCoverTheCatalogue(), "the cached pointers name every catalogue parameter once");
} // namespace quorvane
