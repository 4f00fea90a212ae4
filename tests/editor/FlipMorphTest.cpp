/*
 * Tests the flip feature of QuillobrantineAudioProcessorEditor through QuillobrantineTestAccess.
 * makeOpposite turns a ParameterSnapshot into its opposite sound, and the FlipTest fixture drives
 * presses of the flip toggle and explicit ticks. A press pairs side A, the current sound, with
 * side B, its opposite, and starts a morph. Eight ticks glide the continuous parameters toward the
 * target and switch the discrete ones at the halfway tick. A later press morphs back to A, and a
 * press during a morph is ignored. Edits through the editor's controls end the pair unless a morph
 * is running, while host automation keeps it.
 */
#include "EditorFixture.h"

#include <functional>

namespace
{
using Access = QuillobrantineTestAccess;
using Editor = QuillobrantineAudioProcessorEditor;

//==============================================================================
TEST (Opposite, OfTheDefaultSoundInvertsTheSoundAndKeepsOutputAndMix)
{
    // Side B of the default sound; FlipTest checks against these same values later, for example
    // effort 0.63 after a finished morph.
    const auto b = Access::makeOpposite (ParameterSnapshot {});

    EXPECT_FLOAT_EQ (b.effort, 0.63f);
    EXPECT_FLOAT_EQ (b.motion, 0.58f);
    EXPECT_FLOAT_EQ (b.space, 0.72f);
    EXPECT_FLOAT_EQ (b.glue, 0.44f);
    EXPECT_FLOAT_EQ (b.width, 0.82f);
    EXPECT_EQ (b.output, 0.0f);
    EXPECT_EQ (b.mix, 1.0f);
    EXPECT_FLOAT_EQ (b.reverseAmount, 0.62f);
    EXPECT_FLOAT_EQ (b.glitchAmount, 0.62f);
    EXPECT_FLOAT_EQ (b.microAmount, 0.62f);
    EXPECT_EQ (b.character, CharacterIndex::dusty);
    EXPECT_EQ (b.focus, FocusIndex::full);
    EXPECT_TRUE (b.reverseGrain);
    EXPECT_TRUE (b.glitch);
    EXPECT_TRUE (b.microLoop);

    // Output and mix are copied from A unchanged, so non-default values show that they are not
    // inverted like the rest.
    ParameterSnapshot a;
    a.output = -9.5f;
    a.mix = 0.3f;
    const auto kept = Access::makeOpposite (a);
    EXPECT_EQ (kept.output, -9.5f);
    EXPECT_EQ (kept.mix, 0.3f);
}

TEST (Opposite, StaysInsideTheMusicalRanges)
{
    // Each case changes A in setUp and names, through a member pointer, the one float field of the
    // opposite that it checks.
    struct Case
    {
        const char* name;
        std::function<void (ParameterSnapshot&)> setUp;
        float ParameterSnapshot::*field;
        float expected;
    };

    // Extremes and out-of-range inputs: effort 1 and effort 1.5 both give 0.12, so the input is
    // limited to its range before the opposite is taken.
    const Case cases[] = {
        { "effort 0", [] (auto& s)
          { s.effort = 0.0f; },
          &ParameterSnapshot::effort, 0.92f },
        { "effort 1", [] (auto& s)
          { s.effort = 1.0f; },
          &ParameterSnapshot::effort, 0.12f },
        { "effort beyond 1", [] (auto& s)
          { s.effort = 1.5f; },
          &ParameterSnapshot::effort, 0.12f },
        { "motion 0.99", [] (auto& s)
          { s.motion = 0.99f; },
          &ParameterSnapshot::motion, 0.06f },
        { "space 0", [] (auto& s)
          { s.space = 0.0f; },
          &ParameterSnapshot::space, 0.94f },
        { "glue 1", [] (auto& s)
          { s.glue = 1.0f; },
          &ParameterSnapshot::glue, 0.10f },
        { "glue 0", [] (auto& s)
          { s.glue = 0.0f; },
          &ParameterSnapshot::glue, 0.90f },
        { "width 0", [] (auto& s)
          { s.width = 0.0f; },
          &ParameterSnapshot::width, 1.72f },
        { "width 2", [] (auto& s)
          { s.width = 2.0f; },
          &ParameterSnapshot::width, 0.48f },
        { "width 1.5", [] (auto& s)
          { s.width = 1.5f; },
          &ParameterSnapshot::width, 0.5f },
        // An effect on in A is off in B, so B's amount may go further out.
        { "on, amount 0.95", [] (auto& s)
          { s.glitch = true; s.glitchAmount = 0.95f; },
          &ParameterSnapshot::glitchAmount, 0.08f },
        { "on, amount 0.1", [] (auto& s)
          { s.glitch = true; s.glitchAmount = 0.1f; },
          &ParameterSnapshot::glitchAmount, 0.82f },
        { "off, amount 0.5", [] (auto& s)
          { s.reverseAmount = 0.5f; },
          &ParameterSnapshot::reverseAmount, 0.5f },
        { "off, amount 0.9", [] (auto& s)
          { s.microAmount = 0.9f; },
          &ParameterSnapshot::microAmount, 0.22f },
        { "off, amount 0", [] (auto& s)
          { s.microAmount = 0.0f; },
          &ParameterSnapshot::microAmount, 0.62f },
    };

    for (const auto& c : cases)
    {
        ParameterSnapshot a;
        c.setUp (a);
        // Each case starts from a fresh default snapshot, so only the field changed by setUp
        // differs from the default.
        EXPECT_FLOAT_EQ (Access::makeOpposite (a).*c.field, c.expected) << c.name;
    }

    // An effect that is on in A is switched off in B.
    ParameterSnapshot on;
    on.glitch = true;
    EXPECT_FALSE (Access::makeOpposite (on).glitch);
}

// Characters swap in pairs (0 with 4, 1 with 2, 3 with 5), so mapping twice returns the start; -2
// maps like 0 and 9 maps like 5.
TEST (Opposite, MapsEachCharacterAndFocusToItsOpposite)
{
    // Out-of-range indices are limited to the ends first.
    const std::pair<int, int> characters[] = { { 0, 4 }, { 1, 2 }, { 2, 1 }, { 3, 5 }, { 4, 0 }, { 5, 3 }, { -2, 4 }, { 9, 3 } };
    // Focus swaps 0 with 2 and 1 with 3; -1 maps like 0 and 7 maps like 3.
    const std::pair<int, int> focuses[] = { { 0, 2 }, { 1, 3 }, { 2, 0 }, { 3, 1 }, { -1, 2 }, { 7, 1 } };

    for (const auto& [from, to] : characters)
    {
        ParameterSnapshot a;
        a.character = from;
        EXPECT_EQ (Access::makeOpposite (a).character, to) << "character " << from;
    }

    for (const auto& [from, to] : focuses)
    {
        ParameterSnapshot a;
        a.focus = from;
        EXPECT_EQ (Access::makeOpposite (a).focus, to) << "focus " << from;
    }
}

//==============================================================================
struct FlipTest : public EditorFixture
{
    // Every test starts with an open editor; parameter values live in the fixture's processor and
    // survive a close and reopen.
    void SetUp() override { open(); }

    // The toggle is reached through the access class, so its state can be read without clicking
    // it.
    juce::TextButton& flip() { return Access::flipToggle (*editor); }
    void pressFlip() { click (flip()); }

    // Each tick advances a running morph by one step, and eight ticks finish a morph.
    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            Access::tick (*editor);
    }

    // The value a parameter holds after the editor writes v to it.
    float written (const char* id, float v) { return parameter (id).convertFrom0to1 (parameter (id).convertTo0to1 (v)); }

    // Side B of the default sound, reached by a press and a whole morph.
    void goToB()
    {
        pressFlip();
        // Eight ticks complete the morph, so the editor ends on side B and keeps the pair.
        ticks (8);
        ASSERT_TRUE (Access::isB (*editor));
    }

    // The default sound in a new editor, which has no pair.
    void reopenAtDefaults()
    {
        // Parameters are reset between close and open, so the new editor starts from the default
        // sound with no pair.
        close();

        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (p->getDefaultValue());

        open();
    }

    // Arguments in order: a pair exists, side B is active, a morph is running, the flip toggle is
    // on.
    void expectState (bool hasPair, bool isB, bool morphing, bool toggle)
    {
        EXPECT_EQ (Access::hasPair (*editor), hasPair);
        EXPECT_EQ (Access::isB (*editor), isB);
        EXPECT_EQ (Access::morphing (*editor), morphing);
        EXPECT_EQ (flip().getToggleState(), toggle);
    }
};

TEST_F (FlipTest, AMorphGlidesTheSoundAndSwitchesTheRestHalfway)
{
    const ParameterSnapshot a;
    const auto b = Access::makeOpposite (a);
    HostRecorder host (processor);

    expectState (false, false, false, false);
    pressFlip();

    // The press itself writes nothing.
    EXPECT_TRUE (host.changes.empty());
    // Right after the press the pair exists and the toggle is on, but the editor still reports
    // side A until the morph ends.
    expectState (true, false, true, true);

    // The weights follow 3t² − 2t³ with t = tick / 8: tick 1 gives 3 · 0.015625 − 2 · 0.001953125
    // = 0.04296875, and tick 4 gives 0.5.
    const float weights[] = { 0.04296875f, 0.15625f, 0.31640625f, 0.5f, 0.68359375f, 0.84375f, 0.95703125f, 1.0f };

    for (int tick = 1; tick <= 8; ++tick)
    {
        SCOPED_TRACE ("tick " + juce::String (tick));
        Access::tick (*editor);

        const auto s = weights[tick - 1];

        // Each continuous value is expected at A + (B − A) · weight, passed through the
        // parameter's range so that it matches what the parameter stores.
        for (const auto& [id, field] : continuousSnapshotFields)
            EXPECT_EQ (raw (id), written (id, a.*field + (b.*field - a.*field) * s)) << id;

        // Discrete parameters jump to B at tick 4, where the weight reaches 0.5, and then stay
        // there.
        const auto discrete = tick >= 4 ? b : a;
        EXPECT_EQ (raw (ParamIDs::character), (float) discrete.character);
        EXPECT_EQ (raw (ParamIDs::focus), (float) discrete.focus);
        EXPECT_EQ (raw (ParamIDs::reverseGrain), discrete.reverseGrain ? 1.0f : 0.0f);
        EXPECT_EQ (raw (ParamIDs::glitch), discrete.glitch ? 1.0f : 0.0f);
        EXPECT_EQ (raw (ParamIDs::microLoop), discrete.microLoop ? 1.0f : 0.0f);
        // The character is written once, at the switch, and not on every tick.
        EXPECT_EQ (host.count (ParamIDs::character), tick >= 4 ? 1 : 0);

        if (tick < 8)
            expectState (true, false, true, true);
    }

    // Only after tick 8 does the editor report side B and stop morphing.
    expectState (true, true, false, true);
    // The selection buttons follow the new discrete values; B of the default sound is dusty and
    // full.
    EXPECT_TRUE (Access::characterButton (*editor, CharacterIndex::dusty).getToggleState());
    EXPECT_TRUE (Access::focusButton (*editor, FocusIndex::full).getToggleState());

    // Every continuous parameter on every tick and once more at the end;
    // the rest once; nothing as a gesture.
    for (const auto& [id, field] : continuousSnapshotFields)
        EXPECT_EQ (host.count (id), 9) << id;

    for (const auto* id : { ParamIDs::character, ParamIDs::focus, ParamIDs::reverseGrain, ParamIDs::glitch, ParamIDs::microLoop })
        EXPECT_EQ (host.count (id), 1) << id;

    EXPECT_EQ (host.gestures, 0);

    // A morph that has ended writes nothing more.
    const auto heard = host.changes.size();
    // Extra ticks after the morph must add no host changes.
    ticks (5);
    EXPECT_EQ (host.changes.size(), heard);
}

TEST_F (FlipTest, ASecondPressReturnsToSideAExactly)
{
    // A sound with non-default output, mix, character and glitch settings, so the return trip has
    // to restore more than the defaults.
    const std::pair<const char*, float> sound[] = {
        { ParamIDs::effort, 0.81f },
        { ParamIDs::width, 0.4f },
        { ParamIDs::output, -7.5f },
        { ParamIDs::character, 3.0f },
        { ParamIDs::focus, 0.0f },
        { ParamIDs::mix, 0.35f },
        { ParamIDs::glitch, 1.0f },
        { ParamIDs::glitchAmount, 0.01f },
    };

    for (const auto& [id, value] : sound)
        setRaw (id, value);

    // This snapshot is taken before the press; after the morph, the side A that the editor stored
    // must equal it.
    const auto sideA = Access::captureSnapshot (*editor);

    pressFlip();
    ticks (8);
    EXPECT_TRUE (snapshotsEqual (Access::snapshotA (*editor), sideA));
    // The live sound itself has moved away from A.
    EXPECT_FALSE (snapshotsEqual (Access::captureSnapshot (*editor), sideA));

    pressFlip();
    // A second press clears the toggle at once, while side B is still reported until the morph
    // back ends.
    expectState (true, true, true, false);
    ticks (8);

    expectState (true, false, false, false);
    EXPECT_TRUE (snapshotsEqual (Access::captureSnapshot (*editor), sideA));

    // And over to B once more, from the same pair.
    pressFlip();
    ticks (8);
    expectState (true, true, false, true);
    EXPECT_TRUE (snapshotsEqual (Access::snapshotA (*editor), sideA));
}

TEST_F (FlipTest, APressDuringAMorphIsIgnored)
{
    // Only the morph sets the toggle, never a click on its own.
    EXPECT_FALSE (flip().getClickingTogglesState());

    pressFlip();
    ticks (3);

    // A press after three of the eight ticks neither restarts nor reverses the morph, so the step
    // index stays at 3.
    pressFlip();
    EXPECT_EQ (Access::morphStepIndex (*editor), 3);
    expectState (true, false, true, true);

    ticks (5);
    expectState (true, true, false, true);
    // 0.63 is the opposite effort of the default sound, so the first morph finished undisturbed.
    EXPECT_FLOAT_EQ (raw (ParamIDs::effort), 0.63f);
}

// A named UI action that ends the flip pair when no morph is running.
struct PairEndingEvent
{
    const char* name;
    std::function<void (Editor&)> happen;
};

std::vector<PairEndingEvent> pairEndingEvents()
{
    std::vector<PairEndingEvent> events;

    // Each slider getter is wrapped so that the loop below can click any knob or slider the same
    // way.
    const std::pair<const char*, std::function<juce::Slider&(Editor&)>> sliders[] = {
        { "effort", Access::effortKnob },
        { "motion", Access::motionKnob },
        { "space", Access::spaceKnob },
        { "glue", Access::glueKnob },
        { "width", Access::widthKnob },
        { "output", Access::outputKnob },
        { "reverseAmount", Access::reverseAmountSlider },
        { "glitchAmount", Access::glitchAmountSlider },
        { "microAmount", Access::microAmountSlider },
    };

    // A press and a release: the drag starts, whether or not the value moves.
    for (const auto& [name, slider] : sliders)
        events.push_back ({ name, [slider] (Editor& e)
                            { click (slider (e)); } });

    events.push_back ({ "reverse grain switch", [] (Editor& e)
                        { click (Access::reverseGrainButton (e)); } });
    events.push_back ({ "glitch switch", [] (Editor& e)
                        { click (Access::glitchButton (e)); } });
    events.push_back ({ "micro loop switch", [] (Editor& e)
                        { click (Access::microLoopButton (e)); } });
    events.push_back ({ "Deep", [] (Editor& e)
                        { click (Access::characterButton (e, CharacterIndex::deep)); } });
    events.push_back ({ "Full", [] (Editor& e)
                        { click (Access::focusButton (e, FocusIndex::full)); } });
    events.push_back ({ "dice", [] (Editor& e)
                        { click (Access::diceButton (e)); } });
    events.push_back ({ "<", [] (Editor& e)
                        { click (Access::previousPresetButton (e)); } });
    events.push_back ({ ">", [] (Editor& e)
                        { click (Access::nextPresetButton (e)); } });
    events.push_back ({ "a pick from the preset box", [] (Editor& e)
                        {
                            auto& box = Access::presetBox (e);
                            // Picks the next id, with 14 wrapping to 1 and no selection (0) giving
                            // 1; the notification is asynchronous, so pending messages must be
                            // delivered before checking.
                            box.setSelectedId (box.getSelectedId() % 14 + 1, juce::sendNotificationAsync);
                        } });
    return events;
}

TEST_F (FlipTest, EditsThroughTheControlsEndThePairButNotARunningMorph)
{
    for (const auto& event : pairEndingEvents())
    {
        SCOPED_TRACE (event.name);
        // Each event starts from a new editor at the defaults, so no earlier event leaves a pair
        // behind.
        reopenAtDefaults();

        goToB();
        // On side B with the morph finished, the control edit ends the pair and clears the toggle.
        event.happen (*editor);
        deliverPendingMessages();
        expectState (false, false, false, false);

        // Without a pair the toggle is set off again.
        event.happen (*editor);
        deliverPendingMessages();
        expectState (false, false, false, false);

        pressFlip();
        ticks (2);
        // During a morph the same edit leaves both the pair and the morph running, and the morph
        // then completes to B.
        event.happen (*editor);
        deliverPendingMessages();
        expectState (true, false, true, true);

        ticks (6);
        expectState (true, true, false, true);
    }
}

TEST_F (FlipTest, AMorphPullsTheSoundBackOntoItsPath)
{
    pressFlip();
    ticks (2);

    // A randomise before the halfway tick: the morph still lands on side B.
    click (Access::diceButton (*editor));
    // These six ticks make eight in all; the later ticks write path values over the randomised
    // ones, so the end still matches snapshotB.
    ticks (6);

    EXPECT_TRUE (snapshotsEqual (Access::captureSnapshot (*editor), Access::snapshotB (*editor)));
}

TEST_F (FlipTest, HostAutomationKeepsThePair)
{
    goToB();

    // Host-side writes, unlike edits through the controls, keep the pair and side B.
    setRaw (ParamIDs::effort, 0.9f);
    setRaw (ParamIDs::mix, 0.5f);
    setRaw (ParamIDs::character, 1.0f);
    deliverPendingMessages();
    ticks (1);
    expectState (true, true, false, true);

    // The next press morphs from the automated sound to side A.
    pressFlip();
    ticks (1);
    // The first tick runs from the automated 0.9 toward side A's effort of 0.37 at weight
    // 0.04296875: 0.9 − 0.53 · 0.04296875 ≈ 0.8772.
    EXPECT_EQ (raw (ParamIDs::effort), written (ParamIDs::effort, 0.9f + (0.37f - 0.9f) * 0.04296875f));
    // Mix also morphs back to A's 1.0, even though the opposite copied mix when B was made.
    EXPECT_EQ (raw (ParamIDs::mix), written (ParamIDs::mix, 0.5f + (1.0f - 0.5f) * 0.04296875f));
    ticks (7);
    // After eight ticks every field, the automated character included, is back at the default
    // sound.
    EXPECT_TRUE (snapshotsEqual (Access::captureSnapshot (*editor), ParameterSnapshot {}));
}

TEST_F (FlipTest, ClosingTheEditorDuringAMorphLeavesTheLastValues)
{
    pressFlip();
    ticks (5);
    const auto during = Access::captureSnapshot (*editor);

    // Closing mid-morph stops it; the parameters keep their tick-5 values, and the new editor has
    // no pair.
    close();
    open();
    expectState (false, false, false, false);
    EXPECT_TRUE (snapshotsEqual (Access::captureSnapshot (*editor), during));
}
} // namespace
