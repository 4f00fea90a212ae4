/*
 * Test helpers for the preset tests: the full list of parameter IDs, snapshots of every parameter
 * value and of the saved state, and a fixture that points HOME at a fresh temporary folder. The
 * constructor swaps HOME before SetUp runs, and SetUp then checks that the preset folder resolves
 * inside it. The destructor puts HOME back and deletes the folder. In between, helpers reopen the
 * editor, drive the preset combo box as a user would, set every parameter to a value that stands
 * out, and write raw files straight into the preset folder.
 */
#pragma once

#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "Signals.h"

#include <cstdlib>
#include <map>

namespace presets
{
using Access = QuillobrantineTestAccess;
using Editor = QuillobrantineAudioProcessorEditor;

// The fifteen IDs that valuesOf reads; a parameter left out here goes unnoticed by any test that
// compares those maps.
inline const char* const allIds[] = { ParamIDs::character, ParamIDs::effort, ParamIDs::focus, ParamIDs::glitch,
                                      ParamIDs::glitchAmount, ParamIDs::glue, ParamIDs::microAmount, ParamIDs::microLoop,
                                      ParamIDs::mix, ParamIDs::motion, ParamIDs::output, ParamIDs::reverseAmount,
                                      ParamIDs::reverseGrain, ParamIDs::space, ParamIDs::width };

// Maps each ID to its signals::raw reading, so two calls compared with == show whether any
// parameter moved across an action.
inline std::map<juce::String, float> valuesOf (const QuillobrantineAudioProcessor& p)
{
    std::map<juce::String, float> values;

    for (auto* id : allIds)
        values[id] = signals::raw (p, id);

    return values;
}

// Serialises the processor's whole state through getStateInformation, so a test can compare the
// blocks taken before and after an action.
inline juce::MemoryBlock stateOf (QuillobrantineAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// An editor in a home folder of its own: the preset folder starts empty and
// nothing reaches the real one.
struct PresetFixture : public EditorFixture
{
    PresetFixture()
    {
        // Kept so the destructor can restore it; an unset HOME reads back as an empty string.
        previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        // createTempFile gives an unused name without creating anything, and the next line makes
        // that name a folder.
        home = juce::File::createTempFile ("home");
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    // After TearDown, which closes the editor.
    ~PresetFixture() override
    {
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        // Removes every preset a test saved, along with the folder itself.
        home.deleteRecursively();
    }

    void SetUp() override
    {
        // Stops the test before anything is opened if the preset folder does not resolve under the
        // temporary HOME. SetUp does not open the editor itself.
        ASSERT_TRUE (folder().isAChildOf (home)) << folder().getFullPathName();
    }

    // Gives a test a new editor on the same fixture, so it can check what a fresh editor shows.
    void reopen()
    {
        close();
        open();
    }

    static juce::File folder() { return Access::presetFolder(); }

    // Valid only while an editor is open, since it dereferences editor.
    juce::ComboBox& box() { return Access::presetBox (*editor); }

    // Every continuous value away from its default and from every factory
    // preset's, so that a write to any of them shows.
    void setUnusualValues()
    {
        // character 2 and focus 0 are indices; reverseGrain and glitch are switched on and
        // microLoop off.
        const std::pair<const char*, float> values[] = {
            { ParamIDs::effort, 0.811f },
            { ParamIDs::motion, 0.071f },
            { ParamIDs::space, 0.933f },
            { ParamIDs::glue, 0.121f },
            { ParamIDs::width, 0.4f },
            { ParamIDs::output, -7.5f },
            { ParamIDs::character, 2.0f },
            { ParamIDs::focus, 0.0f },
            { ParamIDs::mix, 0.35f },
            { ParamIDs::reverseGrain, 1.0f },
            { ParamIDs::reverseAmount, 0.9f },
            { ParamIDs::glitch, 1.0f },
            { ParamIDs::glitchAmount, 0.013f },
            { ParamIDs::microLoop, 0.0f },
            { ParamIDs::microAmount, 0.66f },
        };

        for (const auto& [id, value] : values)
            setRaw (id, value);
    }

    // Picks an item as from the drop-down list, from another one, with the
    // notification delivered at once.
    void choose (int itemId)
    {
        // A change notification is sent only when the selection actually changes. Clearing to 0
        // first makes the callback fire even when itemId was already selected.
        box().setSelectedId (0, juce::dontSendNotification);
        box().setSelectedId (itemId, juce::sendNotificationSync);
    }

    int idOfItemNamed (const juce::String& text)
    {
        // Finds the first item whose visible text matches, and returns 0 (no item) when none does.
        for (int i = 0; i < box().getNumItems(); ++i)
            if (box().getItemText (i) == text)
                return box().getItemId (i);

        return 0;
    }

    juce::File writeFile (const juce::String& fileName, const juce::String& text)
    {
        // HOME starts empty, so the preset folder may not exist yet.
        folder().createDirectory();
        const auto file = folder().getChildFile (fileName);
        // A failed write is reported, but the file is still returned.
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    juce::File home;
    juce::String previousHome;
};
} // namespace presets
