/*
 * Tests the editor's mode buttons, dice button and percent knobs, with the fixture opening a fresh
 * editor before each test. Each mode-button click is checked four ways: the parameter's raw and
 * normalised value, which buttons are lit, and what a HostRecorder heard. The dice test compares
 * parameter snapshots taken before and after each click. The knob test calls each knob's text
 * conversion directly, with no mouse input.
 */
#include "EditorFixture.h"

namespace
{
using Access = QuillobrantineTestAccess;

struct ControlCallbacksTest : public EditorFixture
{
    void SetUp() override { open(); }

    // Joins the text of each lit character button (indexes 0 to 5), then each lit focus button (0
    // to 3), into one string that shows both groups at once, e.g. "Warm Air".
    juce::String litButtons()
    {
        juce::StringArray names;

        for (int i = 0; i < 6; ++i)
            if (Access::characterButton (*editor, i).getToggleState())
                names.add (Access::characterButton (*editor, i).getButtonText());

        for (int i = 0; i < 4; ++i)
            if (Access::focusButton (*editor, i).getToggleState())
                names.add (Access::focusButton (*editor, i).getButtonText());

        return names.joinIntoString (" ");
    }
};

TEST_F (ControlCallbacksTest, AModeButtonSelectsItsChoiceAndLightsAloneInItsGroup)
{
    struct Case
    {
        bool isCharacter;
        int index;
        float normalised;
        const char* lit;
    };

    // The rows run in order on one editor, so each expected string keeps the other group's choice
    // from earlier rows. The normalised value is the index over the choice count minus one: with
    // six characters, 0.4 is 2/5, and with four focus choices, Air is 2/3.
    const Case cases[] = {
        { true, CharacterIndex::deep, 0.4f, "Deep Body" },
        { true, CharacterIndex::strange, 1.0f, "Strange Body" },
        { false, FocusIndex::transient, 0.0f, "Strange Transient" },
        { false, FocusIndex::air, 2.0f / 3.0f, "Strange Air" },
        { true, CharacterIndex::warm, 0.0f, "Warm Air" },
        { false, FocusIndex::full, 1.0f, "Warm Full" },
        // The lit button once more: the same value is written again.
        { false, FocusIndex::full, 1.0f, "Warm Full" },
    };

    for (const auto& c : cases)
    {
        const auto* id = c.isCharacter ? ParamIDs::character : ParamIDs::focus;
        auto& button = c.isCharacter ? Access::characterButton (*editor, c.index) : Access::focusButton (*editor, c.index);
        SCOPED_TRACE (button.getButtonText());

        // A new recorder for each case, so its counts cover this click alone; the repeated Full
        // row still expects exactly one change and no gestures.
        HostRecorder host (processor);
        click (button);

        // raw is the unnormalised stored value, which equals the choice index.
        EXPECT_EQ (raw (id), (float) c.index);
        EXPECT_FLOAT_EQ (parameter (id).getValue(), c.normalised);
        EXPECT_EQ (litButtons(), c.lit);
        ASSERT_EQ (host.changes.size(), 1u);
        EXPECT_EQ (host.count (id), 1);
        EXPECT_EQ (host.gestures, 0);
    }
}

TEST_F (ControlCallbacksTest, TheDiceRollsANewSoundOnEveryClick)
{
    for (int roll = 0; roll < 3; ++roll)
    {
        // Each roll is compared with the state just before it, so each of the three clicks in a
        // row must change at least one snapshot field.
        const auto before = Access::captureSnapshot (*editor);
        click (Access::diceButton (*editor));
        EXPECT_FALSE (snapshotsEqual (Access::captureSnapshot (*editor), before)) << roll;
    }
}

TEST_F (ControlCallbacksTest, PercentKnobsRoundTheirValueTextHalvesToEven)
{
    for (auto* knob : { &Access::motionKnob (*editor), &Access::spaceKnob (*editor), &Access::glueKnob (*editor), &Access::widthKnob (*editor) })
    {
        ASSERT_TRUE (knob->textFromValueFunction != nullptr);
        // textFromValueFunction gives the value as a percent number without the unit; 0.425 gives
        // 42 and 0.435 gives 44, so a half lands on the even neighbour.
        EXPECT_EQ (knob->textFromValueFunction (0.42), "42");
        EXPECT_EQ (knob->textFromValueFunction (0.0), "0");
        EXPECT_EQ (knob->textFromValueFunction (0.425), "42");
        EXPECT_EQ (knob->textFromValueFunction (0.435), "44");
        // getTextFromValue adds the "%" suffix to that number.
        EXPECT_EQ (knob->getTextFromValue (0.425), "42%");
    }

    // The attachment's conversion back from text stays in place.
    EXPECT_NEAR (Access::widthKnob (*editor).getValueFromText ("1.5"), 1.5, 1.0e-6);
}
} // namespace
