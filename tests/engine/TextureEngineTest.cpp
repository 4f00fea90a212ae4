/*
 * Checks the processor's texture stage (reverse grain, glitch grain and micro loop) in two ways.
 * First it compares the stage's formulas with fixed frame counts and with the standard library's
 * fmod and tanhf. Then it runs blocks through the stage to check pass-through, history writing,
 * fades, grain timing, loop teardown, channel handling, determinism and a stored excerpt. Helpers
 * build a prepared processor, set the three fades and feed seeded noise. Tests whose outcome
 * depends on the processor's own draws seed its generator first, because each grain and loop
 * choice consumes those draws in order. The last tests drive the full processBlock path at extreme
 * settings and count heap allocations.
 */
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "Signals.h"
#include "TestAccess.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using Access = QuillobrantineTestAccess;

namespace
{
// Sample rate most tests run at; millisecond figures below become frames by multiplying by 48.
constexpr double rate = 48000.0;
// History length the formulas are given at 48 kHz, two seconds of frames. It is the same figure
// the beat-length test computes as max (ceil (2 x rate), 4096).
constexpr int historyAt48k = 96000;

// Arguments of one call to the texture stage: three switches, three amounts, effort and motion. A
// default-constructed value has every switch off, which the pass-through tests rely on.
struct Textures
{
    bool reverseOn = false, glitchOn = false, microOn = false;
    float reverseAmount = 0.26f, glitchAmount = 0.18f, microAmount = 0.24f;
    float effort = 0.37f, motion = 0.42f;
};

// Every switch on, every amount and effort at 1, and motion at 0.
constexpr Textures allOnAtFull { true, true, true, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f };

// Prepares the processor so its history and texture state are sized before the stage runs. The
// test of unprepared use builds its processor without this helper.
std::unique_ptr<QuillobrantineAudioProcessor> makePrepared (double sampleRate = rate, int maximumBlock = 2048)
{
    auto p = std::make_unique<QuillobrantineAudioProcessor>();
    p->prepareToPlay (sampleRate, maximumBlock);
    return p;
}

// Calls the texture stage directly with explicit switches and amounts, not through processBlock.
// The field order of Textures matches the argument order of the access call.
void runTextures (QuillobrantineAudioProcessor& p, juce::AudioBuffer<float>& buffer, const Textures& t)
{
    Access::processGrainEffects (p, buffer, t.reverseOn, t.glitchOn, t.microOn,
                                 t.reverseAmount, t.glitchAmount, t.microAmount, t.effort, t.motion);
}

// Sets all three texture fades at once. At 1, a switched-on texture plays at full strength from
// the first frame instead of fading in over 1680 frames.
void setAllFades (QuillobrantineAudioProcessor& p, float value)
{
    Access::reverseFade (p) = value;
    Access::glitchFade (p) = value;
    Access::microFade (p) = value;
}

// Feeds numBlocks blocks of seeded noise through the texture stage alone and
// returns every output sample, channel after channel within each block.
std::vector<float> textureRun (QuillobrantineAudioProcessor& p, const Textures& t, int numChannels, int numBlocks,
                               int blockSize, juce::int64 inputSeed)
{
    // The input has its own generator, so the input sequence stays the same however many values
    // the processor draws from its own.
    juce::Random input (inputSeed);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    std::vector<float> output;

    // Output goes block by block, and each block holds channel 0's frames followed by channel 1's.
    // goldenExcerpt indexes it in that layout.
    for (int b = 0; b < numBlocks; ++b)
    {
        signals::fillNoise (buffer, input, 0.5f);
        runTextures (p, buffer, t);

        for (int channel = 0; channel < numChannels; ++channel)
            output.insert (output.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + blockSize);
    }

    return output;
}
} // namespace

//==============================================================================
TEST (TextureFormulas, AmountCurvePassesThroughItsPoints)
{
    // Points the amount curve must hit. It maps 0.6 to 0.48 and 0.85 to 0.74, fixes both ends, and
    // clamps -0.5 to 0 and 1.5 to 1.
    const struct
    {
        float x, expected;
    } cases[] = {
        { 0.0f, 0.0f },
        { 0.18f, 0.124628f },
        { 0.26f, 0.18814f },
        { 0.5f, 0.391344f },
        { 0.6f, 0.48f },
        { 0.85f, 0.74f },
        { 1.0f, 1.0f },
        { -0.5f, 0.0f },
        { 1.5f, 1.0f },
    };

    // A tolerance of 2e-6 leaves room only for float rounding of the listed values.
    for (const auto& c : cases)
        EXPECT_NEAR (Access::amountCurve (c.x), c.expected, 2.0e-6f) << "x = " << c.x;

    // No jump where the pieces meet.
    for (const auto joint : { 0.6f, 0.85f })
        EXPECT_NEAR (Access::amountCurve (joint - 1.0e-4f), Access::amountCurve (joint + 1.0e-4f), 1.0e-4f) << joint;
}

// Expected grain lengths are in frames. The grain is never shorter than 256 frames and never
// longer than a third of the history, as the last two cases show.
TEST (TextureFormulas, ReverseGrainLength)
{
    const struct
    {
        float amount, motion;
        double sampleRate;
        int history, expected;
    } cases[] = {
        { 0.26f, 0.42f, rate, historyAt48k, 7269 },
        { 1.0f, 0.0f, rate, historyAt48k, 5808 },
        { 0.26f, 0.42f, 1000.0, 4096, 256 }, // 151 frames: raised to the shortest grain
        { 0.26f, 0.42f, rate, 9000, 3000 }, // limited to a third of the memory
    };

    // The curve is applied here, before the call. beatLengthFor instead receives the raw amount.
    for (const auto& c : cases)
        EXPECT_EQ (Access::reverseGrainLength (Access::amountCurve (c.amount), c.motion, c.sampleRate, c.history), c.expected)
            << c.amount << " " << c.motion << " " << c.sampleRate;
}

// At 120 BPM and 48 kHz a beat is 24000 frames, and the raw amount selects a whole, half, quarter
// or eighth beat. The steps fall between 0.49 and 0.5, between 0.95 and 0.96, and somewhere at or
// below 0.82.
TEST (TextureFormulas, BeatLengthFollowsTempoAndUncurvedAmount)
{
    const struct
    {
        float amount;
        double bpm, sampleRate;
        int expected;
    } cases[] = {
        { 0.24f, 120.0, rate, 24000 },
        { 0.5f, 120.0, rate, 12000 },
        { 0.49f, 120.0, rate, 24000 },
        { 0.82f, 120.0, rate, 6000 },
        { 0.96f, 120.0, rate, 3000 },
        { 0.95f, 120.0, rate, 6000 },
        { 1.5f, 120.0, rate, 3000 }, // clamped, not curved
        { 0.96f, 300.0, rate, 1200 },
        { 0.24f, 30.0, rate, 24000 }, // a 96000-frame beat, limited to a quarter of the memory
        { 0.24f, 400.0, rate, 9600 }, // tempo clamped to 300
        { 0.24f, 90.0, 44100.0, 22050 }, // E / 4 of 88200
        { 0.96f, 300.0, 1000.0, 192 }, // 25 frames: raised to the shortest loop
        { 0.24f, 115.0, 1000.0, 522 }, // 521.74 rounds to the nearest frame
    };

    for (const auto& c : cases)
    {
        // History size the expected values assume: 96000 at 48 kHz, 88200 at 44.1 kHz, and the
        // 4096 floor at 1000 Hz. For example, a 30 BPM beat of 96000 frames is limited to 96000 /
        // 4 = 24000.
        const auto history = std::max ((int) std::ceil (2.0 * c.sampleRate), 4096);
        EXPECT_EQ (Access::beatLengthFor (c.amount, c.bpm, c.sampleRate, history), c.expected)
            << c.amount << " at " << c.bpm << " BPM, " << c.sampleRate << " Hz";
    }
}

TEST (TextureFormulas, MicroLoopLengthAndPasses)
{
    const struct
    {
        // Lengths are the beat times the factor, with the result limited to a third of the
        // 96000-frame history and raised to at least 192 frames.
        int beat;
        float factor;
        int expected;
    } lengths[] = {
        { 24000, 2.0f, 32000 }, // limited to E / 3
        { 24000, 0.5f, 12000 },
        { 3000, 0.25f, 750 },
        { 300, 0.5f, 192 },
        { 1001, 0.5f, 500 }, // 500.5: halves go to the even neighbour
        { 1003, 0.5f, 502 }, // 501.5
    };

    for (const auto& c : lengths)
        EXPECT_EQ (Access::microLoopLength (c.beat, c.factor, historyAt48k), c.expected) << c.beat << " x " << c.factor;

    // The curved default amount is needed below by the pass and crossfade formulas, which take the
    // curved value.
    const auto defaultCurved = Access::amountCurve (0.24f);
    EXPECT_NEAR (defaultCurved, 0.172f, 0.0005f);

    // 4 + nextInt (3): four to six passes.
    EXPECT_EQ (Access::microLoopFewestPasses (defaultCurved), 4);
    EXPECT_EQ (Access::microLoopPassChoices (defaultCurved), 3);
    // At full amount the same form, 3 + nextInt (6), gives three to eight passes.
    EXPECT_EQ (Access::microLoopFewestPasses (1.0f), 3);
    EXPECT_EQ (Access::microLoopPassChoices (1.0f), 6);

    // Crossfade lengths in frames at 48 kHz. At a 5 Hz rate the length still comes out at one
    // frame, never zero.
    EXPECT_EQ (Access::microLoopCrossfadeLength (defaultCurved, rate), 7855);
    EXPECT_EQ (Access::microLoopCrossfadeLength (1.0f, rate), 4080);
    EXPECT_EQ (Access::microLoopCrossfadeLength (0.5f, 5.0), 1);
}

TEST (TextureFormulas, GlitchGrainLengthSpanAndPause)
{
    // The glitch formulas take the curved amount; the raw 0.18 curves to about 0.1246.
    const auto curved = Access::amountCurve (0.18f);

    // At the default amount grains last 60.5 to 203.3 ms.
    EXPECT_NEAR (Access::glitchGrainLength (0.0f, curved, rate, historyAt48k) / 48.0, 60.5, 0.1);
    EXPECT_NEAR (Access::glitchGrainLength (0.9999999f, curved, rate, historyAt48k) / 48.0, 203.3, 0.1);

    // Never shorter than 96 frames, never longer than an eighth of the memory.
    EXPECT_EQ (Access::glitchGrainLength (0.0f, 1.0f, 1000.0, 4096), 96);
    EXPECT_EQ (Access::glitchGrainLength (0.9999999f, 0.0f, rate, 8000), 1000);

    // Pauses 557 to 1047 ms at the default amount.
    EXPECT_NEAR (Access::glitchPause (0.0f, curved, rate) / 48.0, 557.3, 0.2);
    EXPECT_NEAR (Access::glitchPause (0.9999999f, curved, rate) / 48.0, 1046.6, 0.2);

    // Each expected span is a reach minus the grain length passed in. The reach is 9232 at the
    // default amount, the history minus 2 at full amount with a 20000-frame history, and the grain
    // plus 32 when the reach would be shorter.
    const auto span = Access::glitchStartSpan (curved, rate, historyAt48k, 3000);
    EXPECT_EQ (span, 9232 - 3000);
    EXPECT_EQ (Access::glitchStartSpan (curved, 1000.0, 4096, 600), 32); // raised to the grain plus 32
    EXPECT_EQ (Access::glitchStartSpan (1.0f, rate, 20000, 1000), 20000 - 2 - 1000);
}

// The loop's remainder must be std::fmod to the bit: positions a loop reads
// (whole and fractional, up to several spans past the end), values just either
// side of a multiple of the span, negative and non-finite ones the library
// handles, and arbitrary bit patterns.
TEST (TextureFormulas, LoopRemainderIsTheLibrarysFmod)
{
    juce::Random random (41);
    int mismatches = 0;

    // Compares the access remainder with std::fmod for one pair and counts every disagreement.
    const auto check = [&] (float x, float y)
    {
        const auto expected = std::fmod (x, y);
        const auto actual = Access::loopRemainder (x, y);

        // Bits are compared, so returning +0 where fmod gives -0 counts as a mismatch. A NaN
        // result only has to be NaN, whatever its payload.
        if (std::isnan (expected) ? ! std::isnan (actual) : std::memcmp (&expected, &actual, sizeof (float)) != 0)
            if (++mismatches <= 5)
                ADD_FAILURE() << std::hexfloat << "fmod (" << x << ", " << y << "): " << expected << ", got " << actual;
    };

    for (int i = 0; i < 100000; ++i)
    {
        // Spans from 192 to 32000 frames; the upper bound of the range is excluded.
        const auto span = (float) random.nextInt ({ 192, 32001 });
        // Positions reach up to 800000 frames, so with short spans the position lies many spans
        // past the end.
        check ((float) random.nextInt (200000) * random.nextFloat() * 4.0f, span);

        // Multiples of a fractional span (span x 0.37). Their float neighbours below and above
        // test the boundary where the quotient changes by one.
        const auto multiple = (float) random.nextInt (64) * span * 0.37f;
        check (std::nextafter (multiple, 0.0f), span * 0.37f);
        check (std::nextafter (multiple, INFINITY), span * 0.37f);

        // Clearing the sign bit keeps x and y non-negative, while still producing subnormals,
        // infinities and NaN patterns among the random bits.
        const auto bitsX = random.nextInt() & 0x7fffffff, bitsY = random.nextInt() & 0x7fffffff;
        float x, y;
        std::memcpy (&x, &bitsX, sizeof (x));
        std::memcpy (&y, &bitsY, sizeof (y));
        check (x, y);
    }

    // Zero, negative zero, a negative value, a value far beyond the span, infinity and NaN against
    // the shortest span.
    for (const auto x : { 0.0f, -0.0f, -5.5f, 3.0e9f, INFINITY, NAN })
        check (x, 192.0f);

    // A zero divisor makes fmod return NaN, and an infinite divisor makes it return x unchanged;
    // the remainder must do the same.
    check (5.0f, 0.0f);
    check (5.0f, INFINITY);
    EXPECT_EQ (mismatches, 0);
}

// The resonators' tanh gives the library's tanhf to the bit nearly always and
// is never more than three float steps from it where it computes its own
// (floats between 2^-25 and 2, in steps that reach every exponent); elsewhere
// (tiny, zero, beyond 2, infinite, NaN) it is tanhf.
TEST (TextureFormulas, ResonatorTanhIsTanhfOrWithinThreeSteps)
{
    // For two floats of the same sign, the difference of their bit patterns read as integers is
    // the number of representable floats between them.
    const auto stepsApart = [] (float a, float b)
    {
        std::int32_t bitsA, bitsB;
        std::memcpy (&bitsA, &a, sizeof (a));
        std::memcpy (&bitsB, &b, sizeof (b));
        return std::abs ((std::int64_t) bitsA - (std::int64_t) bitsB);
    };

    int mismatches = 0, inexact = 0, checked = 0;

    const auto report = [&] (float x, float expected, float actual)
    {
        if (++mismatches <= 5)
            ADD_FAILURE() << std::hexfloat << "tanh (" << x << "): " << expected << ", got " << actual;
    };

    // The bounds are the bit patterns of 2^-25 and 2.0. The odd step of 97 lands on varied
    // mantissas in every exponent between them, and each value is tried with both signs.
    for (std::uint32_t bits = 0x33000000u; bits <= 0x40000000u; bits += 97)
    {
        for (const auto sign : { 0u, 0x80000000u })
        {
            const auto pattern = bits | sign;
            float x;
            std::memcpy (&x, &pattern, sizeof (x));

            const auto expected = std::tanh (x), actual = Access::resonatorTanh (x);
            const auto steps = stepsApart (expected, actual);
            ++checked;

            if (steps > 0)
                ++inexact;

            if (steps > 3)
                report (x, expected, actual);
        }
    }

    // Outside the range the resonators compute themselves, the result must equal tanhf bit for
    // bit.
    for (const auto x : { 0.0f, -0.0f, 1.0e-30f, -2.9e-8f, 2.0000002f, -2.5f, 9.0f, -30.0f, 1.0e30f, INFINITY, -INFINITY })
    {
        const auto expected = std::tanh (x), actual = Access::resonatorTanh (x);

        if (std::memcmp (&expected, &actual, sizeof (float)) != 0)
            report (x, expected, actual);
    }

    EXPECT_TRUE (std::isnan (Access::resonatorTanh (NAN)));
    EXPECT_EQ (mismatches, 0);
    // Besides the three-step bound, fewer than one in 25 of the checked values may differ from
    // tanhf at all.
    EXPECT_LT (inexact, checked / 25);
}

// The taps summed four at a time must be the taps read one by one, as the
// loop plays them: speeds from the sets (reversed too), offsets up to a third
// of a span, the second channel's shift, positions past the span and starts
// near the end of the history so that reads wrap around it.
TEST (TextureFormulas, ResonatorTapsInLanesAreTheTapsOneByOne)
{
    constexpr int length = 4096;
    std::vector<float> history (length);
    juce::Random random (23);

    for (auto& sample : history)
        sample = random.nextFloat() * 2.0f - 1.0f;

    // Reference read: wraps the position into the history by whole lengths, then interpolates
    // linearly, taking index 0 as the neighbour of the last sample.
    const auto readHistory = [&] (float position)
    {
        const auto size = (float) length;

        while (position < 0.0f)
            position += size;

        while (position >= size)
            position -= size;

        const auto index = (int) position;
        const auto next = index + 1 < length ? index + 1 : 0;
        return history[(size_t) index] + (history[(size_t) next] - history[(size_t) index]) * (position - (float) index);
    };

    // Reference tap sum: each tap's time is wrapped into [0, span) before reading, and taps are
    // added in order k = 0 to 3. The bitwise check means the order of addition matters.
    const auto oneByOne = [&] (float position, float span, float start, const std::array<float, 4>& speeds,
                               const std::array<float, 4>& offsets, bool shifted)
    {
        auto sum = 0.0f;

        for (size_t k = 0; k < 4; ++k)
        {
            auto t = position * speeds[k] + offsets[k];

            if (shifted)
                t += ((float) k * 0.012f + 0.016f) * span;

            while (t < 0.0f)
                t += span;

            while (t >= span)
                t -= span;

            sum += readHistory (start + t);
        }

        return sum;
    };

    const float speedSet[] = { 0.5f, 0.6666667f, 0.75f, 1.0f, 1.3333334f, 1.5f, 2.0f };
    int mismatches = 0;

    const auto check = [&] (float position, float span, float start, const std::array<float, 4>& speeds,
                            const std::array<float, 4>& offsets, bool shifted)
    {
        const auto expected = oneByOne (position, span, start, speeds, offsets, shifted);
        const auto actual = Access::resonatorTapSum (history.data(), length, position, span, start, speeds, offsets, shifted);

        if (std::memcmp (&expected, &actual, sizeof (float)) != 0 && ++mismatches <= 5)
            ADD_FAILURE() << std::hexfloat << "position " << position << ", span " << span << ", start " << start
                          << (shifted ? ", shifted" : "") << ": " << expected << ", got " << actual;
    };

    // Taps landing exactly on the span and on the end of the history, and
    // reversed taps far below zero.
    check (0.0f, 1000.0f, 100.0f, { 1.0f, 1.0f, 1.0f, 1.0f }, { 1000.0f, 0.0f, 500.0f, 999.0f }, false);
    // Starting 500 frames before the end, offset 500 reads exactly at the history's length and
    // wraps to index 0. Offset 999.5 interpolates across the end.
    check (0.0f, 1000.0f, (float) length - 500.0f, { 1.0f, 1.0f, 1.0f, 1.0f }, { 500.0f, 499.0f, 0.0f, 999.5f }, false);
    // With speed -2 from position 2999, the tap time is -5998 + 300 before the shift, several
    // spans below zero, so it must wrap repeatedly.
    check (2999.0f, 1000.0f, 3000.0f, { -2.0f, -1.0f, 2.0f, -0.5f }, { 300.0f, 100.0f, 0.0f, 333.0f }, true);

    for (int i = 0; i < 20000; ++i)
    {
        // Spans from 192 up to just under a third of the history, matching the micro loop's
        // limits.
        const auto span = (float) random.nextInt ({ 192, length / 3 });
        const auto start = (float) random.nextInt (length);
        // Every third case places the position up to three spans out, so the tap times need more
        // than one wrap.
        const auto position = random.nextFloat() * span * (i % 3 == 0 ? 3.0f : 1.0f);
        std::array<float, 4> speeds, offsets;

        for (size_t k = 0; k < 4; ++k)
        {
            // Speeds come from the same set as the grain speeds, and about one in eight is
            // reversed.
            speeds[k] = speedSet[random.nextInt ((int) std::size (speedSet))] * (random.nextInt (8) == 0 ? -1.0f : 1.0f);
            // Offsets from 0.1 to 0.34 of the span, reaching about a third of it.
            offsets[k] = (random.nextFloat() * 0.24f + 0.1f) * span;
        }

        for (const auto shifted : { false, true })
            check (position, span, start, speeds, offsets, shifted);
    }

    EXPECT_EQ (mismatches, 0);
}

TEST (TextureFormulas, GrainSpeedsComeFromTheirSets)
{
    auto p = makePrepared();
    // The draws below depend on this seed, so the counts are reproducible.
    Access::random (*p).setSeed (99);

    std::map<float, int> withOctave, withoutOctave;

    for (int i = 0; i < 4000; ++i)
    {
        // The two calls alternate on one generator, so each set is sampled from an interleaved
        // stream of draws.
        ++withOctave[Access::chooseGrainSpeed (*p, 0.9f, true)];
        ++withoutOctave[Access::chooseGrainSpeed (*p, 0.9f, false)];
    }

    const std::vector<float> all { 0.5f, 0.6666667f, 0.75f, 1.0f, 1.3333334f, 1.5f, 2.0f };
    const std::vector<float> noOctave { 0.6666667f, 0.75f, 1.0f, 1.3333334f, 1.5f };

    std::vector<float> seen;
    for (const auto& [speed, count] : withOctave)
        seen.push_back (speed);
    // A std::map iterates its keys in ascending order, so seen lists the distinct speeds sorted.
    // With the octave allowed, all seven speeds must appear.
    EXPECT_EQ (seen, all);

    seen.clear();
    for (const auto& [speed, count] : withoutOctave)
        seen.push_back (speed);
    // Without the octave, 0.5 and 2.0 must never be drawn.
    EXPECT_EQ (seen, noOctave);

    // A low amount makes the plain speed likelier.
    auto plain = 0;
    for (int i = 0; i < 4000; ++i)
        plain += juce::exactlyEqual (Access::chooseGrainSpeed (*p, 0.0f, true), 1.0f) ? 1 : 0;
    // At amount 0 the plain speed should be drawn in about 74 percent of 4000 draws, within three
    // percentage points.
    EXPECT_NEAR (plain / 4000.0, 0.58 + 0.16, 0.03);
}

//==============================================================================
TEST (TextureEngine, AllOffPassesThroughAndKeepsWritingHistory)
{
    auto p = makePrepared();
    juce::Random input (3);
    juce::AudioBuffer<float> buffer (2, 700);
    // Seeding here lets the final check prove that the idle stage drew nothing.
    Access::random (*p).setSeed (5);

    for (int b = 0; b < 3; ++b)
    {
        signals::fillNoise (buffer, input, 0.8f);
        // Copy taken before processing, so both the output and the history can be compared with
        // the input.
        juce::AudioBuffer<float> original (buffer);

        runTextures (*p, buffer, Textures {});

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 700; ++i)
            {
                ASSERT_EQ (buffer.getSample (channel, i), original.getSample (channel, i));
                // Starting from write position 0, block b fills history frames b x 700 onward on
                // both channels.
                ASSERT_EQ (Access::history (*p).getSample (channel, b * 700 + i), original.getSample (channel, i));
            }
    }

    // Three blocks of 700 frames move the write position to 2100. Every grain and loop counter
    // below stays at its initial zero.
    EXPECT_EQ (Access::historyWritePos (*p), 2100);
    EXPECT_EQ (Access::reverseCounter (*p), 0.0f);
    EXPECT_EQ (Access::glitchIndex (*p), 0);
    EXPECT_EQ (Access::glitchCountdown (*p), 0);
    EXPECT_EQ (Access::loopPos (*p), 0);
    EXPECT_EQ (Access::loopPassCount (*p), 0);
    EXPECT_EQ (Access::loopLength (*p), 0);

    // Nothing was drawn.
    juce::Random reference (5);
    // A fresh generator with the same seed gives the same next value only if the processor's
    // generator was never advanced.
    EXPECT_EQ (Access::random (*p).nextInt(), reference.nextInt());
}

// An idle block that runs past the end of the memory goes on at its start, as
// the frames one by one would.
TEST (TextureEngine, IdleBlockWrapsAroundTheEndOfTheHistory)
{
    auto p = makePrepared();
    const auto length = Access::history (*p).getNumSamples();
    // Only 300 frames remain before the end, so the 700-frame block writes its last 400 frames at
    // the start of the history.
    Access::historyWritePos (*p) = length - 300;

    juce::Random input (8);
    juce::AudioBuffer<float> buffer (2, 700);
    signals::fillNoise (buffer, input, 0.8f);
    const juce::AudioBuffer<float> original (buffer);

    runTextures (*p, buffer, Textures {});

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 700; ++i)
        {
            ASSERT_EQ (buffer.getSample (channel, i), original.getSample (channel, i));
            ASSERT_EQ (Access::history (*p).getSample (channel, (length - 300 + i) % length), original.getSample (channel, i)) << i;
        }

    // 700 frames written from length - 300 leave the write position at 400.
    EXPECT_EQ (Access::historyWritePos (*p), 400);
}

TEST (TextureEngine, UnpreparedOrChannelLessCallChangesNothing)
{
    QuillobrantineAudioProcessor unprepared;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 3, 0.5f);
    // Even with every texture on at full, an unprepared processor leaves the buffer and its write
    // position unchanged.
    runTextures (unprepared, buffer, allOnAtFull);
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);
    EXPECT_EQ (Access::historyWritePos (unprepared), 0);

    auto p = makePrepared();
    // Fades are set to 0.5 so that any update during a call without channels would show as a
    // changed value.
    setAllFades (*p, 0.5f);
    juce::AudioBuffer<float> noChannels (0, 64);
    runTextures (*p, noChannels, allOnAtFull);
    EXPECT_EQ (Access::historyWritePos (*p), 0);
    EXPECT_EQ (Access::reverseFade (*p), 0.5f);
}

//==============================================================================
struct FadeCase
{
    const char* name;
    const char* switchId;
    // Accessor returning a reference to one texture's fade, so a single test body can read or set
    // any of the three.
    float& (*fade) (QuillobrantineAudioProcessor&);
    // Arguments that switch on only this case's texture.
    Textures on;
};

class TextureFade : public ::testing::TestWithParam<FadeCase>
{
};

TEST_P (TextureFade, OnAtPreparationPlaysFullFromTheFirstBlock)
{
    const auto& c = GetParam();
    QuillobrantineAudioProcessor p;
    signals::setParameter (p, c.switchId, 1.0f);
    p.prepareToPlay (rate, 512);

    EXPECT_EQ (c.fade (p), 1.0f);
    // The other two fades must be 0, because their switches are off.
    EXPECT_EQ (Access::reverseFade (p) + Access::glitchFade (p) + Access::microFade (p), 1.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random input (1);
    signals::fillNoise (buffer, input, 0.5f);
    runTextures (p, buffer, c.on);
    // A fade already at 1 stays at 1 while the texture stays on.
    EXPECT_EQ (c.fade (p), 1.0f);
}

TEST_P (TextureFade, SwitchingFadesOver35Milliseconds)
{
    const auto& c = GetParam();
    auto p = makePrepared();
    juce::AudioBuffer<float> buffer (2, 840);
    juce::Random input (1);

    const auto runFrames = [&] (int frames, const Textures& t)
    {
        // Resizing with avoidReallocating set, so the buffer shrinks or grows within its existing
        // storage.
        buffer.setSize (2, frames, false, false, true);
        signals::fillNoise (buffer, input, 0.5f);
        runTextures (*p, buffer, t);
    };

    ASSERT_EQ (c.fade (*p), 0.0f);

    // 1680 frames at 48 kHz from one end to the other.
    runFrames (840, c.on);
    EXPECT_NEAR (c.fade (*p), 0.5f, 1.0e-4f);
    runFrames (830, c.on);
    EXPECT_LT (c.fade (*p), 1.0f);
    runFrames (20, c.on);
    EXPECT_EQ (c.fade (*p), 1.0f);

    // Switching off ramps down at the same rate: 0.5 after 840 frames, above 0 after 1670, and
    // exactly 0 after 1690.
    runFrames (840, Textures {});
    EXPECT_NEAR (c.fade (*p), 0.5f, 1.0e-4f);
    runFrames (830, Textures {});
    EXPECT_GT (c.fade (*p), 0.0f);
    runFrames (20, Textures {});
    EXPECT_EQ (c.fade (*p), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (EachTexture, TextureFade,
                          ::testing::Values (FadeCase { "Reverse", ParamIDs::reverseGrain, &Access::reverseFade, { true, false, false } },
                                             FadeCase { "Glitch", ParamIDs::glitch, &Access::glitchFade, { false, true, false } },
                                             FadeCase { "Micro", ParamIDs::microLoop, &Access::microFade, { false, false, true } }),
                          [] (const auto& testInfo)
                          { return std::string (testInfo.param.name); });

TEST (TextureEngine, ReverseGrainAtFullFadeFromTheFirstFrame)
{
    QuillobrantineAudioProcessor p;
    signals::setParameter (p, ParamIDs::reverseGrain, 1.0f);
    p.prepareToPlay (rate, 512);

    const Textures t { true, false, false };
    // Per-block values for a mono block with only reverse on; reverseBase is the depth the
    // expected value uses.
    const auto values = Access::textureBlockValues (p, 1, true, false, false, t.reverseAmount, t.glitchAmount,
                                                    t.microAmount, t.effort, t.motion);

    juce::AudioBuffer<float> buffer (1, 16);
    for (int i = 0; i < 16; ++i)
        buffer.setSample (0, i, 0.5f);

    runTextures (p, buffer, t);

    // The first frame pulls toward the silent memory with the window's floor of 0.2.
    EXPECT_NEAR (buffer.getSample (0, 0), 0.5f * (1.0f - 0.2f * values.reverseBase), 1.0e-7f);
}

//==============================================================================
TEST (TextureEngine, ReverseGrainHoldsTheSampleBeforeTheGrainBegan)
{
    auto p = makePrepared();
    Access::reverseFade (*p) = 1.0f;

    const Textures t { true, false, false };
    const auto values = Access::textureBlockValues (*p, 1, true, false, false, t.reverseAmount, t.glitchAmount,
                                                    t.microAmount, t.effort, t.motion);
    const auto length = values.reverseLength;
    // Matches the 7269 frames from the grain-length test at the same amount and motion.
    ASSERT_EQ (length, 7269);

    // Three whole grains plus 500 frames, fed in 1000-frame blocks, so grain boundaries fall
    // inside blocks.
    const auto totalFrames = 3 * length + 500;
    std::vector<float> input ((size_t) totalFrames);
    juce::Random noise (11);
    for (auto& x : input)
        x = noise.nextFloat() * 2.0f - 1.0f;

    juce::AudioBuffer<float> buffer (1, 1000);

    for (int start = 0; start < totalFrames; start += 1000)
    {
        const auto frames = std::min (1000, totalFrames - start);
        buffer.setSize (1, frames, false, false, true);
        buffer.copyFrom (0, 0, input.data() + start, frames);
        runTextures (*p, buffer, t);

        for (int i = 0; i < frames; ++i)
        {
            const auto frame = start + i;
            // Grains follow each other back to back from frame 0, so a frame's place in its grain
            // is the frame number modulo the grain length.
            const auto position = frame % length;
            const auto grainStart = frame - position;
            // Each grain holds the input sample from the frame just before it starts. The first
            // grain holds 0, because the history was empty.
            const auto held = grainStart == 0 ? 0.0f : input[(size_t) grainStart - 1];
            // Hann window over length - 1, so it is 0 at the grain's first frame and 1 at its
            // middle frame, 3634.
            const auto window = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) position / (float) (length - 1));
            const auto x = input[(size_t) frame];
            // The output moves from x toward the held sample by (window x 0.8 + 0.2) x
            // reverseBase. At the middle frame that factor is the full reverseBase.
            const auto expected = x + (held - x) * (window * 0.8f + 0.2f) * values.reverseBase;

            ASSERT_NEAR (buffer.getSample (0, i), expected, 1.0e-6f) << "frame " << frame;
        }
    }
}

//==============================================================================
TEST (TextureEngine, GlitchGrainPlaysThenPausesForTheDrawnCountdown)
{
    auto p = makePrepared();
    Access::glitchFade (*p) = 1.0f;
    // The drawn grain length and pause depend on this seed.
    Access::random (*p).setSeed (61);

    const Textures t { false, true, false };
    // One stereo frame per call, so counters can be checked frame by frame.
    juce::AudioBuffer<float> frame (2, 1);
    juce::Random input (62);

    const auto step = [&]
    {
        signals::fillNoise (frame, input, 0.5f);
        runTextures (*p, frame, t);
    };

    // The first active frame starts a grain at once and plays its first sample.
    step();
    const auto length = Access::glitchLength (*p);
    const auto pause = Access::glitchCountdown (*p);
    EXPECT_EQ (Access::glitchIndex (*p), 2);
    // The bounds are the formula test's ranges at the default amount (60.5 to 203.3 ms for grains,
    // 557 to 1047 ms for pauses) converted to frames.
    EXPECT_GE (length, (int) (60.5 * 48.0));
    EXPECT_LE (length, (int) (203.4 * 48.0));
    EXPECT_GE (pause, (int) (557.0 * 48.0));
    EXPECT_LE (pause, (int) (1047.0 * 48.0));

    for (int i = 1; i < length; ++i)
        step();

    EXPECT_EQ (Access::glitchIndex (*p), 0);
    // After the grain's remaining length - 1 frames, the index is back to 0 while the countdown
    // still holds the drawn pause. It did not run during the grain.
    EXPECT_EQ (Access::glitchCountdown (*p), pause);

    // The countdown only runs between grains, then the next one starts.
    for (int i = 1; i < pause; ++i)
        step();

    EXPECT_EQ (Access::glitchIndex (*p), 0);
    // pause - 1 idle frames bring the countdown to 1, so the next frame starts a new grain.
    EXPECT_EQ (Access::glitchCountdown (*p), 1);

    step();
    EXPECT_EQ (Access::glitchIndex (*p), 2);
}

//==============================================================================
TEST (TextureEngine, SwitchingTheMicroLoopOffReturnsToIdle)
{
    auto p = makePrepared();
    Access::microFade (*p) = 1.0f;
    Access::random (*p).setSeed (17);

    // Micro amount and effort at full, to build a loop and excite the resonators within 40 blocks.
    Textures t { false, false, true, 0.26f, 0.18f, 1.0f, 1.0f, 0.42f };
    textureRun (*p, t, 2, 40, 512, 23);

    ASSERT_GT (Access::loopLength (*p), 0);
    // Nonzero resonator and tap-smoother state shows the loop actually ran, so the teardown checks
    // below are meaningful.
    ASSERT_NE (Access::resonator (*p)[0], 0.0f);
    ASSERT_NE (Access::tapSmooth (*p)[1], 0.0f);

    t.microOn = false;
    // Block values computed with every switch off, as a block after switching off would see them.
    const auto values = Access::textureBlockValues (*p, 2, false, false, false, t.reverseAmount, t.glitchAmount,
                                                    t.microAmount, t.effort, t.motion);

    juce::AudioBuffer<float> buffer (2, 1);
    juce::Random input (29);
    auto framesUntilIdle = 0;
    auto changedWhileFading = false;

    // The loop keeps playing while its fade falls.
    while (Access::microFade (*p) > 0.0005f)
    {
        signals::fillNoise (buffer, input, 0.5f);
        const auto x = buffer.getSample (0, 0);
        // Processes single frames without the end-of-block step, so this only watches what happens
        // during the fade-out.
        Access::processTextureFrame (*p, buffer, 0, values);
        changedWhileFading = changedWhileFading || ! juce::exactlyEqual (buffer.getSample (0, 0), x);
        ++framesUntilIdle;

        if (Access::microFade (*p) > 0.0005f)
        {
            // While the fade is above the threshold, the loop still exists and keeps shaping the
            // output.
            ASSERT_GT (Access::loopLength (*p), 0) << framesUntilIdle;
        }

        // Guards against a fade that never falls, which would otherwise spin forever.
        ASSERT_LT (framesUntilIdle, 2000);
    }

    EXPECT_TRUE (changedWhileFading);
    // The fade-out takes about 1680 frames, the same ramp as the fade-in, give or take two frames.
    EXPECT_NEAR (framesUntilIdle, 1680, 2);

    for (int frame = 0; frame < 50; ++frame)
    {
        const auto resonator = Access::resonator (*p);
        const auto tapSmooth = Access::tapSmooth (*p);

        signals::fillNoise (buffer, input, 0.5f);
        const auto x = buffer.getSample (1, 0);
        Access::processTextureFrame (*p, buffer, 0, values);

        // Once idle, the loop leaves channel 1 untouched and its position, pass count and length
        // stay at 0.
        EXPECT_EQ (buffer.getSample (1, 0), x);
        EXPECT_EQ (Access::loopPos (*p), 0);
        EXPECT_EQ (Access::loopPassCount (*p), 0);
        EXPECT_EQ (Access::loopLength (*p), 0);

        for (size_t j = 0; j < 2; ++j)
        {
            // The resonator and tap smoother decay by exactly 0.9965 each frame, for example 1.0
            // becoming 0.9965 after one frame.
            EXPECT_EQ (Access::resonator (*p)[j], resonator[j] * 0.9965f);
            EXPECT_EQ (Access::tapSmooth (*p)[j], tapSmooth[j] * 0.9965f);
        }
    }

    ASSERT_NE (Access::resonator (*p)[0], 0.0f);

    // As if a loop-to-loop crossfade had still been running.
    Access::prevLoopLength (*p) = 3000;
    Access::loopXfadePos (*p) = 10;
    Access::loopXfadeLength (*p) = 4080;

    // The end of an idle block zeroes whatever the per-frame decay left behind.
    Access::finishTextureBlock (*p, values);

    EXPECT_EQ (Access::resonator (*p), (std::array<float, 2> {}));
    EXPECT_EQ (Access::tapSmooth (*p), (std::array<float, 2> {}));
    EXPECT_EQ (Access::prevLoopLength (*p), 0);
    EXPECT_EQ (Access::loopXfadePos (*p), 0);
    EXPECT_EQ (Access::loopXfadeLength (*p), 0);
}

TEST (TextureEngine, MicroLoopStateSurvivesABlockWhileItsSwitchIsOn)
{
    auto p = makePrepared();
    Access::microFade (*p) = 1.0f;
    Access::random (*p).setSeed (17);

    const Textures t { false, false, true, 0.26f, 0.18f, 1.0f, 1.0f, 0.42f };
    // Twenty blocks with the switch on keep a loop and resonator state alive across block ends.
    textureRun (*p, t, 2, 20, 512, 23);

    EXPECT_GT (Access::loopLength (*p), 0);
    EXPECT_NE (Access::resonator (*p)[0], 0.0f);
}

//==============================================================================
TEST (TextureEngine, OneChannelUsesNoExtraTapOffset)
{
    auto p = makePrepared();
    auto& history = Access::history (*p);

    // On a ramp the interpolated read gives the position back, so the tap
    // smoother's first step shows exactly where the taps read.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < history.getNumSamples(); ++i)
            history.setSample (channel, i, (float) i * 0.001f);

    const struct
    {
        int numChannels, channel;
        float expectedAverage;
    } cases[] = {
        { 1, 0, 1.25f },
        { 2, 0, 1.25f },
        { 2, 1, 1.25f + 0.034f * 2.0f }, // (k x 0.012 + 0.016) x span, averaged over the taps
    };

    for (const auto& c : cases)
    {
        // Loop fixed at start 1000 and position 0. With every tap speed 0, the taps read at 1000
        // plus offsets 100 to 400, frames 1100 to 1400, an average of 1250, or 1.25 on the ramp.
        Access::loopStart (*p) = 1000;
        Access::loopLength (*p) = 2000;
        Access::loopPos (*p) = 0;
        Access::loopSpeed (*p) = 1.0f;
        Access::loopReversed (*p) = false;
        Access::layerHalf (*p) = Access::layerDouble (*p) = Access::layerQuad (*p) = false;
        Access::tapOffset (*p) = { 100.0f, 200.0f, 300.0f, 400.0f };
        Access::tapSpeedMutable (*p) = { 0.0f, 0.0f, 0.0f, 0.0f };
        Access::tapSmooth (*p) = {};
        Access::resonator (*p) = {};

        const auto values = Access::textureBlockValues (*p, c.numChannels, false, false, true, 0.0f, 0.0f, 0.2f, 0.5f, 0.5f);
        Access::microLoopSample (*p, c.channel, 0.0f, 2000, 1.0f, 0.1f, 0.0f, values);

        // The smoother starts at 0, so its first step equals this coefficient times the average
        // read.
        const auto coefficient = (1.0f - values.microCurved) * 0.075f + 0.095f;
        EXPECT_NEAR (Access::tapSmooth (*p)[(size_t) c.channel], coefficient * c.expectedAverage, 1.0e-5f)
            << c.numChannels << " channels, channel " << c.channel;
    }
}

TEST (TextureEngine, OneChannelReadsNothingOfTheSecondSlot)
{
    // Runs a mono processor after filling the history's second channel and the second resonator
    // slot with the given values.
    const auto runMono = [] (float secondChannelHistory, float secondResonator)
    {
        auto p = makePrepared();
        setAllFades (*p, 1.0f);
        Access::random (*p).setSeed (41);

        auto& history = Access::history (*p);
        for (int i = 0; i < history.getNumSamples(); ++i)
            history.setSample (1, i, secondChannelHistory);

        Access::resonator (*p)[1] = secondResonator;

        // Micro amount well above the stereo read's threshold.
        const Textures t { true, true, true, 0.5f, 0.6f, 0.9f, 0.8f, 0.3f };
        return textureRun (*p, t, 1, 12, 512, 43);
    };

    const auto plain = runMono (0.0f, 0.0f);
    const auto withSecondSlotFilled = runMono (0.9f, 1.2f);

    // Identical output shows that a mono run never reads the second channel's history or resonator
    // slot.
    EXPECT_EQ (plain, withSecondSlotFilled);
}

TEST (TextureEngine, ChannelsBeyondTheSecondPassThrough)
{
    const Textures t { true, true, true, 0.8f, 0.8f, 0.9f, 0.6f, 0.3f };

    auto stereo = makePrepared();
    auto three = makePrepared();
    setAllFades (*stereo, 1.0f);
    setAllFades (*three, 1.0f);
    Access::random (*stereo).setSeed (8);
    // Equal seeds make the processors draw the same values as long as the third channel draws
    // nothing.
    Access::random (*three).setSeed (8);

    juce::Random input (9);
    juce::AudioBuffer<float> twoChannels (2, 512), threeChannels (3, 512);

    for (int b = 0; b < 8; ++b)
    {
        signals::fillNoise (threeChannels, input, 0.5f);
        for (int channel = 0; channel < 2; ++channel)
            twoChannels.copyFrom (channel, 0, threeChannels, channel, 0, 512);
        const juce::AudioBuffer<float> original (threeChannels);

        runTextures (*stereo, twoChannels, t);
        runTextures (*three, threeChannels, t);

        for (int i = 0; i < 512; ++i)
        {
            // The third channel passes through, and the first two match the stereo run, so the
            // third channel draws nothing and changes no shared state.
            ASSERT_EQ (threeChannels.getSample (2, i), original.getSample (2, i));
            ASSERT_EQ (threeChannels.getSample (0, i), twoChannels.getSample (0, i));
            ASSERT_EQ (threeChannels.getSample (1, i), twoChannels.getSample (1, i));
        }
    }
}

//==============================================================================
namespace
{
// All three textures on over 40 blocks of 512 stereo frames; every 64th frame,
// channels alternating, forms the excerpt.
const Textures goldenSettings { true, true, true, 0.7f, 0.8f, 0.97f, 0.6f, 0.3f };

std::vector<float> goldenExcerpt()
{
    auto p = makePrepared();
    setAllFades (*p, 1.0f);
    // Changing this seed, the input seed or the settings changes every stored value.
    Access::random (*p).setSeed (20261216);

    const auto output = textureRun (*p, goldenSettings, 2, 40, 512, 314);
    std::vector<float> excerpt;

    // 40 blocks of 512 frames are 20480 frames, and one frame in 64 gives 320 samples.
    for (int k = 0; k < 320; ++k)
    {
        const auto frame = k * 64;
        const auto channel = k % 2;
        // Each block holds 1024 floats, channel 0 then channel 1. For example, k = 9 is frame 576
        // on channel 1, which is index 1024 + 512 + 64 = 1600.
        excerpt.push_back (output[(size_t) ((frame / 512) * 1024 + channel * 512 + frame % 512)]);
    }

    return excerpt;
}

// To regenerate after an intended change of a formula or of the draw order, run
//   QB_PRINT_TEXTURE_GOLDEN=1 build/tests/quillobrantine_tests --gtest_filter='TextureEngine.GoldenExcerpt'
// and paste the printed table here.
const float goldenValues[] = {
    -0.243817031f,
    0.163555712f,
    -0.0743190572f,
    0.0486867428f,
    0.0728565678f,
    0.129171655f,
    -0.129986644f,
    0.13125217f,
    0.11274673f,
    0.00294449693f,
    0.00209275354f,
    -0.0472818688f,
    0.0793732479f,
    0.0702409074f,
    -0.0909409225f,
    -0.0246035941f,
    -0.00315420795f,
    0.0411278456f,
    -0.0498094931f,
    -0.0826075524f,
    -0.0167994648f,
    0.0267206617f,
    -0.0879688263f,
    -0.107141502f,
    -0.0834638774f,
    -0.0995845348f,
    -0.0547790304f,
    -0.10247013f,
    -0.0814211518f,
    -0.0703438669f,
    -0.0191050302f,
    -0.027039405f,
    0.124112338f,
    0.119897723f,
    0.0261495598f,
    -0.00920829643f,
    -0.0193545427f,
    -0.0943398327f,
    -0.106149614f,
    0.0756508857f,
    0.0449610911f,
    -0.0880364329f,
    -0.0525524579f,
    0.00487815496f,
    -0.0341818891f,
    0.127399951f,
    0.109318919f,
    0.165592164f,
    0.0965352282f,
    0.0109470785f,
    0.124691486f,
    0.126819834f,
    0.0539266318f,
    -0.0776124299f,
    -0.0988788903f,
    0.0772794262f,
    0.0715951324f,
    0.054531984f,
    -0.0795691833f,
    0.0599718988f,
    -0.0703584626f,
    -0.0700296089f,
    -0.0693042874f,
    0.0428527817f,
    -0.0081873415f,
    0.0526570976f,
    -0.127415076f,
    0.131365106f,
    -0.1000458f,
    -0.0570158362f,
    -0.0311232693f,
    0.148118064f,
    0.141328752f,
    0.0777911767f,
    0.0700584948f,
    -0.139970511f,
    0.0996833444f,
    0.150424525f,
    -0.135300994f,
    0.00139205554f,
    0.00415903935f,
    -0.0303313807f,
    0.0467437655f,
    0.0817451775f,
    0.102880165f,
    -0.162781298f,
    -0.139209837f,
    -0.10645818f,
    0.0683609396f,
    -0.0268243719f,
    0.0109644523f,
    0.143828496f,
    -0.218772307f,
    0.0451651365f,
    -0.0195579641f,
    -0.104220681f,
    -0.0693845525f,
    0.110563353f,
    -0.0504886806f,
    0.066384159f,
    0.016279567f,
    0.166207105f,
    -0.0159677006f,
    -0.0974337608f,
    -0.0171781927f,
    0.10339053f,
    -0.0548887327f,
    0.00192340952f,
    0.106350794f,
    0.0643348917f,
    0.0347688496f,
    0.107297435f,
    -0.0441607833f,
    0.143823445f,
    0.15921329f,
    -0.154836655f,
    -0.0485143214f,
    0.040480841f,
    0.0562910177f,
    0.149157822f,
    0.0539699867f,
    0.137791976f,
    0.126558915f,
    -0.0852060765f,
    -0.123830691f,
    0.105745673f,
    0.0588842779f,
    0.120659217f,
    -0.124952078f,
    0.096915558f,
    -0.125170365f,
    -0.0854830891f,
    -0.092805177f,
    0.0384952985f,
    0.128737196f,
    -0.118142702f,
    0.0810740739f,
    0.107663602f,
    0.0974098295f,
    -0.0282844286f,
    0.190261021f,
    0.0236822907f,
    0.189556211f,
    -0.0657881349f,
    0.169104248f,
    0.0257616378f,
    0.00934114307f,
    0.000910924748f,
    0.145181611f,
    0.0493996739f,
    0.00750671513f,
    0.058604084f,
    -0.119422682f,
    0.042689424f,
    0.0191487111f,
    0.00571402162f,
    -0.0777467564f,
    0.0536403619f,
    -0.0449490175f,
    -0.14411588f,
    0.0600708909f,
    -0.0980289355f,
    0.214757591f,
    -0.05523476f,
    -0.0180460066f,
    -0.0665772259f,
    -0.0950341299f,
    -0.0279830229f,
    0.0514267385f,
    0.00956560858f,
    0.0283464603f,
    0.0588777252f,
    0.167976901f,
    -0.0842157528f,
    0.130807653f,
    -0.208620504f,
    0.152467817f,
    -0.0866886824f,
    0.10943938f,
    0.0238325018f,
    -0.0266648419f,
    0.0225726888f,
    -0.124406978f,
    -0.173635021f,
    -0.177473128f,
    0.0087983897f,
    -0.161217213f,
    -0.0518993363f,
    -0.0708427802f,
    0.152466089f,
    0.168384895f,
    -0.0458017476f,
    -0.0437423065f,
    0.0398029052f,
    -0.193918124f,
    -0.0229138378f,
    -0.0961131603f,
    -0.248739228f,
    0.0581868589f,
    0.00856345892f,
    -0.261925101f,
    -0.254501432f,
    0.148939371f,
    -0.0533044748f,
    0.102685288f,
    0.201979607f,
    -0.253099561f,
    -0.272470921f,
    -0.18816258f,
    0.113905594f,
    0.0654524788f,
    0.0488963239f,
    0.327595115f,
    0.0743549243f,
    -0.370000452f,
    0.149279237f,
    0.228654519f,
    -0.190855205f,
    -0.00380201638f,
    -0.0738108084f,
    0.254089594f,
    0.18885906f,
    -0.165941656f,
    -0.188996598f,
    0.0527014956f,
    0.0930188596f,
    0.133962765f,
    -0.103836857f,
    0.212575153f,
    0.169271171f,
    0.0120253731f,
    -0.00134196971f,
    -0.149661198f,
    -0.0517124459f,
    -0.290401161f,
    0.0491700843f,
    -0.172706902f,
    0.0232554805f,
    -0.0579302832f,
    -0.0563512444f,
    -0.0292558353f,
    0.256466031f,
    0.230643466f,
    -0.0323166139f,
    -0.303947091f,
    0.0110956449f,
    -0.141301751f,
    0.263229698f,
    -0.0920307636f,
    -0.0783601925f,
    -0.190985069f,
    0.0224815235f,
    -0.292039543f,
    0.0479336455f,
    -0.09168455f,
    0.109051719f,
    0.163478702f,
    -0.0207435265f,
    0.0105384598f,
    0.169241369f,
    0.0372267105f,
    -0.144133329f,
    0.0395343751f,
    0.189386174f,
    -0.0324342996f,
    0.268340886f,
    0.0313830599f,
    -0.109017737f,
    0.196771815f,
    0.0110912556f,
    0.126999304f,
    0.028644789f,
    -0.0399618521f,
    0.138651669f,
    0.0423142649f,
    0.303932607f,
    -0.154873073f,
    -0.130690306f,
    -0.0392315425f,
    -0.113034338f,
    0.146014959f,
    -0.0497892871f,
    -0.127112657f,
    -0.125155911f,
    -0.144478053f,
    0.0367541127f,
    -0.0928530544f,
    0.107450888f,
    0.201058492f,
    -0.0344907492f,
    0.181323186f,
    -0.0413826331f,
    0.0472554043f,
    -0.0701428503f,
    0.315769285f,
    -0.099754326f,
    0.025214931f,
    -0.00675362535f,
    0.0117265368f,
    0.0115107149f,
    -0.220056102f,
    0.0100657642f,
    -0.314363122f,
    0.13847059f,
    0.166374773f,
    -0.035347838f,
    -0.140289158f,
    0.0504911132f,
    0.148618609f,
    0.163099483f,
    0.360493302f,
    -0.0102130268f,
    -0.196004555f,
    -0.0996224731f,
    0.0904182494f,
    -0.0322767124f,
    -0.0352460705f,
    -0.275301069f,
    -0.0210409462f,
    -0.0413181782f,
};
} // namespace

TEST (TextureEngine, GoldenExcerpt)
{
    const auto excerpt = goldenExcerpt();

    if (std::getenv ("QB_PRINT_TEXTURE_GOLDEN") != nullptr)
    {
        // Prints every sample with nine significant digits and an f suffix, six to a line, so the
        // output can be pasted as the table.
        for (size_t i = 0; i < excerpt.size(); ++i)
            std::printf ("%.9gf,%s", (double) excerpt[i], i % 6 == 5 ? "\n" : " ");
        std::printf ("\n");
    }

    // The table and the excerpt must have the same length before any sample is compared.
    ASSERT_EQ (excerpt.size(), std::size (goldenValues));

    for (size_t i = 0; i < excerpt.size(); ++i)
        ASSERT_NEAR (excerpt[i], goldenValues[i], 1.0e-5f) << "excerpt sample " << i;
}

TEST (TextureEngine, SameSeedSameOutput)
{
    const auto run = [] (juce::int64 seed)
    {
        auto p = makePrepared();
        setAllFades (*p, 1.0f);
        Access::random (*p).setSeed (seed);
        return textureRun (*p, goldenSettings, 2, 30, 512, 77);
    };

    // Same processor seed and same input give identical bits. A different processor seed with the
    // same input differs, so the processor's own draws shape the output.
    EXPECT_EQ (run (5), run (5));
    EXPECT_NE (run (5), run (6));
}

//==============================================================================
struct RobustnessCase
{
    int numChannels;
    double sampleRate;
    float effort, motion;
    // Tempo stored into the processor after preparation; the beat-length test shows it is clamped
    // to the range 30 to 300.
    double bpm;
};

class TextureRobustness : public ::testing::TestWithParam<RobustnessCase>
{
};

TEST_P (TextureRobustness, AllTexturesAtFullStayFinite)
{
    const auto& c = GetParam();
    constexpr int maximumBlock = 1024;

    QuillobrantineAudioProcessor p;
    // Sets the channel count and rate before preparation, so mono cases prepare for one channel.
    p.setPlayConfigDetails (c.numChannels, c.numChannels, c.sampleRate, maximumBlock);

    // Every switch and amount at its maximum, applied before prepareToPlay so the fades start at
    // full.
    for (const auto* id : { ParamIDs::reverseGrain, ParamIDs::glitch, ParamIDs::microLoop,
                            ParamIDs::reverseAmount, ParamIDs::glitchAmount, ParamIDs::microAmount })
        signals::setParameter (p, id, 1.0f);

    signals::setParameter (p, ParamIDs::effort, c.effort);
    signals::setParameter (p, ParamIDs::motion, c.motion);

    p.prepareToPlay (c.sampleRate, maximumBlock);
    // Set after preparation, so the tempo reaches the beat length directly.
    Access::hostBpm (p) = c.bpm;
    Access::random (p).setSeed (123);

    juce::Random lengths (4), input (5);
    juce::AudioBuffer<float> buffer (c.numChannels, maximumBlock);

    // Past two full turns of the history memory.
    const auto totalFrames = (int) std::ceil (2.0 * c.sampleRate) * 2 + 5000;

    for (int done = 0, b = 0; done < totalFrames; ++b)
    {
        // Every seventh block is the maximum size, other multiples of eleven are a single frame,
        // and the rest are random lengths from 1 to 1024.
        const auto frames = b % 7 == 0 ? maximumBlock : b % 11 == 0 ? 1
                                                                    : 1 + lengths.nextInt (maximumBlock);
        buffer.setSize (c.numChannels, frames, false, false, true);

        // Noise on every third block, and otherwise a sine whose phase continues from the frames
        // already done.
        if (b % 3 == 0)
            signals::fillNoise (buffer, input, 1.0f);
        else
            signals::fillSine (buffer, 220.0, c.sampleRate, 0.9f, done);

        signals::process (p, buffer);
        ASSERT_TRUE (signals::allFinite (buffer)) << "block " << b;
        done += frames;
    }

    // Out-of-range amounts are clamped on the direct call; empty blocks change nothing.
    setAllFades (p, 1.0f);
    juce::AudioBuffer<float> direct (c.numChannels, maximumBlock);
    for (int b = 0; b < 40; ++b)
    {
        // Every fifth block has no frames, and the others shrink by one frame per block.
        direct.setSize (c.numChannels, b % 5 == 0 ? 0 : maximumBlock - b, false, false, true);
        signals::fillNoise (direct, input, 1.0f);
        // Amounts 2, -1 and 3 lie outside the 0 to 1 range and must be clamped without producing
        // non-finite samples.
        runTextures (p, direct, { true, true, true, 2.0f, -1.0f, 3.0f, c.effort, c.motion });
        ASSERT_TRUE (signals::allFinite (direct));
    }
}

INSTANTIATE_TEST_SUITE_P (Extremes, TextureRobustness,
                          ::testing::Values (RobustnessCase { 2, 48000.0, 1.0f, 0.0f, 120.0 },
                                             RobustnessCase { 2, 48000.0, 0.0f, 1.0f, 30.0 },
                                             RobustnessCase { 1, 48000.0, 1.0f, 1.0f, 300.0 },
                                             RobustnessCase { 1, 1000.0, 0.0f, 0.0f, 30.0 },
                                             RobustnessCase { 2, 1000.0, 1.0f, 0.0f, 300.0 }),
                          [] (const auto& testInfo)
                          {
                              const auto& c = testInfo.param;
                              // Effort and motion are 0 or 1 here, so the integer casts keep test
                              // names distinct.
                              return std::string (c.numChannels == 1 ? "Mono" : "Stereo") + std::to_string ((int) c.sampleRate)
                                     + "HzEffort" + std::to_string ((int) c.effort) + "Motion" + std::to_string ((int) c.motion)
                                     + "Bpm" + std::to_string ((int) c.bpm);
                          });

//==============================================================================
TEST (TextureEngine, ProcessBlockWithAllTexturesAllocatesNothing)
{
    QuillobrantineAudioProcessor p;
    for (const auto* id : { ParamIDs::reverseGrain, ParamIDs::glitch, ParamIDs::microLoop,
                            ParamIDs::reverseAmount, ParamIDs::glitchAmount, ParamIDs::microAmount })
        signals::setParameter (p, id, 1.0f);

    p.prepareToPlay (rate, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random input (1);
    signals::fillNoise (buffer, input, 0.5f);
    signals::process (p, buffer);

    juce::MidiBuffer midi;
    std::size_t allocations = 0;

    for (int b = 0; b < 50; ++b)
    {
        signals::fillNoise (buffer, input, 0.5f);
        // The counter covers only this iteration's processBlock and direct texture call.
        const ScopedAllocationCounter counter;
        p.processBlock (buffer, midi);
        // A direct call with every texture at full amount adds the stage's heaviest path to what
        // is counted.
        Access::processGrainEffects (p, buffer, true, true, true, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f);
        allocations += counter.getCount();
    }

    EXPECT_EQ (allocations, 0u);
}
