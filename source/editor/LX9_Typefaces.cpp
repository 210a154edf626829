/*
 * Builds one shared set of embedded faces and the system's font names on first use, deleted with
 * the framework's other shutdown objects. resolve serves only the sans and mono names and returns
 * null for any other. A name the system lists gets the system's face; otherwise the embedded face
 * is used, with bold or regular chosen for the sans.
 */
#include "LX9_Typefaces.h"

#include <juce_events/juce_events.h>

#include "QuorvaneFonts.h"

namespace
{
// Loaded once per process, released with the framework's other shutdown objects.
class EmbeddedFaces : public juce::DeletedAtShutdown
{
public:
    // The system font list is read once here, so systemHas answers from this snapshot and never
    // sees a face installed later.
    EmbeddedFaces()
        : sans (juce::Typeface::createSystemTypefaceFor (QuorvaneFonts::CabinRegular_otf, QuorvaneFonts::CabinRegular_otfSize)),
          sansBold (juce::Typeface::createSystemTypefaceFor (QuorvaneFonts::CabinBold_otf, QuorvaneFonts::CabinBold_otfSize)),
          mono (juce::Typeface::createSystemTypefaceFor (QuorvaneFonts::DejaVuSansMono_ttf, QuorvaneFonts::DejaVuSansMono_ttfSize)),
                    systemNames (juce::Font::findAllTypefaceNames())
    {
    }

    // Clearing the instance pointer lets a later getInstance build a new set instead of handing
    // out a deleted one.
    ~EmbeddedFaces() override { clearSingletonInstance(); }

    juce::Typeface::Ptr sans, sansBold, mono;
    juce::StringArray systemNames;

    JUCE_DECLARE_SINGLETON (EmbeddedFaces, false)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedFaces)
} // namespace

namespace LX9_Typefaces
{
juce::Typeface::Ptr embeddedSans (bool bold)
{
    auto* faces = EmbeddedFaces::getInstance();
    return bold ? faces->sansBold : faces->sans;
}

juce::Typeface::Ptr embeddedMono (bool)
{
    // One weight: values are never drawn bold.
    return EmbeddedFaces::getInstance()->mono;
}

bool systemHas (const juce::String& typefaceName)
{
    return EmbeddedFaces::getInstance()->systemNames.contains (typefaceName);
}

juce::Typeface::Ptr resolve (const juce::Font& font)
{
    const auto name = font.getTypefaceName();
    const bool isSans = name == sansName;
    if (! isSans && name != monoName)
        return nullptr;
    // For example, a bold "Gill Sans" on a system without that face falls through to the embedded
    // bold sans.
    if (systemHas (name))
        return juce::Typeface::createSystemTypefaceFor (font);
    return isSans ? embeddedSans (font.isBold()) : embeddedMono (font.isBold());
}
} // namespace LX9_Typefaces
