#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "NonFiniteValues.h"
#include "Processor.h"
#include "Signals.h"
#include "TestAccess.h"

// NaN and infinities from upstream or from a host: none may stay in the chain.
// Each case runs a processor beside a twin that is alike in everything, its
// random generator included, and holds the two to the same bits.
namespace
{
using Access = QuillobrantineTestAccess;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
using nonfinite::badValues, nonfinite::infinity, nonfinite::nan;

struct Setting
{
    const char* name;
    int character;
    bool heaviest;
};

const Setting settings[] = {
    { "Warm", CharacterIndex::warm, false },
    { "Wide", CharacterIndex::wide, false },
    { "Deep", CharacterIndex::deep, false },
    { "Alive", CharacterIndex::alive, false },
    { "Dusty", CharacterIndex::dusty, false },
    { "Strange", CharacterIndex::strange, false },
    { "Heaviest", CharacterIndex::strange, true },
};

struct Twins
{
    explicit Twins (const Setting& setting)
    {
        for (auto* processor : { &subject, &twin })
        {
            signals::setParameter (*processor, ParamIDs::character, (float) setting.character);

            if (setting.heaviest)
                for (const auto* id : { ParamIDs::effort, ParamIDs::motion, ParamIDs::space,
                                        ParamIDs::reverseAmount, ParamIDs::glitchAmount, ParamIDs::microAmount,
                                        ParamIDs::reverseGrain, ParamIDs::glitch, ParamIDs::microLoop })
                    signals::setParameter (*processor, id, 1.0f);

            processor->prepareToPlay (sampleRate, blockSize);
            Access::random (*processor).setSeed (31);
        }
    }

    // The same noise through both, as long as they play alike.
    void play (int blocks)
    {
        for (int block = 0; block < blocks; ++block)
        {
            signals::fillNoise (subjectBuffer, noise, 0.5f);
            twinBuffer.makeCopyOf (subjectBuffer);
            signals::process (subject, subjectBuffer);
            signals::process (twin, twinBuffer);

            if (! outputsMatch())
                return;
        }
    }

    ::testing::AssertionResult outputsMatch() const
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (! juce::exactlyEqual (subjectBuffer.getSample (channel, i), twinBuffer.getSample (channel, i)))
                    return ::testing::AssertionFailure() << "channel " << channel << ", sample " << i << ": "
                                                         << subjectBuffer.getSample (channel, i) << " against "
                                                         << twinBuffer.getSample (channel, i);

        return ::testing::AssertionSuccess();
    }

    QuillobrantineAudioProcessor subject, twin;
    juce::AudioBuffer<float> subjectBuffer { 2, blockSize }, twinBuffer { 2, blockSize };
    juce::Random noise { 8 };
};

bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! juce::exactlyEqual (buffer.getSample (channel, i), 0.0f))
                return false;

    return true;
}

::testing::AssertionResult displaysAreFinite (const QuillobrantineAudioProcessor& processor)
{
    if (! std::isfinite (processor.outputLevelLeftDb.load()) || ! std::isfinite (processor.outputLevelRightDb.load()))
        return ::testing::AssertionFailure() << "a meter";

    for (const auto* points : { &processor.scopeLeft, &processor.scopeRight })
        for (const auto& point : *points)
            if (! std::isfinite (point.load()))
                return ::testing::AssertionFailure() << "a scope point";

    for (const auto& band : processor.spectrumBands)
        if (! std::isfinite (band.load()))
            return ::testing::AssertionFailure() << "a spectrum band";

    return ::testing::AssertionSuccess();
}

// A bad sample is silence from the chain's entry on: the block that brings it
// and every block after are what a zero in its place gives, to the bit.
TEST (NonFinite, InputSamplesAreSilenceToTheWholeChain)
{
    for (const auto& setting : settings)
    {
        for (const auto& bad : badValues)
        {
            SCOPED_TRACE (std::string (setting.name) + ", " + bad.name);
            Twins twins (setting);
            twins.play (6);

            signals::fillNoise (twins.subjectBuffer, twins.noise, 0.5f);
            twins.twinBuffer.makeCopyOf (twins.subjectBuffer);

            for (int channel = 0; channel < 2; ++channel)
            {
                for (int i = channel; i < blockSize; i += 7)
                {
                    twins.subjectBuffer.setSample (channel, i, bad.value);
                    twins.twinBuffer.setSample (channel, i, 0.0f);
                }
            }

            signals::process (twins.subject, twins.subjectBuffer);
            signals::process (twins.twin, twins.twinBuffer);
            EXPECT_TRUE (twins.outputsMatch()) << "in the block that brings it";
            EXPECT_TRUE (displaysAreFinite (twins.subject));

            twins.play (12);
            EXPECT_TRUE (twins.outputsMatch()) << "after it";
        }
    }
}

// Finite samples near the float's limit play as they always did, and the
// displays' sums over them neither overflow to infinity nor keep a NaN.
TEST (NonFinite, HugeSamplesGiveTheDisplaysNoBadValue)
{
    const Setting warm { "Warm", CharacterIndex::warm, false };

    for (const auto huge : { 1.0e30f, 3.0e38f, -3.0e38f })
    {
        SCOPED_TRACE (huge);
        Twins twins (warm);
        signals::setParameter (twins.subject, ParamIDs::mix, 0.3f);
        twins.subject.prepareToPlay (sampleRate, blockSize);

        // Enough blocks for the spectrum's refresh, which comes every fourth.
        for (int block = 0; block < 4; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    twins.subjectBuffer.setSample (channel, i, huge);

            signals::process (twins.subject, twins.subjectBuffer);
            EXPECT_TRUE (displaysAreFinite (twins.subject)) << "block " << block;
        }

        for (int block = 0; block < 8; ++block)
        {
            signals::fillNoise (twins.subjectBuffer, twins.noise, 0.5f);
            signals::process (twins.subject, twins.subjectBuffer);
        }

        EXPECT_TRUE (displaysAreFinite (twins.subject)) << "after";
        EXPECT_TRUE (signals::allFinite (twins.subjectBuffer));
    }
}

// A raw value that is not finite, however it got there, is never read: the
// chain goes on with the parameter's last finite value, as if it had held.
// NaN is the one such value a parameter can hold (a normalised infinity is
// clamped to an end of the range), and the one tried here: read as a rate, a
// raw infinity would hang the chorus's oscillator rather than fail the test.
TEST (NonFinite, ParameterValuesAreNeverPassedOn)
{
    const Setting allTexturesOn { "textures on", CharacterIndex::dusty, true };

    for (const auto* id : { ParamIDs::effort, ParamIDs::motion, ParamIDs::space, ParamIDs::glue,
                            ParamIDs::width, ParamIDs::output, ParamIDs::character, ParamIDs::focus,
                            ParamIDs::mix, ParamIDs::reverseGrain, ParamIDs::reverseAmount, ParamIDs::glitch,
                            ParamIDs::glitchAmount, ParamIDs::microLoop, ParamIDs::microAmount })
    {
        SCOPED_TRACE (id);
        Twins twins (allTexturesOn);
        twins.play (3);

        auto& raw = *twins.subject.apvts.getRawParameterValue (id);
        const auto held = raw.load();
        raw.store (nan);
        twins.play (1);
        EXPECT_TRUE (twins.outputsMatch()) << "while the value is NaN";

        raw.store (held);
        twins.play (8);
        EXPECT_TRUE (twins.outputsMatch()) << "after it";
    }
}

// Before any finite value is read, the fallback is the parameter's default.
TEST (NonFinite, AParameterBadFromTheStartReadsAsItsDefault)
{
    const Setting warm { "Warm", CharacterIndex::warm, false };
    Twins twins (warm);

    for (const auto* id : { ParamIDs::effort, ParamIDs::output, ParamIDs::focus })
        twins.subject.apvts.getRawParameterValue (id)->store (nan);

    twins.subject.prepareToPlay (sampleRate, blockSize);
    Access::random (twins.subject).setSeed (31);
    twins.play (4);
    EXPECT_TRUE (twins.outputsMatch());
}

// The last line of defence: should a stage go bad some other way, the block is
// silent, without an allocation, the displays see no bad value, and the chain
// plays on exactly as after a new preparation.
TEST (NonFinite, OutputStartsTheChainAfreshAfterOneSilentBlock)
{
    struct Fault
    {
        const char* name;
        void (*inject) (QuillobrantineAudioProcessor&);
    };

    const Fault faults[] = {
        { "a tilt filter's state", [] (QuillobrantineAudioProcessor& p)
          { Access::tiltLowState (p)[0] = nan; } },
        { "the gain match", [] (QuillobrantineAudioProcessor& p)
          { Access::autoGain (p) = infinity; } },
        { "the output gain", [] (QuillobrantineAudioProcessor& p)
          { Access::outputGain (p) = -infinity; } },
    };

    const Setting warm { "Warm", CharacterIndex::warm, false };

    for (const auto& fault : faults)
    {
        SCOPED_TRACE (fault.name);
        Twins twins (warm);
        twins.play (5);

        fault.inject (twins.subject);
        signals::fillNoise (twins.subjectBuffer, twins.noise, 0.5f);

        {
            const ScopedAllocationCounter counter;
            signals::process (twins.subject, twins.subjectBuffer);
            EXPECT_EQ (counter.getCount(), 0u);
        }

        EXPECT_TRUE (isSilent (twins.subjectBuffer));
        EXPECT_TRUE (displaysAreFinite (twins.subject));

        twins.twin.prepareToPlay (sampleRate, blockSize);
        Access::random (twins.twin) = Access::random (twins.subject);
        twins.play (10);
        EXPECT_TRUE (twins.outputsMatch());
        EXPECT_GT (twins.subjectBuffer.getRMSLevel (0, 0, blockSize), 0.01f);
    }
}
} // namespace
