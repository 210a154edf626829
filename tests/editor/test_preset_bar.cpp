// The preset bar, its dialog and the notes field: drawn without a display and driven
// with the framework's mouse and key events, on a scratch preset folder.
#include "EditorTestHelpers.h"

#include "PluginEditorPresets.h"
#include "PresetNotes.h"
#include "PresetsDialog.h"

namespace
{
using quorvane::PresetLibrary;

// Runs messages that were posted to the system queue until none are left, so work the bar hands to
// the message thread has finished before the next check. The cap of 1000 ends the loop even if
// handling one message keeps posting another.
void deliverPostedMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// The colour expected where the bar draws its mark for an edited preset (x = 272, y = 16 in the
// tests below).
const juce::Colour kOrange { 0xffffa500 };

// A bar with its dialog and notes field, on a folder holding three presets.
struct PresetBarFixture : edtest::ProcessorFixture
{
    PresetBarFixture()
    {
        // A random 64-bit number in the folder name, plus getNonexistentChildFile, gives each
        // fixture a folder of its own under the temporary directory, so runs never read each
        // other's presets.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quorvane-bar-" + juce::String (juce::Random::getSystemRandom().nextInt64()), {}, false);
        const auto folder = root.getChildFile ("Presets");
        folder.createDirectory();
        // File names are "Category.Name.vmpreset", and the menu shows categories "Bass" and
        // "Pads". "Deep 2" gets id 5 and "Deep 10" gets id 6, so the bar sorts numbers by value;
        // plain text order would put "Deep 10" first.
        const char* names[] = { "Bass.Deep 2.vmpreset", "Bass.Deep 10.vmpreset", "Pads.Glass.vmpreset" };
        for (const auto* name : names)
        {
            // Each file's notes name the file, so a test can tell which preset was loaded by
            // reading the notes field.
            processor.setProperty (quorvane::kProp_PresetNotes_ID, juce::String ("about ") + name);
            processor.copyCurrentState().createXml()->writeTo (folder.getChildFile (name));
        }
        // Resets the notes after the last file is written, so the processor starts with the
        // default notes rather than those of "Pads.Glass".
        processor.setProperty (quorvane::kProp_PresetNotes_ID, quorvane::kDefaultPresetNotes);
        // The presets are looked up under this folder, in its "Presets" child.
        processor.dataFolder = root.getFullPathName();

        // The bar holds the dialog and the notes field. They are declared before `bar`, so `bar`
        // is destroyed first and never outlives them.
        bar = std::make_unique<PluginEditorPresets> (processor, state, dialog, notes);
        // The sizes match the editor's layout, and every pixel and mouse position in these tests
        // depends on them.
        bar->setSize (315, 32);
        dialog.setSize (950, 700);
        notes.setSize (305, 32);
    }

    ~PresetBarFixture() override
    {
        // Releases the bar before its preset folder is deleted.
        bar.reset();
        root.deleteRecursively();
    }

    juce::File root;
    PresetsDialog dialog;
    PresetNotes notes;
    std::unique_ptr<PluginEditorPresets> bar;
};

TEST_F (PresetBarFixture, PaintsItsBackgroundArrowsAndNoMark)
{
    const auto image = edtest::paintOnly (*bar);
    EXPECT_TRUE (edtest::pixelIs (image, 0, 0, vm_backcolour));
    // Inside the bar but outside the drop-down's text, the bar's own section colour shows.
    EXPECT_TRUE (edtest::pixelIs (image, 40, 4, vm_sectioncolour));
    EXPECT_TRUE (edtest::pixelIs (image, 19, 16, vm_textcolour));   // left triangle
    EXPECT_TRUE (edtest::pixelIs (image, 298, 16, vm_textcolour));  // right triangle
    // x = 272 is where the modified mark is drawn; with no edit it stays section colour.
    EXPECT_TRUE (edtest::pixelIs (image, 272, 16, vm_sectioncolour)) << "no mark while nothing is edited";
}

TEST_F (PresetBarFixture, TheDropDownDrawsOnlyItsCentredText)
{
    // The box fills the span between the arrows, from x = 31 to x = 286.
    EXPECT_EQ (bar->presetBox.getBounds(), juce::Rectangle<int> (31, 1, 255, 30));
    EXPECT_EQ (bar->presetBox.getJustificationType(), juce::Justification (juce::Justification::centred));
    const auto image = edtest::snapshot (*bar);
    EXPECT_TRUE (edtest::pixelIs (image, 40, 4, vm_sectioncolour)) << "no box of its own";
    EXPECT_TRUE (edtest::pixelIs (image, 280, 26, vm_sectioncolour)) << "no arrow button of its own";
    // With no preset picked, the box shows the default instrument's name.
    EXPECT_TRUE (edtest::areaHasDetail (image, { 100, 5, 120, 22 })) << "the text \"Default Instrument\"";
    EXPECT_FALSE (edtest::areaHasDetail (image, { 33, 5, 40, 22 })) << "centred, clear of the left end";
}

TEST (PresetsLookAndFeel, MenuEntriesAndFonts)
{
    PresetsLF lookAndFeel;
    int width = 0, height = 0;
    // The ideal item size is 255 wide, the drop-down's width. The height is 25 even though the
    // standard height asked for is 20.
    lookAndFeel.getIdealPopupMenuItemSize ("Deep 10", false, 20, width, height);
    EXPECT_EQ (width, 255);
    EXPECT_EQ (height, 25);
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 16.0f);
    juce::ComboBox box;
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 18.0f);
}

TEST_F (PresetBarFixture, TheModifiedMarkIsAnOrangeDot)
{
    // Selecting without notification and then calling presetSelected runs the selection handler at
    // once, with no message to wait for. Id 6 is "Deep 10".
    bar->presetBox.setSelectedId (6, juce::dontSendNotification);
    bar->presetSelected();
    EXPECT_FALSE (bar->isModified());
    setParameter (quorvane::kParam_Drive_ID, 30.0f);
    // A parameter change reaches the state tree only when the tree is copied. Until then the bar
    // has nothing to hear, which is why isModified is checked only after this call.
    state.copyState(); // the framework writes the value into the tree, which the bar hears
    EXPECT_TRUE (bar->isModified());
    EXPECT_TRUE (edtest::pixelIs (edtest::paintOnly (*bar), 272, 16, kOrange));
}

TEST_F (PresetBarFixture, AHeldArrowIsDrawnDarkerUntilReleased)
{
    bar->presetBox.setSelectedId (5, juce::dontSendNotification);
    bar->presetSelected();

    // x = 15 is on the left arrow. From "Deep 2" (id 5) a step back lands on the default
    // instrument (id 4), and arrowPressed is 1 while the left arrow is held.
    edtest::mouseDown (*bar, 15.0f, 16.0f);
    EXPECT_EQ (bar->arrowPressed, 1);
    EXPECT_EQ (bar->presetBox.getSelectedId(), 4) << "the first preset steps back to the default instrument";
    auto image = edtest::paintOnly (*bar);
    EXPECT_TRUE (edtest::pixelIs (image, 19, 16, lx9::darkened (vm_textcolour)));
    EXPECT_TRUE (edtest::pixelIs (image, 298, 16, vm_textcolour));

    edtest::mouseUp (*bar, 15.0f, 16.0f, 15.0f, 16.0f);
    EXPECT_EQ (bar->arrowPressed, 0);
    image = edtest::paintOnly (*bar);
    EXPECT_TRUE (edtest::pixelIs (image, 19, 16, vm_textcolour));
}

TEST_F (PresetBarFixture, TheRightArrowStopsAtTheLastPreset)
{
    bar->presetBox.setSelectedId (7, juce::dontSendNotification);
    bar->presetSelected();
    // x = 300 is on the right arrow. At the last preset (id 7) it neither steps nor counts as
    // pressed.
    edtest::mouseDown (*bar, 300.0f, 16.0f);
    EXPECT_EQ (bar->arrowPressed, 0);
    EXPECT_EQ (bar->presetBox.getSelectedId(), 7);
    edtest::mouseUp (*bar, 300.0f, 16.0f, 300.0f, 16.0f);
}

TEST_F (PresetBarFixture, TheArrowsLoadTheNeighbouringPresetUnlessAChangeIsFading)
{
    // From the default instrument, the right arrow loads preset 1 ("Bass.Deep 2"). The load is
    // posted, hence the delivery that follows.
    edtest::click (*bar, 300.0f, 16.0f);
    deliverPostedMessages();
    EXPECT_EQ (intProperty (quorvane::kProp_CurrentPreset_ID), 1);
    EXPECT_EQ (notes.notesField.getText(), "about Bass.Deep 2.vmpreset");

    // An outputFade below 1 marks a change still fading out. The arrow is then ignored: the
    // current preset stays 1 and the box stays at id 5.
    processor.outputFade = 0.5f;
    edtest::click (*bar, 300.0f, 16.0f);
    deliverPostedMessages();
    EXPECT_EQ (intProperty (quorvane::kProp_CurrentPreset_ID), 1);
    EXPECT_EQ (bar->presetBox.getSelectedId(), 5);
    processor.outputFade = 1.0f;
}

// A host may restore its state on a thread of its own; the bar hears the tree change
// there and marks the preset on the message thread.
TEST_F (PresetBarFixture, AChangeOnAHostThreadMarksThePresetOnTheMessageThread)
{
    bar->presetBox.setSelectedId (5, juce::dontSendNotification);
    bar->presetSelected();
    // Setting the property on a thread other than the message thread marks nothing at once. The
    // mark waits for the posted message.
    std::thread host ([this] { processor.setProperty (quorvane::kProp_VCFOn_ID, 1); });
    host.join();
    EXPECT_FALSE (bar->isModified());
    deliverPostedMessages();
    EXPECT_TRUE (bar->isModified());
}

// A host restoring a project while the window is open swaps the whole tree: the bar
// then shows the restored preset and its notes, without the mark of the old one.
TEST_F (PresetBarFixture, AHostRestoreShowsTheRestoredPresetAndItsNotes)
{
    // Captures a project whose current preset is 2 and whose notes are its own, to be restored
    // further down.
    processor.setProperty (quorvane::kProp_CurrentPreset_ID, 2);
    processor.setProperty (quorvane::kProp_PresetNotes_ID, juce::String ("notes of the project"));
    juce::MemoryBlock project;
    processor.getStateInformation (project);

    bar->presetBox.setSelectedId (5, juce::dontSendNotification);
    bar->presetSelected();
    // Typing in the notes field counts as an edit, so the preset is marked before the restore.
    notes.notesField.setText ("typed", true);
    deliverPostedMessages();
    ASSERT_TRUE (bar->isModified());

    std::thread host ([&] { processor.setStateInformation (project.getData(), (int) project.getSize()); });
    host.join();
    deliverPostedMessages();
    // Preset 2 is shown as id 6, since the presets start at id 5.
    EXPECT_EQ (bar->presetBox.getSelectedId(), 6);
    EXPECT_EQ (notes.notesField.getText(), "notes of the project");
    EXPECT_FALSE (bar->isModified());

    // And on the message thread, back to no preset at all.
    processor.setProperty (quorvane::kProp_CurrentPreset_ID, 0);
    // On the message thread the restore takes effect at once, with no messages to deliver.
    processor.getStateInformation (project);
    processor.setStateInformation (project.getData(), (int) project.getSize());
    // Preset number 0 selects the default instrument, with the default notes.
    EXPECT_EQ (bar->presetBox.getSelectedId(), PresetLibrary::defaultInstrumentId);
    EXPECT_EQ (notes.notesField.getText(), PresetLibrary::defaultNotes);
}

TEST_F (PresetBarFixture, TheMenuHoldsTheFixedEntriesAndCategorySubmenus)
{
    auto* menu = bar->presetBox.getRootMenu();
    juce::StringArray top;
    // Walks only the top level. Each category submenu shows up as one entry carrying its name, and
    // a separator is written as "-".
    for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
        top.add (it.getItem().isSeparator ? "-" : it.getItem().text);
    EXPECT_EQ (top.joinIntoString ("|"), "Save|Save As...|Delete...|-|Default Instrument|Bass|Pads");
    // Entries show the preset's name without its category prefix.
    EXPECT_EQ (bar->presetBox.getItemText (bar->presetBox.indexOfItemId (6)), "Deep 10");
    EXPECT_EQ (bar->presetBox.getSelectedId(), 4);
}

TEST_F (PresetBarFixture, PickingAPresetShowsItsNotes)
{
    bar->presetBox.setSelectedId (7, juce::dontSendNotification);
    bar->presetSelected();
    EXPECT_EQ (notes.notesField.getText(), "about Pads.Glass.vmpreset");
    // Id 7 is preset 3, "Pads.Glass": the preset number is the id less 4.
    EXPECT_EQ (intProperty (quorvane::kProp_CurrentPreset_ID), 3);

    notes.notesField.setText ("typed", true);
    deliverPostedMessages();
    EXPECT_TRUE (bar->isModified());
}

// Return in the name field clicks "Ok" (its toggle state turned on with notification).
void pressReturn (PresetsDialog& dialog)
{
    // The key goes straight to the field's handler. Its effect on "Ok" is posted, so the messages
    // are delivered before the caller checks the dialog.
    dialog.nameField.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    deliverPostedMessages();
}

TEST_F (PresetBarFixture, SaveAsOpensTheDialogWhichKeepsItsCategory)
{
    // Before its first opening the dialog's category box shows "Bars", a name no preset file here
    // uses.
    EXPECT_EQ (dialog.categoryBox.getText(), "Bars");
    // Id 2 is "Save As...". Picking it opens the dialog and puts the box back on the previous
    // selection (id 4).
    bar->presetBox.setSelectedId (2, juce::dontSendNotification);
    bar->presetSelected();
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.dialogMode, PresetsDialog::saveMode);
    EXPECT_EQ (dialog.title, "Save Preset As");
    EXPECT_TRUE (dialog.nameField.isVisible());
    EXPECT_TRUE (dialog.categoryBox.isVisible());
    EXPECT_EQ (bar->presetBox.getSelectedId(), 4) << "Save As... is not left selected";

    // Category id 4 is "Pads", as the saved file name "Pads.Warm.vmpreset" shows.
    dialog.categoryBox.setSelectedId (4, juce::dontSendNotification);
    dialog.nameField.setText ("Warm", false);
    pressReturn (dialog);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (root.getChildFile ("Presets/Pads.Warm.vmpreset").existsAsFile());
    EXPECT_EQ (bar->presetBox.getText(), "Warm");
    // The new preset becomes number 4, after the three files that were already there.
    EXPECT_EQ (intProperty (quorvane::kProp_CurrentPreset_ID), 4);

    // The next opening: the category stays, the name field is empty, Return works again.
    bar->presetBox.setSelectedId (2, juce::dontSendNotification);
    bar->presetSelected();
    EXPECT_EQ (dialog.categoryBox.getText(), "Pads");
    EXPECT_TRUE (dialog.nameField.isEmpty());
    // "Ok" is off again on reopening, so Return can switch it on, with notification, a second
    // time.
    EXPECT_FALSE (dialog.okButton.getToggleState());
    pressReturn (dialog);
    EXPECT_FALSE (dialog.isVisible()) << "Return in an empty field closes the dialog";
    EXPECT_EQ (root.getChildFile ("Presets").findChildFiles (juce::File::findFiles, false).size(), 4)
        << "and saves nothing";
}

TEST_F (PresetBarFixture, CancelClosesTheDialogAndDoesNothingElse)
{
    bar->presetBox.setSelectedId (2, juce::dontSendNotification);
    bar->presetSelected();
    dialog.nameField.setText ("Never", false);
    // Switching the toggle on with notification stands for a click on "Cancel", as it does for
    // "Ok" below.
    dialog.cancelButton.setToggleState (true, juce::sendNotification); // a click
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (root.getChildFile ("Presets").findChildFiles (juce::File::findFiles, false).size(), 3);
}

TEST_F (PresetBarFixture, DeleteAsksWithThePresetsNameAndDeletes)
{
    // First selects "Deep 2", so the delete dialog that id 3 ("Delete...") opens names that
    // preset.
    bar->presetBox.setSelectedId (5, juce::dontSendNotification);
    bar->presetSelected();
    bar->presetBox.setSelectedId (3, juce::dontSendNotification);
    bar->presetSelected();

    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.dialogMode, PresetsDialog::deleteMode);
    EXPECT_EQ (dialog.title, "Delete: Deep 2 ?");
    EXPECT_FALSE (dialog.nameField.isVisible());
    EXPECT_FALSE (dialog.categoryBox.isVisible());

    dialog.okButton.setToggleState (true, juce::sendNotification); // "Ok" clicked
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (root.getChildFile ("Presets/Bass.Deep 2.vmpreset").exists());
    // After the delete the bar falls back to the default instrument, whose notes read "Preset
    // notes".
    EXPECT_EQ (bar->presetBox.getSelectedId(), 4);
    EXPECT_EQ (notes.notesField.getText(), "Preset notes");
}

TEST_F (PresetBarFixture, DialogDimsTheEditorAndDrawsItsPanel)
{
    dialog.openForDelete ("Deep 2");
    const auto image = edtest::renderOver (dialog);
    // The expected dim is a translucent dark grey laid over black, which is what renderOver's
    // background shows through the dialog's veil.
    const auto dim = juce::Colours::black.overlaidWith (juce::Colour (0xb21a1a1a));
    EXPECT_TRUE (edtest::pixelIs (image, 10, 10, dim));
    // A point inside the dialog's opaque panel.
    EXPECT_TRUE (edtest::pixelIs (image, 300, 240, juce::Colour (0xff171717)));
    EXPECT_TRUE (edtest::pixelIs (image, 200, 350, dim)) << "left of the panel";
    EXPECT_TRUE (edtest::areaHasDetail (image, { 380, 255, 190, 20 })) << "the title";
    EXPECT_TRUE (edtest::colourIs (edtest::brightestPixel (image, { 380, 255, 190, 20 }), vm_textcolour, 8));
}

TEST_F (PresetBarFixture, NotesFieldDrawsItsRoundedBox)
{
    const auto image = edtest::snapshot (notes);
    EXPECT_TRUE (edtest::pixelIs (image, 0, 0, vm_backcolour));
    EXPECT_TRUE (edtest::pixelIs (image, 150, 1, juce::Colour (0xff0f1417)));
    EXPECT_EQ (notes.notesField.getBounds(), juce::Rectangle<int> (3, 3, 299, 26));
    EXPECT_EQ (notes.notesField.getText(), "Preset notes");
}
} // namespace

//==============================================================================
namespace
{
// Horizontal middle of the text drawn in the drop-down: halfway between its leftmost
// and rightmost inked columns between the arrows.
double textMiddle (const juce::Image& image)
{
    // Scans the box's columns from 31 to 285, over rows 5 to 26. A pixel counts as ink when its
    // green is more than 40 above the section colour's green. The first inked pixel in a column is
    // enough, hence the break.
    int left = -1, right = -1;
    for (int x = 31; x < 286; ++x)
        for (int y = 5; y < 27; ++y)
            if ((int) image.getPixelAt (x, y).getGreen() - (int) vm_sectioncolour.getGreen() > 40)
            {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    // Gives -1 when nothing is inked. Otherwise the +1 counts the right column's full width: inked
    // columns 100 to 199 give 150.
    return left < 0 ? -1.0 : (left + right + 1) / 2.0;
}
} // namespace

// The name sits in the middle between the two arrows (x = 21 and x = 296), whatever
// its length.
TEST_F (PresetBarFixture, TheNameIsCentredBetweenTheArrows)
{
    // The midpoint between the arrows, (21 + 296) / 2 = 158.5.
    const double middle = (21.0 + 296.0) / 2.0;
    struct Case
    {
        int id;
        const char* text;
    };
    const Case cases[] = { { 4, "Default Instrument" }, { 5, "Deep 2" }, { 6, "Deep 10" }, { 7, "Glass" } };
    for (const auto& c : cases)
    {
        bar->presetBox.setSelectedId (c.id, juce::dontSendNotification);
        ASSERT_EQ (bar->presetBox.getText(), c.text);
        const double centre = textMiddle (edtest::snapshot (*bar));
        // Allows 1.5 pixels either way for rounding of the text's placement.
        EXPECT_NEAR (centre, middle, 1.5) << c.text;
    }
}

//==============================================================================
// "Save As..." picked from the drop-down's own menu on screen, with the framework's
// key events: once the menu has closed the name field holds the keyboard focus, and
// typed keys land in it without a click.
namespace
{
// Sends each character to the focused component's keyPressed, using the character as both key code
// and text. This is how typing is simulated without the operating system's key events.
void typeInto (juce::Component& focused, const juce::String& text)
{
    for (auto c : text)
        focused.keyPressed (juce::KeyPress ((int) c, {}, c));
}
} // namespace

TEST_F (PresetBarFixture, SaveAsFromTheMenuGivesTheNameFieldTheKeyboardFocus)
{
    // Keyboard focus and popup windows need a real desktop, so the test is skipped when there is
    // none.
    if (! edtest::hasDisplay())
        GTEST_SKIP() << "keyboard focus needs a display";

    // A plain opaque window on the desktop that hosts the bar and the hidden dialog, as an editor
    // would.
    struct Window : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (vm_backcolour); }
    } window;
    window.setSize (950, 700);
    window.addAndMakeVisible (*bar);
    bar->setBounds (210, 5, 315, 32);
    window.addChildComponent (dialog);
    dialog.setBounds (0, 0, 950, 700);
    window.setOpaque (true);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);
    window.toFront (true);
    // Pumps messages, at most 2000, until the window shows and its peer holds the focus. Without
    // that, focus moves later in the test would not happen.
    edtest::pumpMessages (2000, [&] { return window.isShowing() && window.getPeer()->isFocused(); });
    ASSERT_TRUE (window.isShowing());

    // A click on the drop-down focuses it and opens its menu in a window of its own,
    // with the current entry ("Default Instrument") highlighted; two entries up is
    // "Save As...".
    bar->presetBox.grabKeyboardFocus();
    bar->presetBox.showPopup();
    // Waits for the popup to open, then pumps a little longer so its window is on the desktop
    // before it is searched for.
    edtest::pumpMessages (1000, [&] { return bar->presetBox.isPopupActive(); });
    edtest::pumpMessages (300);
    juce::Component* menu = nullptr;
    // Takes the last showing desktop component other than the test window as the menu's window.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &window && c->isShowing())
            menu = c;
    ASSERT_NE (menu, nullptr) << "the menu's window";
    // From "Default Instrument", Up skips the separator to "Delete...". A second Up reaches "Save
    // As...", and Return picks it.
    for (auto key : { juce::KeyPress::upKey, juce::KeyPress::upKey, juce::KeyPress::returnKey })
    {
        menu->keyPressed (juce::KeyPress (key));
        edtest::pumpMessages (50);
    }
    // The dialog gives the name field the focus only after the menu has closed, so the test waits
    // for that.
    edtest::pumpMessages (1500, [&] { return dialog.nameField.hasKeyboardFocus (false); });

    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.dialogMode, PresetsDialog::saveMode);
    EXPECT_TRUE (dialog.nameField.hasKeyboardFocus (false));
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE (focused, nullptr);
    typeInto (*focused, "Warm");
    EXPECT_EQ (dialog.nameField.getText(), "Warm") << "typed straight into the name field";
    focused->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    edtest::pumpMessages (200);
    EXPECT_FALSE (dialog.isVisible());
    // A fresh fixture's dialog starts on category "Bars", so the file is saved under that prefix.
    EXPECT_TRUE (root.getChildFile ("Presets/Bars.Warm.vmpreset").existsAsFile());

    // Takes the window off the desktop and drops its children before it goes out of scope, ahead
    // of the fixture's bar and dialog.
    window.removeFromDesktop();
    window.removeAllChildren();
}
