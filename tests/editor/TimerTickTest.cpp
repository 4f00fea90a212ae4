/*
 * Tests the editor's per-tick refresh by calling the tick hook directly, so each step is
 * deterministic and no timer runs. The tests check the text of the value labels, mode buttons
 * following parameters set from outside, spectrum peak holds that rise at once and fall off over
 * ticks, and an animation phase that wraps while keeping its remainder.
 */
#include "EditorFixture.h"

#include <functional>

namespace
{
using Access = QuillobrantineTestAccess;
using Editor = QuillobrantineAudioProcessorEditor;

struct TimerTickTest : public EditorFixture
{
    void SetUp() override { open(); }

    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            Access::tick (*editor);
    }
};

TEST_F (TimerTickTest, ReadOutsShowTheParametersAfterATick)
{
    ticks (1);

    // The labels show the parameter values the editor opened with, after a single tick.
    EXPECT_EQ (Access::reverseAmountValueLabel (*editor).getText(), "26%");
    EXPECT_EQ (Access::glitchAmountValueLabel (*editor).getText(), "18%");
    EXPECT_EQ (Access::microAmountValueLabel (*editor).getText(), "24%");
    EXPECT_EQ (Access::effortValueLabel (*editor).getText(), "37%");
    EXPECT_EQ (Access::motionValueLabel (*editor).getText(), "42%");
    EXPECT_EQ (Access::spaceValueLabel (*editor).getText(), "28%");
    EXPECT_EQ (Access::glueValueLabel (*editor).getText(), "56%");
    EXPECT_EQ (Access::widthValueLabel (*editor).getText(), "118%");
    EXPECT_EQ (Access::outputValueLabel (*editor).getText(), "0.0 dB");

    struct Case
    {
        const char* id;
        float value;
        std::function<juce::Label&(Editor&)> label;
        const char* expected;
    };

    // Exact halves go to the even neighbour.
    const Case cases[] = {
        { ParamIDs::reverseAmount, 0.125f, Access::reverseAmountValueLabel, "12%" },
        { ParamIDs::glitchAmount, 0.375f, Access::glitchAmountValueLabel, "38%" },
        { ParamIDs::microAmount, 0.0f, Access::microAmountValueLabel, "0%" },
        { ParamIDs::width, 2.0f, Access::widthValueLabel, "200%" },
        { ParamIDs::effort, 1.0f, Access::effortValueLabel, "100%" },
        { ParamIDs::output, -24.0f, Access::outputValueLabel, "-24.0 dB" },
        { ParamIDs::output, 3.46f, Access::outputValueLabel, "3.5 dB" },
    };

    // Each case sets one value, ticks once, and checks its label. For example, 0.125 is 12.5%,
    // which shows "12", and 0.375 is 37.5%, which shows "38". Output shows one decimal place, so
    // 3.46 becomes "3.5 dB".
    for (const auto& c : cases)
    {
        setRaw (c.id, c.value);
        ticks (1);
        EXPECT_EQ (c.label (*editor).getText(), c.expected) << c.id << " " << c.value;
    }

    // The amount shows while its texture is off as well as on.
    setRaw (ParamIDs::glitch, 1.0f);
    // The label still reads the 0.375 set in the cases above.
    ticks (1);
    EXPECT_EQ (Access::glitchAmountValueLabel (*editor).getText(), "38%");
}

TEST_F (TimerTickTest, ModeButtonsFollowTheHostOnTheNextTick)
{
    setRaw (ParamIDs::character, 3.0f);
    setRaw (ParamIDs::focus, 0.0f);
    ticks (1);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (Access::characterButton (*editor, i).getToggleState(), i == 3) << i;

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (Access::focusButton (*editor, i).getToggleState(), i == 0) << i;
}

TEST_F (TimerTickTest, PeakHoldsJumpUpAndFallBackSlowly)
{
    auto& bands = processor.spectrumBands;
    const auto& hold = Access::spectrumHold (*editor);

    // The holds are read from the editor after each tick, while the bands are written straight
    // into the processor.
    bands[5] = 1.0f;
    bands[20] = 0.4f;
    ticks (1);
    EXPECT_EQ (hold[5], 1.0f);
    EXPECT_EQ (hold[20], 0.4f);

    bands[5] = 0.0f;
    ticks (1);
    // After the band drops, the hold falls to 0.963 after one tick and to about 0.683 after ten.
    // It is still above zero after 81 ticks and reaches exactly zero on tick 82.
    EXPECT_FLOAT_EQ (hold[5], 0.963f);
    ticks (9);
    EXPECT_NEAR (hold[5], 0.683f, 0.001f);
    ticks (71);
    EXPECT_GT (hold[5], 0.0f) << "after 81 ticks";
    ticks (1);
    EXPECT_EQ (hold[5], 0.0f) << "after 82 ticks";

    // A hold never falls below the band it holds.
    EXPECT_EQ (hold[20], 0.4f);
    // A band that never rose keeps its hold at zero.
    EXPECT_EQ (hold[0], 0.0f);
}

TEST_F (TimerTickTest, TheAnimationPhaseWrapsAndKeepsItsSurplus)
{
    ticks (114);
    // 114 × 0.055 = 6.27, which is still below 2π, so no wrap has happened yet.
    EXPECT_NEAR (Access::animPhase (*editor), 114 * 0.055f, 1.0e-4f);

    ticks (1);
    // One more tick gives 6.325, and wrapping subtracts 2π (about 6.2832), leaving about 0.0418
    // rather than resetting to zero.
    EXPECT_NEAR (Access::animPhase (*editor), 0.0418f, 1.0e-4f);
}
} // namespace
