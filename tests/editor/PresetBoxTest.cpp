/*
 * Tests the editor's preset box. The box lists fourteen factory presets with item ids 1 to 14, and
 * user preset files after a separator with ids from 1000. A selection applies its preset, and the
 * arrow buttons step through all items with wrap-around. factoryPresets holds the values each
 * factory item must write. entriesOf flattens the box's menu into Entry values for comparison with
 * the expected list. WriteRecorder listens to every parameter to catch the order of writes and any
 * gesture. The fixture supplies open, reopen, choose, setUnusualValues and valuesOf, and the
 * preset folder.
 */
#include "PresetFixture.h"

#include <vector>

namespace
{
using namespace presets;

// One row per factory preset in list order; a preset's item id is its index plus one.
struct FactoryPreset
{
    const char* name;
    float effort, motion, space, glue, width;
    int character, focus;
    bool reverseGrain, microLoop;
};

// Width is in its own units, here between 0.88 and 1.72. Character and focus are choice indices.
const FactoryPreset factoryPresets[] = {
    { "Default Blessing", 0.37f, 0.42f, 0.28f, 0.56f, 1.18f, 0, 1, false, false },
    { "Make It Bigger", 0.68f, 0.32f, 0.22f, 0.64f, 1.42f, 1, 3, false, false },
    { "Warm & Wide", 0.48f, 0.28f, 0.34f, 0.52f, 1.52f, 0, 1, false, false },
    { "Dust Memory", 0.73f, 0.18f, 0.24f, 0.42f, 0.98f, 4, 1, false, false },
    { "Strange Bloom", 0.66f, 0.46f, 0.42f, 0.40f, 1.28f, 5, 2, false, false },
    { "Warm Glue", 0.52f, 0.10f, 0.16f, 0.78f, 1.05f, 0, 1, false, false },
    { "Cinematic Deep", 0.66f, 0.20f, 0.62f, 0.48f, 1.10f, 2, 1, false, false },
    { "Alive Motion", 0.61f, 0.76f, 0.24f, 0.35f, 1.28f, 3, 0, false, false },
    { "Air Lift", 0.44f, 0.18f, 0.16f, 0.30f, 1.24f, 1, 2, false, false },
    { "Gentle Polish", 0.22f, 0.08f, 0.10f, 0.45f, 1.06f, 0, 3, false, false },
    { "Huge Space", 0.78f, 0.34f, 0.86f, 0.28f, 1.38f, 2, 3, false, false },
    { "Broken Radio", 0.76f, 0.12f, 0.08f, 0.34f, 0.88f, 4, 1, false, true },
    { "Stereo Halo", 0.57f, 0.44f, 0.30f, 0.24f, 1.72f, 1, 2, false, false },
    { "Ghost Machine", 0.90f, 0.72f, 0.64f, 0.22f, 1.38f, 5, 3, true, true },
};

// What the box holds, separators included, in list order.
struct Entry
{
    bool separator;
    int id;
    juce::String text;

    // Lets EXPECT_EQ compare whole entry lists, separators included.
    bool operator== (const Entry& other) const { return separator == other.separator && id == other.id && text == other.text; }
};

// Lets the test framework print entries on a mismatch; a separator prints as dashes.
std::ostream& operator<< (std::ostream& os, const Entry& e)
{
    return os << (e.separator ? juce::String ("----") : e.text + " (" + juce::String (e.id) + ")");
}

std::vector<Entry> entriesOf (juce::ComboBox& box)
{
    std::vector<Entry> entries;

    // The iterator walks the root menu in order and yields separators as items, which lets the
    // separator before user presets be checked.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.isSeparator, item.itemID, item.text });
    }

    return entries;
}

std::vector<Entry> factoryEntries()
{
    std::vector<Entry> entries;

    // The factory part of the list only: ids 1 to 14 and no separator.
    for (int i = 0; i < (int) std::size (factoryPresets); ++i)
        entries.push_back ({ false, i + 1, factoryPresets[i].name });

    return entries;
}

// Records every parameter write, in order, and any change gesture.
struct WriteRecorder final : private juce::AudioProcessorParameter::Listener
{
    explicit WriteRecorder (QuillobrantineAudioProcessor& p)
        : processor (p)
    {
        // Listens to every parameter of the processor; the destructor detaches again, so a
        // recorder must not outlive its processor.
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~WriteRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override
    {
        // Records the parameter's id in call order, keeping repeats, which is what the order test
        // compares.
        writes.add (dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->paramID);
    }

    // Begin and end of a gesture both count, so zero means none was started at all.
    void parameterGestureChanged (int, bool) override { ++gestures; }

    QuillobrantineAudioProcessor& processor;
    juce::StringArray writes;
    int gestures = 0;
};

using PresetBox = PresetFixture;

//==============================================================================
TEST_F (PresetBox, ListsTheFourteenFactoryPresetsAndShowsDefaultBlessingWithoutApplyingIt)
{
    // Unusual values are set before opening, so the final comparison proves that showing Default
    // Blessing did not apply it.
    setUnusualValues();
    const auto before = valuesOf (processor);

    open();

    EXPECT_EQ (entriesOf (box()), factoryEntries());
    EXPECT_EQ (box().getSelectedId(), 1);
    EXPECT_EQ (box().getText(), "Default Blessing");
    EXPECT_EQ (valuesOf (processor), before);
    EXPECT_TRUE (Access::userPresetFiles (*editor).isEmpty());

    // The folder exists once an editor has been opened.
    EXPECT_TRUE (folder().isDirectory());
}

TEST_F (PresetBox, EachFactoryPresetWritesItsValuesAndLeavesTheEffectAmounts)
{
    open();

    for (int id = 1; id <= (int) std::size (factoryPresets); ++id)
    {
        const auto& preset = factoryPresets[id - 1];
        SCOPED_TRACE (preset.name);

        // Reset to unusual values before each preset, so every expected value must really have
        // been written.
        setUnusualValues();
        const auto before = valuesOf (processor);
        choose (id);

        EXPECT_NEAR (raw (ParamIDs::effort), preset.effort, 1.0e-6f);
        EXPECT_NEAR (raw (ParamIDs::motion), preset.motion, 1.0e-6f);
        EXPECT_NEAR (raw (ParamIDs::space), preset.space, 1.0e-6f);
        EXPECT_NEAR (raw (ParamIDs::glue), preset.glue, 1.0e-6f);
        EXPECT_NEAR (raw (ParamIDs::width), preset.width, 1.0e-6f);
        EXPECT_EQ (raw (ParamIDs::output), 0.0f);
        EXPECT_EQ (raw (ParamIDs::mix), 1.0f);
        EXPECT_EQ (raw (ParamIDs::character), (float) preset.character);
        EXPECT_EQ (raw (ParamIDs::focus), (float) preset.focus);
        EXPECT_EQ (raw (ParamIDs::reverseGrain), preset.reverseGrain ? 1.0f : 0.0f);
        EXPECT_EQ (raw (ParamIDs::glitch), 0.0f);
        EXPECT_EQ (raw (ParamIDs::microLoop), preset.microLoop ? 1.0f : 0.0f);

        // The three effect amounts must be exactly as they were before the preset.
        for (auto* amount : { ParamIDs::reverseAmount, ParamIDs::glitchAmount, ParamIDs::microAmount })
            EXPECT_EQ (raw (amount), before.at (amount)) << amount;

        // The mode buttons show the new choices at once.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (Access::characterButton (*editor, i).getToggleState(), i == preset.character) << i;

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (Access::focusButton (*editor, i).getToggleState(), i == preset.focus) << i;
    }
}

TEST_F (PresetBox, DefaultBlessingIsTheDefaultsExceptForTheAmounts)
{
    open();
    setUnusualValues();
    choose (1);

    // A freshly built processor supplies the default value of every parameter.
    QuillobrantineAudioProcessor fresh;
    auto expected = valuesOf (fresh);

    for (auto* id : { ParamIDs::reverseAmount, ParamIDs::glitchAmount, ParamIDs::microAmount })
        expected[id] = raw (id);

    EXPECT_EQ (valuesOf (processor), expected);
    // Shows that setUnusualValues did move an amount, so keeping it is not trivially equal to the
    // default.
    EXPECT_NE (raw (ParamIDs::reverseAmount), fresh.apvts.getRawParameterValue (ParamIDs::reverseAmount)->load());
}

TEST_F (PresetBox, AFactoryPresetWritesInItsOrderWithNoGesture)
{
    open();

    struct Case
    {
        int id;
        juce::StringArray writes;
    };

    // Every factory preset first writes these ten in this order. Output, mix and the three toggles
    // are reset first, then the five sliders follow.
    const juce::StringArray frame { ParamIDs::output, ParamIDs::mix, ParamIDs::reverseGrain, ParamIDs::glitch, ParamIDs::microLoop,
                                    ParamIDs::effort, ParamIDs::motion, ParamIDs::space, ParamIDs::glue, ParamIDs::width };

    auto with = [&frame] (juce::StringArray extra)
    {
        auto all = frame;
        all.addArray (extra);
        return all;
    };

    // Preset 3 has both toggles off, so only character and focus follow. Preset 12 has microLoop
    // on and writes it a second time. Preset 14 writes both toggles again. Character and focus
    // always come last.
    const Case cases[] = {
        { 3, with ({ ParamIDs::character, ParamIDs::focus }) },
        { 12, with ({ ParamIDs::microLoop, ParamIDs::character, ParamIDs::focus }) },
        { 14, with ({ ParamIDs::reverseGrain, ParamIDs::microLoop, ParamIDs::character, ParamIDs::focus }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        WriteRecorder recorder (processor);
        choose (c.id);

        EXPECT_EQ (recorder.writes, c.writes);
        EXPECT_EQ (recorder.gestures, 0);
    }

    // The choices are written as index over last index.
    EXPECT_FLOAT_EQ (processor.apvts.getParameter (ParamIDs::character)->getValue(), 1.0f);
    // The last case is preset 14: character 5 of last index 5 and focus 3 of last index 3, both
    // normalised to 1.
    EXPECT_FLOAT_EQ (processor.apvts.getParameter (ParamIDs::focus)->getValue(), 1.0f);
}

TEST_F (PresetBox, ChoosingTheSelectedItemAgainAppliesNothing)
{
    open();
    // Selects preset 4 without applying it, so the later selection of the same id is a repeat.
    box().setSelectedId (4, juce::dontSendNotification);
    setUnusualValues();
    const auto before = valuesOf (processor);

    WriteRecorder recorder (processor);
    box().setSelectedId (4, juce::sendNotificationSync);

    EXPECT_TRUE (recorder.writes.isEmpty());
    EXPECT_EQ (valuesOf (processor), before);
}

TEST_F (PresetBox, TheArrowsStepThroughTheFactoryPresetsWithWrapAround)
{
    open();

    struct Case
    {
        int fromId;
        bool next;
        int toId;
    };

    // From 14 forwards wraps to 1, from 1 backwards wraps to 14, and from the middle the arrows
    // move one step.
    const Case cases[] = {
        { 14, true, 1 },
        { 1, false, 14 },
        { 6, true, 7 },
        { 6, false, 5 },
        // Nothing selected counts as the first item.
        { 0, true, 2 },
        { 0, false, 14 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fromId) + (c.next ? " >" : " <"));
        // Id 0 clears the selection. Without a notification the preset is not applied, and
        // setUnusualValues then proves the arrow did the writing.
        box().setSelectedId (c.fromId, juce::dontSendNotification);
        setUnusualValues();

        // Applied before the click returns: no message is delivered here.
        auto& button = c.next ? Access::nextPresetButton (*editor) : Access::previousPresetButton (*editor);
        button.onClick();

        EXPECT_EQ (box().getSelectedId(), c.toId);
        EXPECT_NEAR (raw (ParamIDs::effort), factoryPresets[c.toId - 1].effort, 1.0e-6f);
        EXPECT_EQ (raw (ParamIDs::character), (float) factoryPresets[c.toId - 1].character);
    }
}

// triggerClick posts the click, so the preset is applied only once pending messages are delivered;
// from 14 it wraps to Default Blessing.
TEST_F (PresetBox, AClickOnAnArrowAppliesThePresetThroughTheMessageLoop)
{
    open();
    box().setSelectedId (14, juce::dontSendNotification);
    setUnusualValues();

    Access::nextPresetButton (*editor).triggerClick();
    deliverPendingMessages();

    EXPECT_EQ (box().getText(), "Default Blessing");
    EXPECT_NEAR (raw (ParamIDs::effort), 0.37f, 1.0e-6f);
}

TEST_F (PresetBox, UserPresetsFollowASeparatorAndTheArrowsStepIntoThem)
{
    open();

    // Each save has its own effort, so the effort read back shows which file was loaded.
    const std::pair<const char*, float> saved[] = { { "One", 0.111f }, { "Two", 0.222f }, { "Three", 0.333f } };

    for (const auto& [name, effort] : saved)
    {
        setRaw (ParamIDs::effort, effort);
        Access::savePreset (*editor, name);
    }

    // Reopening builds the list afresh from the folder.
    reopen();

    const auto& files = Access::userPresetFiles (*editor);
    ASSERT_EQ (files.size(), 3);

    auto expected = factoryEntries();
    // The separator entry has id 0 and no text.
    expected.push_back ({ true, 0, {} });

    for (int k = 0; k < files.size(); ++k)
        expected.push_back ({ false, 1000 + k, files[k].getFileName().upToFirstOccurrenceOf (".", false, false) });

    EXPECT_EQ (entriesOf (box()), expected);

    // The file order is not fixed, so an item's expected effort is found through its name. -1 can
    // match no saved effort and so fails the check.
    auto effortOf = [&] (int itemId)
    {
        const auto name = box().getItemText (box().indexOfItemId (itemId));

        for (const auto& [n, effort] : saved)
            if (name == n)
                return effort;

        return -1.0f;
    };

    // From the last factory preset straight to the first user item...
    box().setSelectedId (14, juce::dontSendNotification);
    setUnusualValues();
    Access::nextPresetButton (*editor).onClick();
    EXPECT_EQ (box().getSelectedId(), 1000);
    EXPECT_FLOAT_EQ (raw (ParamIDs::effort), effortOf (1000));
    // Mix was at its default when the presets were saved, so loading one undoes the unusual mix.
    EXPECT_EQ (raw (ParamIDs::mix), 1.0f) << "a user preset restores what it saved";

    // ...through the user items, from the last one back to the first factory
    // preset, and backwards again.
    Access::nextPresetButton (*editor).onClick();
    // Two more steps pass 1001 and reach 1002, the last user item.
    Access::nextPresetButton (*editor).onClick();
    EXPECT_EQ (box().getSelectedId(), 1002);
    EXPECT_FLOAT_EQ (raw (ParamIDs::effort), effortOf (1002));

    // Past the last user item, the next arrow wraps to the first factory preset.
    Access::nextPresetButton (*editor).onClick();
    EXPECT_EQ (box().getSelectedId(), 1);
    EXPECT_NEAR (raw (ParamIDs::effort), 0.37f, 1.0e-6f);

    Access::previousPresetButton (*editor).onClick();
    EXPECT_EQ (box().getSelectedId(), 1002);
    EXPECT_FLOAT_EQ (raw (ParamIDs::effort), effortOf (1002));

    // Back through 1001 and 1000 and over the separator to the last factory preset.
    Access::previousPresetButton (*editor).onClick();
    Access::previousPresetButton (*editor).onClick();
    Access::previousPresetButton (*editor).onClick();
    EXPECT_EQ (box().getSelectedId(), 14);
}

// A user preset saved under a factory preset's name wins the selection by that name, both after a
// save and when a new editor picks the item to show.
TEST_F (PresetBox, AUserPresetNamedLikeAFactoryPresetIsTheOneSelected)
{
    open();
    setRaw (ParamIDs::effort, 0.611f);
    Access::savePreset (*editor, "Default Blessing");

    // After a save the user item is selected, not the factory preset...
    setRaw (ParamIDs::effort, 0.2f);
    Access::savePreset (*editor, "Warm Glue");
    EXPECT_GE (box().getSelectedId(), 1000);
    EXPECT_EQ (box().getText(), "Warm Glue");

    // ...and a new editor shows the user's "Default Blessing", applying nothing.
    setUnusualValues();
    const auto before = valuesOf (processor);
    reopen();

    // The new editor shows Default Blessing by name and finds the user item, with nothing applied.
    EXPECT_GE (box().getSelectedId(), 1000);
    EXPECT_EQ (box().getText(), "Default Blessing");
    EXPECT_EQ (valuesOf (processor), before);
}

TEST_F (PresetBox, ANamelessFileGetsNoItemButKeepsItsIdentifier)
{
    // Enough named files that, whatever the listing order, the nameless one
    // is almost never the last.
    for (const auto* name : { "Amber", "Brass", "Cedar", "Dune", "Ember", "Fern", "", "Glass", "Heath", "Iris", "Jade", "Kelp", "Loam" })
        writeFile (juce::String (name) + ".qbpreset.xml", "<PARAMETERS/>");

    // Files without the ".qbpreset.xml" ending and directories carrying it must both be ignored.
    writeFile ("Other.xml", "<PARAMETERS/>");
    folder().getChildFile ("Folder.qbpreset.xml").createDirectory();

    open();

    // Only files ending in ".qbpreset.xml" are listed, folders not.
    const auto& files = Access::userPresetFiles (*editor);
    ASSERT_EQ (files.size(), 13);
    // Fourteen factory items plus the twelve named files; the nameless file gets no item and the
    // separator is not counted.
    EXPECT_EQ (box().getNumItems(), 14 + 12);

    for (int k = 0; k < files.size(); ++k)
    {
        // Drops the 13 characters of ".qbpreset.xml", leaving the name an item would carry.
        const auto name = files[k].getFileName().dropLastCharacters (13);
        SCOPED_TRACE (files[k].getFileName());

        // The nameless file's id stays unused, so every later file keeps 1000 plus its index.
        if (name.isEmpty())
            EXPECT_EQ (box().indexOfItemId (1000 + k), -1);
        else
            EXPECT_EQ (box().getItemText (box().indexOfItemId (1000 + k)), name);
    }
}

TEST_F (PresetBox, FilesRemovedOrAddedShowOnlyAtTheNextRefresh)
{
    open();
    setRaw (ParamIDs::effort, 0.5f);
    Access::savePreset (*editor, "Gone");
    // Written after the save refreshed the list, so it is not listed yet; id 0 means no item has
    // the name.
    writeFile ("Later.qbpreset.xml", "<PARAMETERS/>");
    const auto goneId = idOfItemNamed ("Gone");
    ASSERT_GE (goneId, 1000);
    EXPECT_EQ (idOfItemNamed ("Later"), 0);

    ASSERT_TRUE (folder().getChildFile ("Gone.qbpreset.xml").deleteFile());
    setUnusualValues();

    // An A/B pair, and mode buttons that the change of character has not reached yet.
    Access::flipToggle (*editor).onClick();

    // The editor runs these ticks before the pair is checked.
    for (int i = 0; i < 8; ++i)
        Access::tick (*editor);

    ASSERT_TRUE (Access::hasPair (*editor));
    // Set after the ticks, so the mode buttons still show the old character until something syncs
    // them.
    setRaw (ParamIDs::character, 4.0f);
    const auto before = stateOf (processor);
    // The item's file is gone. Choosing it must leave the state byte for byte as it was.
    choose (goneId);

    EXPECT_EQ (stateOf (processor), before);
    EXPECT_EQ (box().getText(), "Gone");

    // The choice still ends the pair and shows the current choices.
    EXPECT_FALSE (Access::hasPair (*editor));
    EXPECT_FALSE (Access::flipToggle (*editor).getToggleState());
    EXPECT_TRUE (Access::characterButton (*editor, 4).getToggleState());

    // A refresh with no name finds the shown item's file gone and falls back to the first factory
    // preset.
    Access::refreshPresetList (*editor, {});
    EXPECT_EQ (idOfItemNamed ("Gone"), 0);
    EXPECT_GE (idOfItemNamed ("Later"), 1000);
    EXPECT_EQ (box().getText(), "Default Blessing") << "the shown item went with its file";
}

TEST_F (PresetBox, ARefreshWithoutANameKeepsTheShownItem)
{
    open();
    box().setSelectedId (9, juce::dontSendNotification);
    Access::refreshPresetList (*editor, {});
    EXPECT_EQ (box().getSelectedId(), 9);

    // A name with no item selects the first factory preset.
    Access::refreshPresetList (*editor, "No Such Preset");
    EXPECT_EQ (box().getSelectedId(), 1);
}
} // namespace
