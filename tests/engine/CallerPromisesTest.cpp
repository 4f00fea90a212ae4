#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "NonFiniteValues.h"
#include "Processor.h"
#include "Signals.h"
#include "TestAccess.h"

#include <cstring>
#include <limits>

// What a caller of the processor promises, broken as hosts and offline
// renders break it: a block longer than it announced, no largest block at all,
// a sample rate that no DSP object can take, audio before any preparation.
// The effect plays on and allocates nothing; wherever that is possible, it
// plays exactly what a caller keeping its promise would have heard.
namespace
{
using Access = QuillobrantineTestAccess;
using nonfinite::infinity, nonfinite::nan;

// Every stage busy: the character with the echo, the fullest chorus and room,
// and every texture on at full amount.
void setHeaviest (QuillobrantineAudioProcessor& processor)
{
    signals::setParameter (processor, ParamIDs::character, (float) CharacterIndex::strange);

    for (const auto* id : { ParamIDs::effort, ParamIDs::motion, ParamIDs::space,
                            ParamIDs::reverseAmount, ParamIDs::glitchAmount, ParamIDs::microAmount,
                            ParamIDs::reverseGrain, ParamIDs::glitch, ParamIDs::microLoop })
        signals::setParameter (processor, id, 1.0f);
}

// A processor and its twin, alike in everything, the random generator included.
struct Twins
{
    Twins (double subjectRate, int subjectBlock, double twinRate, int twinBlock)
    {
        for (auto* processor : { &subject, &twin })
            setHeaviest (*processor);

        subject.prepareToPlay (subjectRate, subjectBlock);
        twin.prepareToPlay (twinRate, twinBlock);

        for (auto* processor : { &subject, &twin })
            Access::random (*processor).setSeed (31);
    }

    QuillobrantineAudioProcessor subject, twin;
};

::testing::AssertionResult sameBits (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (std::memcmp (actual.getReadPointer (channel, i), expected.getReadPointer (channel, i), sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "channel " << channel << ", sample " << i << ": "
                                                     << actual.getSample (channel, i) << " against "
                                                     << expected.getSample (channel, i);

    return ::testing::AssertionSuccess();
}

// Finite, and not the silence of a chain that gave up: at the start of the
// heaviest setting the textures replay a memory of silence, so a block may be
// quiet, but not far below -80 dB. A few samples may sit near zero by chance.
::testing::AssertionResult finiteAndAudible (const juce::AudioBuffer<float>& buffer)
{
    if (! signals::allFinite (buffer))
        return ::testing::AssertionFailure() << "a sample is not finite";

    if (buffer.getNumSamples() < 64)
        return ::testing::AssertionSuccess();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        if (const auto peak = buffer.getMagnitude (channel, 0, buffer.getNumSamples()); peak < 1.0e-4f)
            return ::testing::AssertionFailure() << "channel " << channel << " is silent (peak " << peak << ")";

    return ::testing::AssertionSuccess();
}

// The block through the subject in one call, counting what that call
// allocates, and through the twin as consecutive blocks of at most
// twinPiece samples, each in a buffer of its own, as a caller that keeps its
// promise hands them over.
struct Played
{
    std::size_t allocations;
    juce::AudioBuffer<float> subjectOutput, twinOutput;
};

Played playBoth (Twins& twins, const juce::AudioBuffer<float>& input, int twinPiece)
{
    Played played { 0, input, input };
    juce::MidiBuffer midi;

    {
        const ScopedAllocationCounter counter;
        twins.subject.processBlock (played.subjectOutput, midi);
        played.allocations = counter.getCount();
    }

    const auto numSamples = input.getNumSamples();

    for (int start = 0; start < std::max (numSamples, 1); start += twinPiece)
    {
        const auto length = std::min (twinPiece, numSamples - start);
        juce::AudioBuffer<float> piece (input.getNumChannels(), length);

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            piece.copyFrom (channel, 0, input, channel, start, length);

        twins.twin.processBlock (piece, midi);

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            played.twinOutput.copyFrom (channel, start, piece, channel, 0, length);
    }

    return played;
}

TEST (CallerPromises, BlocksLongerThanPreparedPlayAsBlocksOfThePreparedSize)
{
    struct Length
    {
        const char* what;
        int timesPrepared, plus;
    };

    // In this order, so that each block starts from what the ones before left.
    const Length lengths[] = {
        { "shorter", 0, 7 },
        { "equal", 1, 0 },
        { "twice and 3 more", 2, 3 },
        { "empty", 0, 0 },
        { "4096", 0, 4096 },
        { "far longer", 0, 16387 },
        { "equal after the long ones", 1, 0 },
    };

    for (const auto prepared : { 32, 64, 512 })
    {
        for (const auto channels : { 1, 2 })
        {
            Twins twins (48000.0, prepared, 48000.0, prepared);
            juce::Random noise (17);

            for (const auto& length : lengths)
            {
                const auto samples = length.timesPrepared * prepared + length.plus;
                SCOPED_TRACE (juce::String (prepared) + " prepared, " + juce::String (channels) + " channels, "
                              + length.what + " (" + juce::String (samples) + " samples)");

                juce::AudioBuffer<float> input (channels, samples);
                signals::fillNoise (input, noise, 0.5f);

                const auto played = playBoth (twins, input, prepared);

                EXPECT_EQ (played.allocations, 0u);
                EXPECT_TRUE (sameBits (played.subjectOutput, played.twinOutput));
                EXPECT_TRUE (finiteAndAudible (played.subjectOutput));
            }
        }
    }
}

TEST (CallerPromises, NoLargestBlockPreparesFor1024Samples)
{
    for (const auto announced : { 0, -1, -512, std::numeric_limits<int>::min() })
    {
        for (const auto channels : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (announced) + " announced, " + juce::String (channels) + " channels");
            Twins twins (48000.0, announced, 48000.0, 1024);
            juce::Random noise (23);

            for (const auto samples : { 512, 1024, 4096, 1 })
            {
                juce::AudioBuffer<float> input (channels, samples);
                signals::fillNoise (input, noise, 0.5f);

                const auto played = playBoth (twins, input, 1024);

                EXPECT_EQ (played.allocations, 0u);
                EXPECT_TRUE (sameBits (played.subjectOutput, played.twinOutput)) << samples << " samples";
                EXPECT_TRUE (finiteAndAudible (played.subjectOutput)) << samples << " samples";
            }
        }
    }
}

// A rate that is no rate at all plays as 44.1 kHz; any other is held to
// 1 kHz .. 768 kHz and is otherwise used exactly as it came.
TEST (CallerPromises, AnySampleRatePlaysAsTheNearestRateTheChainCanRun)
{
    struct Case
    {
        const char* what;
        double sampleRate, usedRate;
    };

    const Case cases[] = {
        { "0.001 Hz", 0.001, 1000.0 },
        { "1 Hz", 1.0, 1000.0 },
        { "100 Hz", 100.0, 1000.0 },
        { "195 Hz", 195.0, 1000.0 },
        { "999.9 Hz", 999.9, 1000.0 },
        { "768,000.1 Hz", 768000.1, 768000.0 },
        { "1,309,442 Hz", 1309442.0, 768000.0 },
        { "2,822,400 Hz", 2822400.0, 768000.0 },
        { "-48,000 Hz", -48000.0, 44100.0 },
        { "0 Hz", 0.0, 44100.0 },
        { "NaN", (double) nan, 44100.0 },
        { "+inf", (double) infinity, 44100.0 },
        { "-inf", (double) -infinity, 44100.0 },
        { "1,000 Hz", 1000.0, 1000.0 },
        { "8,000 Hz", 8000.0, 8000.0 },
        { "22,050 Hz", 22050.0, 22050.0 },
        { "44,100 Hz", 44100.0, 44100.0 },
        { "48,000 Hz", 48000.0, 48000.0 },
        { "96,000 Hz", 96000.0, 96000.0 },
        { "192,000 Hz", 192000.0, 192000.0 },
        { "768,000 Hz", 768000.0, 768000.0 },
    };

    constexpr int blockSize = 512;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Twins twins (c.sampleRate, blockSize, c.usedRate, blockSize);

        EXPECT_EQ (Access::currentSampleRate (twins.subject), c.usedRate);

        // Every character and every focus, with the declick between them, in
        // stereo and then in mono.
        juce::Random noise (41);

        for (int block = 0; block < 14; ++block)
        {
            for (auto* processor : { &twins.subject, &twins.twin })
            {
                signals::setParameter (*processor, ParamIDs::character, (float) (block % 7 % 6));
                signals::setParameter (*processor, ParamIDs::focus, (float) (block % 4));
            }

            juce::AudioBuffer<float> input (block < 7 ? 2 : 1, blockSize);
            signals::fillNoise (input, noise, 0.5f);

            const auto played = playBoth (twins, input, blockSize);

            ASSERT_TRUE (sameBits (played.subjectOutput, played.twinOutput)) << "block " << block;
            ASSERT_TRUE (finiteAndAudible (played.subjectOutput)) << "block " << block;
        }
    }
}

// Until its first preparation the processor is bypassed, as the wrapper
// bypasses it: the audio as it came, and nothing of the processor moved, so
// that its first prepared block is a fresh processor's.
TEST (CallerPromises, AudioBeforePreparationPassesAsItCame)
{
    for (const auto channels : { 1, 2 })
    {
        Twins twins (48000.0, 512, 48000.0, 512);
        QuillobrantineAudioProcessor early;
        setHeaviest (early);
        juce::Random noise (3);

        for (const auto samples : { 512, 0, 1, 4096, 64 })
        {
            SCOPED_TRACE (juce::String (channels) + " channels, " + juce::String (samples) + " samples");
            juce::AudioBuffer<float> buffer (channels, samples);
            signals::fillNoise (buffer, noise, 0.9f);
            const juce::AudioBuffer<float> input (buffer);

            signals::process (early, buffer);
            EXPECT_TRUE (sameBits (buffer, input));
        }

        EXPECT_EQ (early.outputLevelLeftDb.load(), -60.0f);
        EXPECT_EQ (early.outputLevelRightDb.load(), -60.0f);

        for (const auto* values : { &early.scopeLeft, &early.scopeRight })
            for (const auto& value : *values)
                EXPECT_EQ (value.load(), 0.0f);

        for (const auto& band : early.spectrumBands)
            EXPECT_EQ (band.load(), 0.0f);

        EXPECT_EQ (Access::displayBlockCounter (early), 0);
        EXPECT_EQ (Access::lastCharacter (early), -1);
        EXPECT_EQ (Access::historyWritePos (early), 0);
        EXPECT_EQ (Access::echoWritePos (early), 0);
        EXPECT_EQ (Access::lfoPhase (early), 0.0);
        EXPECT_EQ (Access::autoGain (early), 1.0f);
        EXPECT_EQ (Access::tapSpeed (early), (std::array<float, 4> { 1.0f, 1.5f, 0.75f, 0.5f }));

        // Prepared now, it plays what the twins, which never saw early audio, play.
        early.prepareToPlay (48000.0, 512);
        Access::random (early).setSeed (31);

        for (int block = 0; block < 8; ++block)
        {
            juce::AudioBuffer<float> input (channels, 512);
            signals::fillNoise (input, noise, 0.5f);
            auto earlyOutput = input;
            signals::process (early, earlyOutput);
            const auto played = playBoth (twins, input, 512);

            ASSERT_TRUE (sameBits (earlyOutput, played.twinOutput)) << "block " << block;
            ASSERT_TRUE (finiteAndAudible (earlyOutput)) << "block " << block;
        }
    }
}
} // namespace
