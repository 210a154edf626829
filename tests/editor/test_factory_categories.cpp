// The factory library against the save dialog: every factory preset sits in a category
// the dialog offers, so that a user can save a sound beside the factory ones of its
// kind, and every category the dialog offers holds at least four factory sounds.
#include "PresetFolders.h"
#include "PresetLibrary.h"
#include "PresetsDialog.h"

#include <gtest/gtest.h>

#include <map>

TEST (FactoryCategories, EveryFactoryPresetIsInACategoryTheSaveDialogOffers)
{
    PresetsDialog dialog;
    juce::StringArray offered;
    for (int i = 0; i < dialog.categoryBox.getNumItems(); ++i)
        offered.add (dialog.categoryBox.getItemText (i));
    ASSERT_EQ (offered, juce::StringArray ("Bars", "Bass", "Leads", "Pads", "Strikes", "Strings", "Soundscapes"));

    const auto files = quorvane::PresetFolders::listPresets (juce::File (QUORVANE_FACTORY_PRESETS));
    ASSERT_FALSE (files.isEmpty());

    std::map<juce::String, int> perCategory;
    for (const auto& category : offered)
        perCategory[category] = 0;
    for (const auto& file : files)
    {
        const auto category = quorvane::PresetLibrary::getPresetCategory (file.getFileName());
        SCOPED_TRACE (file.getFileName().toStdString());
        // Exactly as the dialog spells it: a saved preset's file name carries the dialog's
        // text, and the menu starts a new submenu at every change of spelling.
        EXPECT_TRUE (offered.contains (category)) << "category \"" << category << "\" is not offered";
        if (offered.contains (category))
            ++perCategory[category];
    }
    for (const auto& [category, count] : perCategory)
        EXPECT_GE (count, 4) << category << " holds " << count << " factory presets";
}
