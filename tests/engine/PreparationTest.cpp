#include <gtest/gtest.h>

#include "Processor.h"
#include "Signals.h"
#include "TestAccess.h"

namespace
{
using Access = QuillobrantineTestAccess;

bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    return buffer.findMinMax (0, 0, buffer.getNumSamples()).isEmpty()
           && buffer.findMinMax (1, 0, buffer.getNumSamples()).isEmpty();
}

TEST (Preparation, SizesTheMemoriesAndTheDeclickForTheRate)
{
    struct Case
    {
        double sampleRate;
        int echoSamples, historySamples, fadeLength;
    };

    const Case cases[] = {
        { 48000.0, 96000, 96000, 384 },
        { 44100.0, 88200, 88200, 353 },
        { 1000.0, 2000, 4096, 8 },
        { 96000.0, 192000, 192000, 768 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        QuillobrantineAudioProcessor processor;
        processor.prepareToPlay (c.sampleRate, 512);

        const auto& echo = Access::echoBuffer (processor);
        const auto& history = Access::historyBuffer (processor);

        EXPECT_EQ (echo.getNumChannels(), 2);
        EXPECT_EQ (echo.getNumSamples(), c.echoSamples);
        EXPECT_EQ (history.getNumChannels(), 2);
        EXPECT_EQ (history.getNumSamples(), c.historySamples);
        EXPECT_TRUE (isSilent (echo));
        EXPECT_TRUE (isSilent (history));
        EXPECT_EQ (Access::fadeLength (processor), c.fadeLength);
        EXPECT_EQ (Access::currentSampleRate (processor), c.sampleRate);
    }
}

TEST (Preparation, AnUnpreparedProcessorHoldsNoAudioMemory)
{
    QuillobrantineAudioProcessor processor;

    EXPECT_EQ (Access::echoBuffer (processor).getNumSamples(), 0);
    EXPECT_EQ (Access::historyBuffer (processor).getNumSamples(), 0);
    EXPECT_EQ (Access::lastCharacter (processor), -1);
    EXPECT_EQ (Access::fadeLength (processor), 1);
    EXPECT_EQ (processor.outputLevelLeftDb.load(), -60.0f);
}

TEST (Preparation, TexturesThatAreOnStartAtFullLevel)
{
    QuillobrantineAudioProcessor processor;
    signals::setParameter (processor, ParamIDs::reverseGrain, 1.0f);
    processor.prepareToPlay (48000.0, 512);

    EXPECT_EQ (Access::reverseFade (processor), 1.0f);
    EXPECT_EQ (Access::glitchFade (processor), 0.0f);
    EXPECT_EQ (Access::microFade (processor), 0.0f);

    signals::setParameter (processor, ParamIDs::reverseGrain, 0.0f);
    signals::setParameter (processor, ParamIDs::glitch, 1.0f);
    signals::setParameter (processor, ParamIDs::microLoop, 1.0f);
    processor.prepareToPlay (48000.0, 512);

    EXPECT_EQ (Access::reverseFade (processor), 0.0f);
    EXPECT_EQ (Access::glitchFade (processor), 1.0f);
    EXPECT_EQ (Access::microFade (processor), 1.0f);
}

TEST (Preparation, StartsFromTheCurrentParametersWithoutGlideOrDeclick)
{
    QuillobrantineAudioProcessor processor;
    signals::setParameter (processor, ParamIDs::output, -6.0f);
    signals::setParameter (processor, ParamIDs::effort, 0.8f);
    signals::setParameter (processor, ParamIDs::character, (float) CharacterIndex::dusty);
    signals::setParameter (processor, ParamIDs::focus, (float) FocusIndex::air);
    processor.prepareToPlay (48000.0, 512);

    EXPECT_NEAR (Access::outputGain (processor), 0.501187f, 1.0e-6f);
    EXPECT_EQ (Access::smoothedOutputDb (processor), -6.0f);
    EXPECT_EQ (Access::smoothedEffort (processor), signals::raw (processor, ParamIDs::effort));
    EXPECT_EQ (Access::lastCharacter (processor), 4);
    EXPECT_EQ (Access::lastFocus (processor), 2);
    EXPECT_EQ (Access::fadeRemaining (processor), 0);
    EXPECT_EQ (Access::autoGain (processor), 1.0f);

    // The first block neither glides nor ramps the output gain.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (3);
    signals::fillNoise (buffer, random, 0.3f);
    signals::process (processor, buffer);

    EXPECT_EQ (Access::smoothedOutputDb (processor), -6.0f);
    EXPECT_NEAR (Access::outputGain (processor), 0.501187f, 1.0e-6f);
    EXPECT_EQ (Access::fadeRemaining (processor), 0);
}

TEST (Preparation, ResetsTheEngineButKeepsTempoAndTapSpeeds)
{
    QuillobrantineAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::Random random (11);

    for (int block = 0; block < 8; ++block)
    {
        signals::fillNoise (buffer, random, 0.5f);
        signals::process (processor, buffer);
    }

    Access::hostBpm (processor) = 90.0;
    Access::tiltLowState (processor) = { 0.25f, -0.25f };
    Access::fadeRemaining (processor) = 17;
    Access::displayBlockCounter (processor) = 3;
    processor.spectrumBands[5] = 0.5f;
    processor.scopeLeft[7] = 0.25f;
    processor.scopeRight[9] = -0.25f;
    processor.outputLevelLeftDb = -12.0f;

    processor.prepareToPlay (48000.0, 256);

    EXPECT_EQ (Access::hostBpm (processor), 90.0);
    EXPECT_EQ (Access::tapSpeed (processor), (std::array<float, 4> { 1.0f, 1.5f, 0.75f, 0.5f }));
    EXPECT_EQ (Access::tiltLowState (processor), (std::array<float, 2> {}));
    EXPECT_EQ (Access::fadeRemaining (processor), 0);
    EXPECT_EQ (Access::lastOutput (processor), (std::array<float, 2> {}));
    EXPECT_EQ (Access::displayBlockCounter (processor), 0);
    EXPECT_EQ (processor.spectrumBands[5].load(), 0.0f);
    EXPECT_EQ (processor.scopeLeft[7].load(), 0.0f);
    EXPECT_EQ (processor.scopeRight[9].load(), 0.0f);
    EXPECT_EQ (processor.outputLevelLeftDb.load(), -12.0f);
    EXPECT_TRUE (isSilent (Access::historyBuffer (processor)));
    EXPECT_TRUE (isSilent (Access::echoBuffer (processor)));
}
} // namespace
