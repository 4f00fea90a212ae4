/*
 * Tests the editor's randomise action on a freshly opened editor, through the test-access hooks.
 * One test rolls 300 times and checks several things after each roll. Each macro must land in its
 * range on a 0.001 grid, and each texture amount may move only when its switch comes up on. Output
 * and mix must stay put, and the mode buttons must show the new choices. Another test rolls 20000
 * times and compares how often each choice and switch comes up with the expected probability. The
 * last two check that consecutive rolls differ and that exactly 13 writes reach the host, with no
 * gesture.
 */
#include "EditorFixture.h"

#include <cmath>

namespace
{
using Access = QuillobrantineTestAccess;

struct RandomiseTest : public EditorFixture
{
    void SetUp() override { open(); }

    // Checks whether the value is a whole number of thousandths. For example, 0.811 gives 811.0
    // and passes, while 0.8115 gives 811.5, which is off by 0.5 and fails. The 1e-3 tolerance in
    // thousandths absorbs float rounding.
    bool onTheGrid (const char* id)
    {
        const auto thousandths = raw (id) * 1000.0f;
        return std::abs (thousandths - std::round (thousandths)) < 1.0e-3f;
    }
};

TEST_F (RandomiseTest, EveryRollStaysInsideTheMusicalRangesAndOnTheGrid)
{
    // Values that randomise must not touch. They are read back so the exact comparisons later use
    // what was actually stored.
    setRaw (ParamIDs::output, -7.5f);
    setRaw (ParamIDs::mix, 0.35f);
    const auto output = raw (ParamIDs::output);
    const auto mix = raw (ParamIDs::mix);

    struct Range
    {
        const char* id;
        float lo, hi;
    };

    // The bounds are checked with a 1e-6 slack on each side.
    const Range ranges[] = {
        { ParamIDs::effort, 0.24f, 0.82f },
        { ParamIDs::motion, 0.0f, 0.85f },
        { ParamIDs::space, 0.0f, 0.70f },
        { ParamIDs::glue, 0.18f, 0.80f },
        { ParamIDs::width, 0.88f, 1.60f },
    };

    struct Texture
    {
        const char* onOff;
        const char* amount;
        float lo, hi;
    };

    // Each entry pairs a switch with its amount and gives the range the amount is rolled in when
    // the switch comes up on.
    const Texture textures[] = {
        { ParamIDs::reverseGrain, ParamIDs::reverseAmount, 0.10f, 0.32f },
        { ParamIDs::glitch, ParamIDs::glitchAmount, 0.12f, 0.46f },
        { ParamIDs::microLoop, ParamIDs::microAmount, 0.10f, 0.38f },
    };

    for (int roll = 0; roll < 300; ++roll)
    {
        SCOPED_TRACE ("roll " + juce::String (roll));

        // Amounts far outside the rolled ranges, so a kept one shows.
        for (const auto& t : textures)
            setRaw (t.amount, roll % 2 == 0 ? 0.9f : 0.013f);

        // These are read back rather than reusing 0.9 or 0.013, so the unchanged check below
        // compares against the stored values. 0.9 lies above every texture's hi and 0.013 below
        // every lo.
        float before[3];

        for (size_t i = 0; i < 3; ++i)
            before[i] = raw (textures[i].amount);

        Access::randomise (*editor);

        for (const auto& r : ranges)
        {
            EXPECT_GE (raw (r.id), r.lo - 1.0e-6f) << r.id;
            EXPECT_LE (raw (r.id), r.hi + 1.0e-6f) << r.id;
            EXPECT_TRUE (onTheGrid (r.id)) << r.id << " " << raw (r.id);
        }

        for (size_t i = 0; i < 3; ++i)
        {
            const auto& t = textures[i];

            // A switch counts as on above 0.5.
            if (raw (t.onOff) > 0.5f)
            {
                EXPECT_GE (raw (t.amount), t.lo - 1.0e-6f) << t.amount;
                EXPECT_LE (raw (t.amount), t.hi + 1.0e-6f) << t.amount;
            }
            else
            {
                // Exact equality, because an off switch must leave its amount untouched.
                EXPECT_EQ (raw (t.amount), before[i]) << t.amount;
            }

            // A kept amount passes this too: 0.9 and 0.013 are both whole thousandths.
            EXPECT_TRUE (onTheGrid (t.amount)) << t.amount;
        }

        // Randomise never writes output or mix.
        EXPECT_EQ (raw (ParamIDs::output), output);
        EXPECT_EQ (raw (ParamIDs::mix), mix);

        // The mode buttons show the new choices as soon as the roll returns.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (Access::characterButton (*editor, i).getToggleState(), i == (int) raw (ParamIDs::character));

        // The cast truncates the stored index, so only the button at that index may be toggled on.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (Access::focusButton (*editor, i).getToggleState(), i == (int) raw (ParamIDs::focus));
    }
}

TEST_F (RandomiseTest, ChoicesAndSwitchesComeUpAsOftenAsDesigned)
{
    constexpr int rolls = 20000;
    int character[6] {}, focus[4] {};
    int reverse = 0, glitch = 0, micro = 0, reverseAndGlitch = 0, glitchAndMicro = 0;

    for (int roll = 0; roll < rolls; ++roll)
    {
        Access::randomise (*editor);

        // The cast turns the stored choice into a direct index, 0 to 5 for character and 0 to 3
        // for focus.
        ++character[(int) raw (ParamIDs::character)];
        ++focus[(int) raw (ParamIDs::focus)];

        const auto r = raw (ParamIDs::reverseGrain) > 0.5f;
        const auto g = raw (ParamIDs::glitch) > 0.5f;
        const auto m = raw (ParamIDs::microLoop) > 0.5f;
        reverse += r ? 1 : 0;
        glitch += g ? 1 : 0;
        micro += m ? 1 : 0;
        reverseAndGlitch += r && g ? 1 : 0;
        glitchAndMicro += g && m ? 1 : 0;
    }

    // Six standard deviations either side: wide enough never to fail by
    // chance, narrow enough to catch a wrong threshold or a shared draw.
    const auto expectFrequency = [] (int count, double p, const char* what)
    {
        // Binomial spread. For glitch, p = 0.30 gives a mean of 6000 and sd = sqrt(4200) ≈ 64.8,
        // so counts within about ±389 pass. For each character, p = 1/6 gives a mean of about 3333
        // and sd ≈ 52.7, so the band is about ±316.
        const auto sd = std::sqrt (rolls * p * (1.0 - p));
        EXPECT_NEAR (count, rolls * p, 6.0 * sd) << what;
    };

    for (int i = 0; i < 6; ++i)
        expectFrequency (character[i], 1.0 / 6.0, "character");

    for (int i = 0; i < 4; ++i)
        expectFrequency (focus[i], 0.25, "focus");

    expectFrequency (reverse, 0.24, "reverse grain");
    expectFrequency (glitch, 0.30, "glitch");
    expectFrequency (micro, 0.28, "micro loop");
    // A joint count near the product of the two probabilities holds only if the switches are drawn
    // independently; a shared draw would push it towards the smaller single rate.
    expectFrequency (reverseAndGlitch, 0.24 * 0.30, "reverse grain with glitch");
    expectFrequency (glitchAndMicro, 0.30 * 0.28, "glitch with micro loop");
}

TEST_F (RandomiseTest, TwoRollsInARowGiveDifferentSounds)
{
    Access::randomise (*editor);
    const auto first = Access::captureSnapshot (*editor);
    Access::randomise (*editor);
    // Compares whole editor snapshots, so a roll that repeats every value fails.
    EXPECT_FALSE (snapshotsEqual (Access::captureSnapshot (*editor), first));
}

TEST_F (RandomiseTest, EveryWriteReachesTheHostWithoutAGesture)
{
    // Watches the changes the processor reports to the host during the roll.
    HostRecorder host (processor);
    Access::randomise (*editor);

    for (const auto* id : { ParamIDs::effort, ParamIDs::motion, ParamIDs::space, ParamIDs::glue, ParamIDs::width,
                            ParamIDs::character, ParamIDs::focus, ParamIDs::reverseGrain, ParamIDs::glitch,
                            ParamIDs::microLoop, ParamIDs::reverseAmount, ParamIDs::glitchAmount, ParamIDs::microAmount })
        EXPECT_EQ (host.count (id), 1) << id;

    EXPECT_EQ (host.count (ParamIDs::output), 0);
    EXPECT_EQ (host.count (ParamIDs::mix), 0);
    // One change for each of the 13 IDs above, and none for output or mix.
    EXPECT_EQ (host.changes.size(), 13u);
    EXPECT_EQ (host.gestures, 0);
}
} // namespace
