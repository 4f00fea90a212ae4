/*
 * Tests the editor's parameter-write helpers, snapshot capture and mode-button sync, all reached
 * through the test access class. Each test gets an open editor from the fixture. It writes through
 * Access, then reads back two values: raw(), which is the stored value in the parameter's own
 * units, and parameter().getValue(), which is the normalised value. A HostRecorder attached to the
 * processor records every value change the host is told about and every gesture, so tests can
 * check exactly what leaves the plugin.
 */
#include "EditorFixture.h"

namespace
{
using Access = QuillobrantineTestAccess;

struct ParameterAccessTest : public EditorFixture
{
    // Opens the editor before every test so *editor is valid; the mode-button test later closes
    // and reopens it itself.
    void SetUp() override { open(); }
};

TEST_F (ParameterAccessTest, DenormalisedWritesSnapToTheStepAndStayInRange)
{
    struct Case
    {
        const char* id;
        float value;
        float expectedRaw;
        float expectedNormalised;
    };

    // Worked examples: effort snaps to steps of 0.001, so 0.3704 gives 0.37 and 0.3706 gives
    // 0.371. Width clamps to 0..2, so 2.5 gives 2.0, normalised 1.0. Output clamps to -24..24, so
    // -30 gives -24, normalised 0, and 3.456 snaps to 3.46, normalised (3.46 + 24) / 48.
    const Case cases[] = {
        { ParamIDs::effort, 0.3704f, 0.37f, 0.37f },
        { ParamIDs::effort, 0.3706f, 0.371f, 0.371f },
        { ParamIDs::width, 2.5f, 2.0f, 1.0f },
        { ParamIDs::width, -1.0f, 0.0f, 0.0f },
        { ParamIDs::output, -30.0f, -24.0f, 0.0f },
        { ParamIDs::output, 3.456f, 3.46f, 27.46f / 48.0f },
    };

    for (const auto& c : cases)
    {
        Access::setParameterDenormalised (*editor, c.id, c.value);
        // The trace labels a failure with the case's id and value, since all cases share one loop.
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        EXPECT_NEAR (raw (c.id), c.expectedRaw, 1.0e-6f);
        EXPECT_NEAR (parameter (c.id).getValue(), c.expectedNormalised, 1.0e-6f);
    }
}

TEST_F (ParameterAccessTest, NormalisedWritesAreLimitedToTheUnitRange)
{
    struct Case
    {
        const char* id;
        float value;
        float expectedNormalised;
    };

    const Case cases[] = {
        { ParamIDs::glitch, 1.7f, 1.0f },
        { ParamIDs::glitch, -0.2f, 0.0f },
        { ParamIDs::effort, 1.7f, 1.0f },
        { ParamIDs::width, 0.25f, 0.25f },
    };

    for (const auto& c : cases)
    {
        // A fresh recorder per case, so the single-change assertion counts only this case's write.
        HostRecorder host (processor);
        Access::setParameterNormalised (*editor, c.id, c.value);
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        EXPECT_FLOAT_EQ (parameter (c.id).getValue(), c.expectedNormalised);

        // The host is told the limited value too, not the one asked for.
        ASSERT_EQ (host.changes.size(), 1u);
        EXPECT_FLOAT_EQ (host.changes.front().second, c.expectedNormalised);
    }
}

TEST_F (ParameterAccessTest, ChoiceWritesSelectTheIndexOverTheLastIndex)
{
    // The last two arguments are the index and the last index: character has six choices (last
    // index 5), focus four (last index 3), so these write 3/5 and 2/3 normalised.
    Access::setChoiceParameter (*editor, ParamIDs::character, 3, 5);
    EXPECT_EQ (raw (ParamIDs::character), 3.0f);
    EXPECT_EQ (parameter (ParamIDs::character).getCurrentValueAsText(), "Alive");

    Access::setChoiceParameter (*editor, ParamIDs::focus, 2, 3);
    EXPECT_EQ (raw (ParamIDs::focus), 2.0f);
    EXPECT_EQ (parameter (ParamIDs::focus).getCurrentValueAsText(), "Air");
}

TEST_F (ParameterAccessTest, EveryWriteReachesTheHostWithoutAGestureAndUnknownIdsWriteNothing)
{
    HostRecorder host (processor);

    Access::setParameterDenormalised (*editor, ParamIDs::space, 0.5f);
    Access::setParameterNormalised (*editor, ParamIDs::microLoop, 1.0f);
    Access::setChoiceParameter (*editor, ParamIDs::focus, 0, 3);

    ASSERT_EQ (host.changes.size(), 3u);
    EXPECT_EQ (host.count (ParamIDs::space), 1);
    EXPECT_EQ (host.count (ParamIDs::microLoop), 1);
    EXPECT_EQ (host.count (ParamIDs::focus), 1);

    // Taken after the three valid writes, so it shows what the unknown-id writes must leave
    // untouched.
    const auto before = Access::captureSnapshot (*editor);

    // Each of these is treated as unknown: ids match exactly, with case and trailing spaces
    // counting.
    for (const auto* unknown : { "", "Effort", "bypass", "effort " })
    {
        Access::setParameterDenormalised (*editor, unknown, 0.5f);
        Access::setParameterNormalised (*editor, unknown, 0.5f);
        Access::setChoiceParameter (*editor, unknown, 1, 3);
    }

    EXPECT_EQ (host.changes.size(), 3u);
    EXPECT_TRUE (snapshotsEqual (Access::captureSnapshot (*editor), before));
    // No helper begins or ends a gesture, neither for known ids nor unknown ones.
    EXPECT_EQ (host.gestures, 0);
}

TEST_F (ParameterAccessTest, CaptureReadsEveryParameterInItsOwnUnits)
{
    // The default snapshot must equal a default-built ParameterSnapshot, so that struct's defaults
    // have to track the parameter defaults.
    EXPECT_TRUE (snapshotsEqual (Access::captureSnapshot (*editor), ParameterSnapshot {}));

    const std::pair<const char*, float> values[] = {
        { ParamIDs::effort, 0.81f },
        { ParamIDs::motion, 0.07f },
        { ParamIDs::space, 0.93f },
        { ParamIDs::glue, 0.12f },
        { ParamIDs::width, 1.9f },
        { ParamIDs::output, -7.5f },
        { ParamIDs::mix, 0.35f },
        { ParamIDs::reverseAmount, 0.9f },
        { ParamIDs::glitchAmount, 0.01f },
        { ParamIDs::microAmount, 0.66f },
        { ParamIDs::character, 5.0f },
        { ParamIDs::focus, 2.0f },
        { ParamIDs::reverseGrain, 1.0f },
        { ParamIDs::glitch, 0.0f },
        { ParamIDs::microLoop, 1.0f },
    };

    // setRaw goes straight to the parameters, so only the capture itself is under test here.
    for (const auto& [id, value] : values)
        setRaw (id, value);

    const auto s = Access::captureSnapshot (*editor);

    // Each entry pairs a parameter id with a pointer to the matching float member, read back with
    // .*.
    for (const auto& [id, field] : continuousSnapshotFields)
        EXPECT_EQ (s.*field, raw (id)) << id;

    EXPECT_EQ (s.character, 5);
    EXPECT_EQ (s.focus, 2);
    EXPECT_TRUE (s.reverseGrain);
    EXPECT_FALSE (s.glitch);
    EXPECT_TRUE (s.microLoop);
}

TEST_F (ParameterAccessTest, ModeButtonsLightFromTheParametersAlone)
{
    // Counts clicks and state changes alike, so any notification from a sync would show up.
    struct Counter final : public juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++calls; }
        void buttonStateChanged (juce::Button*) override { ++calls; }
        int calls = 0;
    } counter;

    std::vector<juce::TextButton*> buttons;

    for (int i = 0; i < 6; ++i)
        buttons.push_back (&Access::characterButton (*editor, i));

    for (int i = 0; i < 4; ++i)
        buttons.push_back (&Access::focusButton (*editor, i));

    for (auto* b : buttons)
        b->addListener (&counter);

    // Joins the texts of the toggled buttons in list order, character buttons first; for example
    // "Warm Body" means character Warm and focus Body.
    const auto lit = [&]
    {
        juce::StringArray names;

        for (auto* b : buttons)
            if (b->getToggleState())
                names.add (b->getButtonText());

        return names.joinIntoString (" ");
    };

    // The editor opened at the defaults.
    EXPECT_EQ (lit(), "Warm Body");

    setRaw (ParamIDs::character, 5.0f);
    setRaw (ParamIDs::focus, 0.0f);
    Access::syncModeButtons (*editor);
    EXPECT_EQ (lit(), "Strange Transient");

    // A second sync with unchanged values must change nothing, and neither sync may fire a
    // listener callback.
    Access::syncModeButtons (*editor);
    EXPECT_EQ (lit(), "Strange Transient");
    EXPECT_EQ (counter.calls, 0);

    // The listeners come off before close() destroys the buttons.
    for (auto* b : buttons)
        b->removeListener (&counter);

    // A new editor shows the choices it finds, before its first tick.
    close();
    // The values are set while no editor exists, so the new editor can only learn them from the
    // parameters during construction.
    setRaw (ParamIDs::character, 3.0f);
    setRaw (ParamIDs::focus, 0.0f);
    open();
    // Character 3 is the Alive button and focus 0 the Transient button, matching the values just
    // set.
    EXPECT_TRUE (Access::characterButton (*editor, CharacterIndex::alive).getToggleState());
    EXPECT_TRUE (Access::focusButton (*editor, FocusIndex::transient).getToggleState());
    EXPECT_FALSE (Access::focusButton (*editor, FocusIndex::body).getToggleState());
}
} // namespace
