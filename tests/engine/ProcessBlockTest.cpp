/*
 * Drives the processor's processBlock through gtest cases on the dry path at zero mix, per-block
 * parameter smoothing, the output gain ramp, the declick on character and focus changes, the peak
 * guard, automatic gain, host tempo, empty and one-channel blocks, the tilt filter states and the
 * RMS helper. Each case builds a fresh processor, sets parameters with signals::setParameter, runs
 * buffers through signals::process and reads internal state through the test access type.
 * Parameters set before prepareToPlay already apply in the first block, while those set afterwards
 * glide from their defaults, and several cases depend on which of the two they use.
 */
#include <gtest/gtest.h>

#include "Processor.h"
#include "Signals.h"
#include "TestAccess.h"

#include <limits>

namespace
{
using Access = QuillobrantineTestAccess;

// Play head that reports a fixed tempo, or no position at all, so the tempo cases control exactly
// what processBlock receives from the host.
class FixedTempoPlayHead final : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (juce::Optional<double> bpmToReport, bool hasPosition = true)
        : bpm (bpmToReport)
        , positionAvailable (hasPosition)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        // Without a position the host reports nothing, not even a missing tempo, which is a
        // different case from a position whose tempo is empty.
        if (! positionAvailable)
            return {};

        PositionInfo info;
        // bpm may itself be empty, NaN or infinite, which is how the cases probe the processor's
        // handling of unusable tempos.
        info.setBpm (bpm);
        return info;
    }

private:
    juce::Optional<double> bpm;
    bool positionAvailable;
};

// Largest absolute sample over every channel and the whole length of the buffer.
float peakOf (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude (0, buffer.getNumSamples());
}

TEST (ProcessBlock, MixAtZeroPassesTheInputBitForBit)
{
    QuillobrantineAudioProcessor processor;
    signals::setParameter (processor, ParamIDs::mix, 0.0f);
    signals::setParameter (processor, ParamIDs::output, 12.0f);
    signals::setParameter (processor, ParamIDs::effort, 1.0f);
    signals::setParameter (processor, ParamIDs::width, 2.0f);
    // Parameters are set before prepareToPlay, so the mix is already at zero in the first block;
    // output, effort and width are pushed to extremes to show that none of them leaks into the dry
    // path.
    processor.prepareToPlay (48000.0, 512);

    juce::Random random (5);

    // Sizes include a single sample and sizes other than the prepared 512, so the dry path must
    // stay exact however the host splits the stream.
    for (const auto blockSize : { 512, 1, 77, 300, 512, 64 })
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        signals::fillNoise (buffer, random, 0.9f);
        const juce::AudioBuffer<float> input (buffer);

        signals::process (processor, buffer);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i));
    }
}

TEST (ProcessBlock, SmoothsParametersOncePerBlockWithA35msTimeConstant)
{
    struct Case
    {
        int blockSize;
        double sampleRate;
        float expectedK;
    };

    // Each expectedK is 1 - exp(-blockSize / (0.035 * sampleRate)): for 512 samples at 48 kHz, 512
    // / 1680 = 0.3048 and 1 - exp(-0.3048) = 0.2627; 64 samples give 0.0374, and a whole second of
    // samples gives K of 1 within float precision.
    const Case cases[] = {
        { 512, 48000.0, 0.2627f },
        { 64, 48000.0, 0.0374f },
        { 48000, 48000.0, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.blockSize);
        QuillobrantineAudioProcessor processor;
        // Effort is set after prepareToPlay, so it must glide from its default instead of jumping
        // to the target.
        processor.prepareToPlay (c.sampleRate, c.blockSize);
        signals::setParameter (processor, ParamIDs::effort, 1.0f);

        juce::AudioBuffer<float> buffer (2, c.blockSize);
        buffer.clear();
        signals::process (processor, buffer);

        // One smoothing step from the default 0.37 toward the target 1.0 covers the fraction K of
        // the 0.63 gap, e.g. 0.37 + 0.63 * 0.2627 = 0.5355 for the 512-sample block.
        EXPECT_NEAR (Access::smoothedEffort (processor), 0.37f + 0.63f * c.expectedK, 1.0e-4f);
    }
}

// Everything before the output gain is the same for two processors that
// differ only in "output", so their ratio shows the gain ramp itself.
TEST (ProcessBlock, OutputGainGlidesToItsTargetWithRampsInsideEachBlock)
{
    constexpr int blockSize = 512;
    QuillobrantineAudioProcessor reference, turnedDown;
    reference.prepareToPlay (48000.0, blockSize);
    turnedDown.prepareToPlay (48000.0, blockSize);
    signals::setParameter (turnedDown, ParamIDs::output, -24.0f);

    juce::Random random (9);
    auto previousGain = 1.0f;

    for (int block = 0; block < 60; ++block)
    {
        juce::AudioBuffer<float> a (2, blockSize);
        signals::fillNoise (a, random, 0.4f);
        juce::AudioBuffer<float> b (a);

        signals::process (reference, a);
        signals::process (turnedDown, b);

        // The smoothed dB value after this block gives the gain the ramp heads for during this
        // block.
        const auto targetGain = juce::Decibels::decibelsToGain (Access::smoothedOutputDb (turnedDown));

        for (const auto i : { 0, blockSize / 2, blockSize - 1 })
        {
            // Samples where the reference is near zero are skipped, since their ratio would be
            // dominated by rounding.
            if (std::abs (a.getSample (0, i)) < 1.0e-3f)
                continue;

            // Within a block the gain moves linearly from the previous block's value at sample 0
            // toward the target, reaching previous + (target - previous) * i / blockSize, so the
            // target itself would fall on the first sample of the next block.
            const auto expected = previousGain + (targetGain - previousGain) * (float) i / (float) blockSize;
            ASSERT_NEAR (b.getSample (0, i) / a.getSample (0, i), expected, 1.0e-4f) << "block " << block << ", sample " << i;
        }

        // The next block's ramp must start where this one was heading.
        previousGain = targetGain;
    }

    // After 60 steps of K = 0.2627 the remaining gap is 24 dB times 0.7373^60, about 3e-7 dB, well
    // inside the tolerance.
    EXPECT_NEAR (Access::smoothedOutputDb (turnedDown), -24.0f, 1.0e-3f);
    // -24 dB as a linear gain is 10^(-24 / 20) = 0.0631.
    EXPECT_NEAR (Access::outputGain (turnedDown), 0.0631f, 1.0e-4f);
}

// A twin whose declick is suppressed gives the unfaded signal y, so the
// faded output must be F + s (y - F) sample for sample.
TEST (ProcessBlock, CharacterChangeFadesFromTheLastOutput)
{
    constexpr int blockSize = 128;
    constexpr double sampleRate = 44100.0;
    QuillobrantineAudioProcessor faded, unfaded;
    faded.prepareToPlay (sampleRate, blockSize);
    unfaded.prepareToPlay (sampleRate, blockSize);
    // 353 samples is 8 ms at 44.1 kHz, 352.8 rounded up; the same 8 ms at 48 kHz gives the 384
    // that a later case expects.
    ASSERT_EQ (Access::fadeLength (faded), 353);

    juce::Random random (21);
    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);

    signals::fillNoise (a, random, 0.5f);
    b.makeCopyOf (a);
    signals::process (faded, a);
    signals::process (unfaded, b);

    // The first block is the same for both twins, so they share the last output sample per channel
    // that the fade will start from.
    const auto from = Access::lastOutput (faded);
    ASSERT_EQ (from, Access::lastOutput (unfaded));

    for (auto* p : { &faded, &unfaded })
        signals::setParameter (*p, ParamIDs::character, (float) CharacterIndex::wide);

    // Telling the unfaded twin that it already runs the new character means it sees no change and
    // starts no declick, so its output is the plain signal y.
    Access::lastCharacter (unfaded) = CharacterIndex::wide;

    for (int block = 0; block < 4; ++block)
    {
        signals::fillNoise (a, random, 0.5f);
        b.makeCopyOf (a);
        signals::process (faded, a);
        signals::process (unfaded, b);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto f = from[(size_t) channel];

            for (int i = 0; i < blockSize; ++i)
            {
                // Counts samples since the change, across block boundaries.
                const auto position = block * blockSize + i;
                const auto y = b.getSample (channel, i);

                // From sample 353 on the fade is over and both outputs must match exactly.
                if (position >= 353)
                {
                    ASSERT_EQ (a.getSample (channel, i), y) << "position " << position;
                }
                else
                {
                    // The weight for position p is smoothStep((p + 1) / 353), whose argument
                    // reaches 1 at position 352, the fade's last sample.
                    const auto s = Access::smoothStep ((float) (position + 1) / 353.0f);
                    ASSERT_NEAR (a.getSample (channel, i), f + s * (y - f), 1.0e-6f) << "position " << position;
                }
            }
        }

        if (block == 0)
        {
            // The first faded sample stays within 1e-4 of the last output before the change, which
            // is what keeps the switch free of a click.
            EXPECT_NEAR (a.getSample (0, 0), from[0], 1.0e-4f);
        }
    }

    // Four blocks of 128, 512 samples in all, outlast the 353-sample fade, so nothing of it
    // remains.
    EXPECT_EQ (Access::fadeRemaining (faded), 0);
}

TEST (ProcessBlock, OnlyCharacterAndFocusChangesStartADeclick)
{
    QuillobrantineAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::Random random (2);

    signals::fillNoise (buffer, random, 0.5f);
    signals::setParameter (processor, ParamIDs::effort, 0.9f);
    signals::setParameter (processor, ParamIDs::width, 0.1f);
    signals::process (processor, buffer);
    // Changes to effort and width alone start no declick.
    EXPECT_EQ (Access::fadeRemaining (processor), 0);

    signals::setParameter (processor, ParamIDs::focus, (float) FocusIndex::air);
    signals::fillNoise (buffer, random, 0.5f);
    signals::process (processor, buffer);
    // A focus change starts a 384-sample fade at 48 kHz, and one 256-sample block leaves 128 of
    // it.
    EXPECT_EQ (Access::fadeRemaining (processor), 384 - 256);
    EXPECT_EQ (Access::lastFocus (processor), FocusIndex::air);

    // A further change during the fade restarts it from the latest output.
    const auto latest = Access::lastOutput (processor);
    signals::setParameter (processor, ParamIDs::character, (float) CharacterIndex::strange);
    // A zero-length block still picks up the parameter change, so the restart shows without any of
    // the new fade being used up.
    juce::AudioBuffer<float> empty (2, 0);
    signals::process (processor, empty);
    EXPECT_EQ (Access::fadeRemaining (processor), 384);
    EXPECT_EQ (Access::fadeFrom (processor), latest);
    EXPECT_EQ (Access::lastCharacter (processor), CharacterIndex::strange);
}

// Anti-phase channels widened to the full width double in level after the
// shapers, so the guard is what brings the block back to 1.1.
TEST (ProcessBlock, PeakGuardLimitsTheProcessedPeakTo1Point1)
{
    struct Case
    {
        float outputDb, expectedPeak;
    };

    // Output gain comes after the guard, so at +6 dB the peak is 1.1 scaled by about 1.995.
    const Case cases[] = {
        { 0.0f, 1.1f },
        { 6.0f, 1.1f * juce::Decibels::decibelsToGain (6.0f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.outputDb);
        QuillobrantineAudioProcessor processor;
        signals::setParameter (processor, ParamIDs::output, c.outputDb);
        signals::setParameter (processor, ParamIDs::width, 2.0f);
        signals::setParameter (processor, ParamIDs::glue, 0.0f);
        // Parameters are set before prepareToPlay, so the full output gain already applies to this
        // single block.
        processor.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);

        for (int i = 0; i < 512; ++i)
        {
            // A square wave of plus and minus 3 switching every 32 samples, with the right channel
            // its negation, so the signal is pure side content.
            const auto x = (i / 32) % 2 == 0 ? 3.0f : -3.0f;
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, -x);
        }

        signals::process (processor, buffer);
        EXPECT_NEAR (peakOf (buffer), c.expectedPeak, 1.0e-5f);
    }
}

TEST (ProcessBlock, QuietInputLeavesTheAutomaticGainAtOne)
{
    QuillobrantineAudioProcessor processor;
    processor.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> buffer (2, 480);

    for (int block = 0; block < 20; ++block)
    {
        signals::fillSine (buffer, 1000.0, 48000.0, 0.001f * std::sqrt (2.0f), block * 480);
        signals::process (processor, buffer);
        // Exactly 1: input this quiet must not move the automatic gain at all.
        ASSERT_EQ (Access::autoGain (processor), 1.0f);
    }
}

TEST (ProcessBlock, TakesTheHostTempoClampedTo30To300)
{
    struct Case
    {
        const char* what;
        juce::Optional<double> bpm;
        bool hasPosition;
        double expected;
    };

    const Case cases[] = {
        { "in range", 97.0, true, 97.0 },
        { "too fast", 400.0, true, 300.0 },
        { "too slow", 12.0, true, 30.0 },
        { "no tempo", juce::nullopt, true, 140.0 },
        { "no position", 97.0, false, 140.0 },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), true, 140.0 },
        { "+inf", std::numeric_limits<double>::infinity(), true, 140.0 },
        { "-inf", -std::numeric_limits<double>::infinity(), true, 140.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QuillobrantineAudioProcessor processor;
        processor.prepareToPlay (48000.0, 64);
        // Preset to 140, so a case in which the host tempo is ignored reads 140 and not the
        // processor's default of 120.
        Access::hostBpm (processor) = 140.0;

        FixedTempoPlayHead playHead (c.bpm, c.hasPosition);
        processor.setPlayHead (&playHead);

        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        signals::process (processor, buffer);
        // Detached before the play head goes out of scope at the end of the iteration.
        processor.setPlayHead (nullptr);

        EXPECT_EQ (Access::hostBpm (processor), c.expected);
    }

    QuillobrantineAudioProcessor withoutPlayHead;
    withoutPlayHead.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    signals::process (withoutPlayHead, buffer);
    // With no play head at all the default tempo of 120 stays.
    EXPECT_EQ (Access::hostBpm (withoutPlayHead), 120.0);

    // A host that never reports a finite tempo leaves the default, with the
    // micro loop playing beats of it.
    QuillobrantineAudioProcessor neverFinite;
    signals::setParameter (neverFinite, ParamIDs::microLoop, 1.0f);
    neverFinite.prepareToPlay (48000.0, 64);
    FixedTempoPlayHead notANumber (std::numeric_limits<double>::quiet_NaN());
    neverFinite.setPlayHead (&notANumber);
    juce::Random random (7);

    for (int block = 0; block < 4; ++block)
    {
        signals::fillNoise (buffer, random, 0.5f);
        signals::process (neverFinite, buffer);
        // Micro loop beats sized from the default tempo must still yield finite output.
        EXPECT_TRUE (signals::allFinite (buffer));
    }

    neverFinite.setPlayHead (nullptr);
    EXPECT_EQ (Access::hostBpm (neverFinite), 120.0);
}

TEST (ProcessBlock, EmptyBlocksMoveOnlyTheGainsAndTheDeclickCount)
{
    struct Case
    {
        int channels, samples;
        bool smoothingMoves;
        int fadeRemainingAfter;
    };

    const Case cases[] = {
        { 2, 0, false, 100 },
        { 0, 64, true, 36 },
        { 0, 0, false, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels, " + juce::String (c.samples) + " samples");
        QuillobrantineAudioProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        signals::setParameter (processor, ParamIDs::output, -12.0f);

        // Gains, fade and last output are planted away from their steady values so that any change
        // shows.
        Access::autoGain (processor) = 0.5f;
        Access::outputGain (processor) = 0.3f;
        Access::fadeRemaining (processor) = 100;
        Access::fadeLength (processor) = 384;
        Access::lastOutput (processor) = { 0.1f, 0.2f };

        juce::AudioBuffer<float> buffer (c.channels, c.samples);
        buffer.clear();
        signals::process (processor, buffer);

        EXPECT_EQ (! juce::exactlyEqual (Access::smoothedOutputDb (processor), 0.0f), c.smoothingMoves);
        // Automatic gain takes one step toward 1 even when there is nothing to measure: 0.5 * 0.72
        // + 0.28 = 0.64.
        EXPECT_FLOAT_EQ (Access::autoGain (processor), 0.5f * 0.72f + 0.28f);
        // Output gain is recomputed from the smoothed dB value, replacing the planted 0.3 even
        // when that value did not move.
        EXPECT_FLOAT_EQ (Access::outputGain (processor), juce::Decibels::decibelsToGain (Access::smoothedOutputDb (processor)));
        EXPECT_EQ (Access::fadeRemaining (processor), c.fadeRemainingAfter);
        // No sample was written, so the last output keeps the planted values.
        EXPECT_EQ (Access::lastOutput (processor), (std::array<float, 2> { 0.1f, 0.2f }));
    }
}

TEST (ProcessBlock, OneChannelUsesOnlyTheFirstSlots)
{
    QuillobrantineAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    // The second slots are planted with values that a one-channel block must leave untouched.
    Access::tiltLowState (processor) = { 0.0f, 0.75f };
    Access::tiltHighState (processor) = { 0.0f, -0.75f };
    Access::lastOutput (processor) = { 0.0f, 0.5f };

    juce::AudioBuffer<float> buffer (1, 256);
    juce::Random random (4);

    for (int block = 0; block < 10; ++block)
    {
        signals::fillNoise (buffer, random, 0.7f);
        signals::process (processor, buffer);
        ASSERT_TRUE (signals::allFinite (buffer));
    }

    EXPECT_NE (Access::tiltLowState (processor)[0], 0.0f);
    EXPECT_EQ (Access::tiltLowState (processor)[1], 0.75f);
    EXPECT_EQ (Access::tiltHighState (processor)[1], -0.75f);
    // The first slot of the last output holds the block's final sample.
    EXPECT_EQ (Access::lastOutput (processor)[0], buffer.getSample (0, 255));
    EXPECT_EQ (Access::lastOutput (processor)[1], 0.5f);
}

TEST (ProcessBlock, FocusFullLeavesTheTiltStatesForALaterTilt)
{
    QuillobrantineAudioProcessor processor;
    signals::setParameter (processor, ParamIDs::focus, (float) FocusIndex::full);
    processor.prepareToPlay (48000.0, 256);
    Access::tiltLowState (processor) = { 0.1f, 0.2f };
    Access::tiltHighState (processor) = { 0.3f, 0.4f };

    // Silence, so that nothing but the smoothers' own states reaches the tilt.
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    signals::process (processor, buffer);

    // Under Full focus the tilt filters are skipped, so both states stay exactly as planted.
    EXPECT_EQ (Access::tiltLowState (processor), (std::array<float, 2> { 0.1f, 0.2f }));
    EXPECT_EQ (Access::tiltHighState (processor), (std::array<float, 2> { 0.3f, 0.4f }));

    // Back to Body: the 900 Hz smoother resumes from the state it was left in.
    signals::setParameter (processor, ParamIDs::focus, (float) FocusIndex::body);
    juce::AudioBuffer<float> silence (2, 1);
    silence.clear();
    signals::process (processor, silence);

    // exp(-2π * 900 / 48000), with 2π * 900 = 5654.8667, is the one-pole coefficient of the 900 Hz
    // smoother; with silent input one sample multiplies each state by it.
    const auto a1 = std::exp (-5654.8667f / 48000.0f);
    EXPECT_FLOAT_EQ (Access::tiltLowState (processor)[0], a1 * 0.1f);
    EXPECT_FLOAT_EQ (Access::tiltLowState (processor)[1], a1 * 0.2f);
}

TEST (ProcessBlock, MeasureRmsAveragesTheChannelsSquaredLevels)
{
    juce::AudioBuffer<float> stereo (2, 4);
    stereo.clear();

    for (int i = 0; i < 4; ++i)
    {
        stereo.setSample (0, i, i % 2 == 0 ? 0.6f : -0.6f);
        stereo.setSample (1, i, i % 2 == 0 ? 0.8f : -0.8f);
    }

    // Each channel's mean square is taken, the means are averaged, then the root: (0.36 + 0.64) /
    // 2 = 0.5, and its root is about 0.7071.
    EXPECT_NEAR (Access::measureRms (stereo), std::sqrt ((0.36f + 0.64f) / 2.0f), 1.0e-6f);

    juce::AudioBuffer<float> cleared (2, 16);
    cleared.clear();
    EXPECT_EQ (Access::measureRms (cleared), 0.0f);
    // A buffer without channels also gives 0.
    EXPECT_EQ (Access::measureRms (juce::AudioBuffer<float> (0, 16)), 0.0f);
}
} // namespace
