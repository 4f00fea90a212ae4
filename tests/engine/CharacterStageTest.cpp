/*
 * Checks the character stage driven by the character, focus, effort, motion and space settings. A
 * first group calls pure per-block formulas through QuillobrantineTestAccess and compares them
 * with fixed numbers: effort ramps, drive, the tanh shaper, band cut-offs, the dusty hold and
 * quantiser, and chorus, reverb and echo settings. A second group runs audio through single steps
 * or the whole processor. It checks shared filter coefficients, stability at host rates,
 * exact-zero tails, dusty's draw order and hold, and the alive LFO across block sizes. It also
 * covers echo timing and cross-feed, mono handling, allocation and empty blocks.
 */
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "Signals.h"
#include "TestAccess.h"

#include <cmath>
#include <memory>

namespace
{
using Access = QuillobrantineTestAccess;

// The six characters in order; each loop below covers all of them.
constexpr int characters[] = { CharacterIndex::warm, CharacterIndex::wide, CharacterIndex::deep,
                               CharacterIndex::alive, CharacterIndex::dusty, CharacterIndex::strange };

// Indexes the names by the character's value, so it expects the six values to run 0 to 5 in this
// order.
const char* characterName (int character)
{
    static const char* names[] = { "Warm", "Wide", "Deep", "Alive", "Dusty", "Strange" };
    return names[character];
}

// A mono layout is requested before prepareToPlay, so the processor prepares for one channel.
// EXPECT_TRUE records a refused layout as a failure, but the processor is still returned. Any
// other count keeps the processor's default layout.
std::unique_ptr<QuillobrantineAudioProcessor> makeProcessor (double sampleRate, int blockSize, int numChannels = 2)
{
    auto processor = std::make_unique<QuillobrantineAudioProcessor>();

    if (numChannels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_TRUE (processor->setBusesLayout (mono));
    }

    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

// Largest absolute sample over every channel of the buffer.
float peakOf (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude (0, buffer.getNumSamples());
}

// Returns true at the first subnormal sample in any channel; used to show that outputs and tails
// stay out of the subnormal range.
bool hasSubnormal (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::fpclassify (buffer.getSample (channel, i)) == FP_SUBNORMAL)
                return true;

    return false;
}
} // namespace

//==============================================================================
TEST (CharacterStageFormulas, PerBlockValuesFollowEffort)
{
    struct Case
    {
        float effort, lowRamp, highRamp, drive;
    };
    // The rows fit drive = 0.62 + 0.86 · effort, so 0.37 gives 0.9382. The low ramp rises from 0
    // at effort 0.27 to 1 at 0.62: (0.37 − 0.27) / 0.35 = 0.285714. The high ramp rises from 0 at
    // 0.62 to 1 at 1.0: (0.67 − 0.62) / 0.38 = 0.131579. Both ramps are held to 0..1.
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f, 0.62f },
        { 0.25f, 0.0f, 0.0f, 0.835f },
        { 0.37f, 0.285714f, 0.0f, 0.9382f },
        { 0.67f, 1.0f, 0.131579f, 1.1962f },
        { 1.0f, 1.0f, 1.0f, 1.48f },
    };

    for (const auto& c : cases)
    {
        const auto ramps = Access::characterRamps (c.effort);
        EXPECT_NEAR (ramps.lowRamp, c.lowRamp, 1.0e-5f) << "effort " << c.effort;
        EXPECT_NEAR (ramps.highRamp, c.highRamp, 1.0e-5f) << "effort " << c.effort;
        EXPECT_NEAR (ramps.drive, c.drive, 1.0e-5f) << "effort " << c.effort;
    }

    EXPECT_NEAR (Access::shaperDrive (CharacterIndex::warm, 0.37f), 3.29859f, 1.0e-4f);
    // Strange's shaper would fall to 1 + 0 below effort 0.62; it is never weaker than 1.
    EXPECT_FLOAT_EQ (Access::shaperDrive (CharacterIndex::strange, 0.37f), 1.0f);
}

TEST (CharacterStageFormulas, NormalisedTanhKeepsUnitGainAtOne)
{
    struct Case
    {
        float x, drive, expected;
    };
    // The shaper is tanh(x · drive) / tanh(drive), so x = ±1 maps to ±1 for any drive. Beyond that
    // it is not clipped: x = 100 gives 1 / tanh(4) ≈ 1.0007.
    const Case cases[] = {
        { 0.0f, 3.0f, 0.0f },
        { 1.0f, 3.0f, 1.0f },
        { -1.0f, 2.0f, -1.0f },
        { 0.5f, 2.0f, std::tanh (1.0f) / std::tanh (2.0f) },
        // Drives below 1 are raised to 1.
        { 0.5f, 0.2f, std::tanh (0.5f) / std::tanh (1.0f) },
        { 100.0f, 4.0f, 1.0f / std::tanh (4.0f) },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Access::normalisedTanh (c.x, c.drive), c.expected, 1.0e-6f) << c.x << ", " << c.drive;
}

TEST (CharacterStageFormulas, BandCutoffsFollowCharacterFocusAndRate)
{
    struct Case
    {
        int character, focus;
        float effort;
        double rate;
        float lowPass, highPass;
    };
    // In these rows the high-pass follows the focus alone: 45 Hz transient, 30 body, 70 air, 24
    // full. The low-pass is held to 0.45 × rate: wide's 17200 Hz passes at 44.1 kHz but becomes
    // 0.45 × 32000 = 14400 Hz. Alive's air cut-off becomes 0.45 × 22050 = 9922.5 Hz, while warm's
    // 6054.88 Hz stays under the cap even at 22.05 kHz.
    const Case cases[] = {
        { CharacterIndex::warm, FocusIndex::body, 0.37f, 48000.0, 6054.88f, 30.0f },
        // 3000 x 0.82 = 2460 Hz is raised to the floor.
        { CharacterIndex::dusty, FocusIndex::body, 0.0f, 48000.0, 2500.0f, 30.0f },
        { CharacterIndex::dusty, FocusIndex::air, 0.0f, 48000.0, 15500.0f, 70.0f },
        { CharacterIndex::strange, FocusIndex::transient, 1.0f, 48000.0, 13340.0f, 45.0f },
        { CharacterIndex::wide, FocusIndex::full, 0.5f, 48000.0, 17200.0f, 24.0f },
        { CharacterIndex::wide, FocusIndex::full, 0.5f, 44100.0, 17200.0f, 24.0f },
        // Below 38 kHz the cut-off is held under Nyquist.
        { CharacterIndex::wide, FocusIndex::full, 0.5f, 32000.0, 14400.0f, 24.0f },
        { CharacterIndex::alive, FocusIndex::air, 0.5f, 22050.0, 9922.5f, 70.0f },
        { CharacterIndex::warm, FocusIndex::body, 0.37f, 22050.0, 6054.88f, 30.0f },
    };

    for (const auto& c : cases)
    {
        const auto cutoffs = Access::characterCutoffs (c.character, c.focus, c.effort, c.rate);
        EXPECT_NEAR (cutoffs.lowPassHz, c.lowPass, 0.01f) << characterName (c.character) << " focus " << c.focus << " at " << c.rate;
        EXPECT_FLOAT_EQ (cutoffs.highPassHz, c.highPass) << characterName (c.character) << " focus " << c.focus;
    }
}

TEST (CharacterStageFormulas, DustyHoldAndQuantiserAtTheEffortEnds)
{
    // The hold grows from 4 samples at effort 0 to 17 at effort 1, while the quantiser's step
    // count falls from about 1552 to 128.
    EXPECT_EQ (Access::dustyHoldLength (0.0f), 4);
    EXPECT_EQ (Access::dustyHoldLength (1.0f), 17);
    EXPECT_NEAR (Access::dustySteps (0.0f), 1552.09f, 0.01f);
    EXPECT_FLOAT_EQ (Access::dustySteps (1.0f), 128.0f);
}

TEST (CharacterStageFormulas, ChorusReverbAndEchoSettingsAtTheDefaults)
{
    const auto chorus = Access::chorusSettings (CharacterIndex::warm, 0.37f, 0.42f);
    EXPECT_NEAR (chorus.rate, 0.2114f, 1.0e-6f);
    EXPECT_NEAR (chorus.depth, 0.3404f, 1.0e-6f);
    EXPECT_NEAR (chorus.feedback, 0.064286f, 1.0e-6f);
    EXPECT_NEAR (chorus.mix, 0.0384f, 1.0e-6f);

    const auto reverb = Access::reverbSettings (CharacterIndex::warm, 0.37f, 0.28f);
    EXPECT_NEAR (reverb.roomSize, 0.294f, 1.0e-6f);
    EXPECT_NEAR (reverb.wetLevel, 0.0264f, 1.0e-6f);
    EXPECT_NEAR (reverb.width, 0.837143f, 1.0e-6f);
    EXPECT_FLOAT_EQ (reverb.damping, 0.72f);
    EXPECT_FLOAT_EQ (reverb.dryLevel, 1.0f);
    EXPECT_FLOAT_EQ (reverb.freezeMode, 0.0f);

    // The clamps and the per-character departures.
    EXPECT_FLOAT_EQ (Access::chorusSettings (CharacterIndex::wide, 1.0f, 1.0f).mix, 0.6f);
    EXPECT_NEAR (Access::chorusSettings (CharacterIndex::strange, 1.0f, 0.42f).feedback, 0.18f, 1.0e-6f);
    EXPECT_NEAR (Access::chorusSettings (CharacterIndex::alive, 0.37f, 1.0f).rate, 0.885f, 1.0e-6f);
    EXPECT_FLOAT_EQ (Access::reverbSettings (CharacterIndex::wide, 0.37f, 0.28f).width, 1.0f);
    EXPECT_FLOAT_EQ (Access::reverbSettings (CharacterIndex::strange, 1.0f, 1.0f).roomSize, 0.91f);
    EXPECT_FLOAT_EQ (Access::reverbSettings (CharacterIndex::strange, 1.0f, 1.0f).wetLevel, 0.43f);

    // At these values only deep, alive and strange switch the echo on; the other three must report
    // it inactive.
    for (const auto character : characters)
    {
        const auto echo = Access::echoSettings (character, 0.37f, 0.42f, 0.28f);
        const auto echoes = character == CharacterIndex::deep || character == CharacterIndex::alive || character == CharacterIndex::strange;
        EXPECT_EQ (echo.active, echoes) << characterName (character);
    }
}

//==============================================================================
TEST (CharacterStage, InPlaceCoefficientsMatchJuceButterworthSectionsAndAreShared)
{
    auto processor = makeProcessor (48000.0, 512);
    auto& p = *processor;

    struct Case
    {
        int character, focus;
        float effort;
    };
    const Case cases[] = { { CharacterIndex::warm, FocusIndex::body, 0.37f },
                           { CharacterIndex::dusty, FocusIndex::air, 0.0f },
                           { CharacterIndex::strange, FocusIndex::transient, 1.0f } };

    for (const auto& c : cases)
    {
        // Coefficients written in place by the filter update must equal a fresh JUCE low-pass and
        // high-pass at the same cut-offs, value by value, five per section.
        Access::updateCharacterFilters (p, c.character, c.focus, c.effort);
        const auto cutoffs = Access::characterCutoffs (c.character, c.focus, c.effort, 48000.0);
        const auto lowPass = juce::dsp::IIR::Coefficients<float>::makeLowPass (48000.0, cutoffs.lowPassHz);
        const auto highPass = juce::dsp::IIR::Coefficients<float>::makeHighPass (48000.0, cutoffs.highPassHz);

        ASSERT_EQ (Access::lowPassLeft (p).coefficients->coefficients.size(), 5);
        ASSERT_EQ (Access::highPassLeft (p).coefficients->coefficients.size(), 5);

        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (Access::lowPassLeft (p).coefficients->coefficients[i], lowPass->coefficients[i]);
            EXPECT_EQ (Access::highPassLeft (p).coefficients->coefficients[i], highPass->coefficients[i]);
        }
    }

    // Left and right share one coefficient object per filter, so one update serves both channels;
    // the low-pass and high-pass objects are separate.
    EXPECT_EQ (Access::lowPassLeft (p).coefficients.get(), Access::lowPassRight (p).coefficients.get());
    EXPECT_EQ (Access::highPassLeft (p).coefficients.get(), Access::highPassRight (p).coefficients.get());
    EXPECT_NE (Access::lowPassLeft (p).coefficients.get(), Access::highPassLeft (p).coefficients.get());
}

TEST (CharacterStage, BandStaysStableAtEveryHostRate)
{
    const double rates[] = { 22050.0, 32000.0, 44100.0, 96000.0, 192000.0 };
    constexpr int focusModes[] = { FocusIndex::transient, FocusIndex::body, FocusIndex::air, FocusIndex::full };

    // Each of 5 rates × 6 characters × 4 focus modes gets a processor prepared at that rate. It
    // then runs 16 blocks of amplitude-1 noise with every amount after focus at 1.
    for (const auto rate : rates)
    {
        for (const auto character : characters)
        {
            for (const auto focus : focusModes)
            {
                auto processor = makeProcessor (rate, 512);
                juce::Random noise (7);
                juce::AudioBuffer<float> buffer (2, 512);
                auto peak = 0.0f;
                auto finite = true;

                for (int block = 0; block < 16; ++block)
                {
                    signals::fillNoise (buffer, noise, 1.0f);
                    Access::processCharacter (*processor, buffer, character, focus, 1.0f, 1.0f, 1.0f);
                    finite = finite && signals::allFinite (buffer);
                    peak = std::max (peak, peakOf (buffer));
                }

                EXPECT_TRUE (finite) << characterName (character) << " focus " << focus << " at " << rate;
                // Across all 16 blocks, every sample must stay finite and the peak below 8.
                EXPECT_LT (peak, 8.0f) << characterName (character) << " focus " << focus << " at " << rate;
            }
        }
    }
}

//==============================================================================
TEST (CharacterStage, BandFiltersLetAFadingTailReachZero)
{
    // Without flush-to-zero, as on a thread that never set it: a tiny impulse
    // leaves the band's states far below audibility by the block's end, and
    // the next silent block must be exactly silent rather than a long crawl
    // through subnormal values.
    auto processor = makeProcessor (48000.0, 512);
    Access::updateCharacterFilters (*processor, CharacterIndex::warm, FocusIndex::body, 0.37f);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    buffer.setSample (0, 0, 1.0e-6f);
    buffer.setSample (1, 0, -1.0e-6f);
    Access::filterCharacterBand (*processor, buffer);
    // A non-zero sample 1 shows the impulse entered the filter states, so the silent block that
    // follows has a real tail to deal with.
    EXPECT_NE (buffer.getSample (0, 1), 0.0f);

    buffer.clear();
    Access::filterCharacterBand (*processor, buffer);
    // The whole second block must be exactly 0.0, not merely small.
    EXPECT_EQ (peakOf (buffer), 0.0f);
}

TEST (CharacterStage, OnlyDustyTurnsSilenceIntoNoise)
{
    for (const auto character : characters)
    {
        auto processor = makeProcessor (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        auto peak = 0.0f;

        for (int block = 0; block < 8; ++block)
        {
            buffer.clear();
            // Eight silent blocks through the whole stage at effort 0. Dusty's noise must land
            // between 0.0001 and 0.01; every other character must return exact silence despite its
            // chorus, reverb or echo.
            Access::processCharacter (*processor, buffer, character, FocusIndex::body, 0.0f, 0.42f, 0.28f);
            peak = std::max (peak, peakOf (buffer));
        }

        if (character == CharacterIndex::dusty)
        {
            EXPECT_GT (peak, 0.0001f);
            EXPECT_LT (peak, 0.01f);
        }
        else
        {
            EXPECT_EQ (peak, 0.0f) << characterName (character);
        }
    }
}

TEST (CharacterStage, DustyNoiseDrawsTwicePerSampleChannelZeroFirst)
{
    // On silence the quantiser rounds the dither away, so each output is the
    // second draw of its sample shaped; which draw lands where shows the order.
    constexpr int numSamples = 6;
    constexpr auto effort = 0.0f;
    // 0.62 is the drive at effort 0 from the ramps test, so the noise amplitude is 0.62 · 0.00125
    // + 0.00045 = 0.001225, the same bound the last check uses.
    const auto noise = 0.62f * 0.00125f + 0.00045f;
    const auto shaper = Access::shaperDrive (CharacterIndex::dusty, effort);

    auto processor = makeProcessor (48000.0, 64);
    Access::random (*processor).setSeed (1234);

    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    Access::shapeCharacter (*processor, buffer, CharacterIndex::dusty, effort, 0.42f);

    juce::Random reference (1234);
    // The reference generator shares the processor's seed; 24 draws cover two per sample for 6
    // samples in each of 2 channels.
    float draws[4 * numSamples];

    for (auto& draw : draws)
        draw = reference.nextFloat();

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Channel 0 uses draws 0..11 and channel 1 draws 12..23, two per sample; the odd index
            // is the second draw. For example, channel 1, sample 2 reads draw 2 · (6 + 2) + 1 =
            // 17.
            const auto r2 = draws[2 * (channel * numSamples + i) + 1];
            const auto expected = Access::normalisedTanh (noise * (2.0f * r2 - 1.0f), shaper);
            EXPECT_NEAR (buffer.getSample (channel, i), expected, 1.0e-9f) << "channel " << channel << " sample " << i;
            // Since |2r − 1| ≤ 1 and the shaper rises with its input, no output can exceed the
            // shaped noise amplitude.
            EXPECT_LE (std::abs (buffer.getSample (channel, i)), Access::normalisedTanh (0.001225f, shaper));
        }
    }
}

TEST (CharacterStage, DustyHoldsPerFrameAndMonoHoldsChannelZeroTwice)
{
    struct Case
    {
        float effort;
        int numSamples;
        int lastCapture;
        int counterAfter;
        int numChannels;
    };
    const Case cases[] = {
        // Hold 4: captures at frames 0, 4 and 8.
        { 0.0f, 10, 8, 2, 2 },
        { 0.0f, 10, 8, 2, 1 },
        // Hold 17: captures at frames 0 and 17.
        { 1.0f, 20, 17, 14, 2 },
        { 1.0f, 20, 17, 14, 1 },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor (48000.0, 64, c.numChannels);
        juce::AudioBuffer<float> buffer (c.numChannels, c.numSamples);

        // Every sample differs (0.01 · (i + 1) on the left, −2 times that on the right), so the
        // held values show exactly which frame was captured.
        for (int channel = 0; channel < c.numChannels; ++channel)
            for (int i = 0; i < c.numSamples; ++i)
                buffer.setSample (channel, i, 0.01f * (float) (i + 1) * (channel == 0 ? 1.0f : -2.0f));

        const auto input = buffer;
        Access::shapeCharacter (*processor, buffer, CharacterIndex::dusty, c.effort, 0.42f);

        const auto& held = Access::dustyHeld (*processor);
        // The counter counts down from the hold length after each capture: 4 − 2 = 2 after the
        // capture at frame 8 of 10, and 17 − 3 = 14 after frame 17 of 20.
        EXPECT_EQ (Access::dustyHoldCounter (*processor), c.counterAfter) << "effort " << c.effort;
        EXPECT_EQ (held[0], input.getSample (0, c.lastCapture)) << "effort " << c.effort;
        // With one channel, numChannels − 1 is 0, so the second held value is channel 0's sample
        // again.
        EXPECT_EQ (held[1], input.getSample (c.numChannels - 1, c.lastCapture)) << "effort " << c.effort << ", channels " << c.numChannels;
    }
}

TEST (CharacterStage, DustyIsReproducibleWithASeededGenerator)
{
    std::unique_ptr<QuillobrantineAudioProcessor> processors[] = { makeProcessor (48000.0, 512), makeProcessor (48000.0, 512) };
    juce::AudioBuffer<float> outputs[2];

    for (int n = 0; n < 2; ++n)
    {
        auto& p = *processors[n];
        signals::setParameter (p, ParamIDs::character, (float) CharacterIndex::dusty);
        // The character is set before prepareToPlay and the seed right after it, so both
        // processors start from the same generator state; the input noise has its own generator
        // seeded 5.
        p.prepareToPlay (48000.0, 512);
        Access::random (p).setSeed (99);

        juce::Random input (5);
        outputs[n].setSize (2, 512 * 6);

        for (int block = 0; block < 6; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            signals::fillNoise (buffer, input, 0.5f);
            signals::process (p, buffer);

            for (int channel = 0; channel < 2; ++channel)
                outputs[n].copyFrom (channel, block * 512, buffer, channel, 0, 512);
        }
    }

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < outputs[0].getNumSamples(); ++i)
            ASSERT_EQ (outputs[0].getSample (channel, i), outputs[1].getSample (channel, i)) << "channel " << channel << " sample " << i;
}

//==============================================================================
TEST (CharacterStage, AliveModulatesTheChannelsApartWhateverTheBlockSize)
{
    constexpr auto rate = 8000.0;
    constexpr int total = 6000;
    constexpr auto motion = 1.0f;
    constexpr auto effort = 0.37f;
    constexpr auto x = 0.5f;

    // The expected output rebuilds the modulation: depth = (0.3 · motion + 0.085) · drive. The
    // per-sample phase step is (0.22 · motion + 0.025) Hz, 0.245 Hz at motion 1, times 2π / 8000.
    const auto drive = Access::characterRamps (effort).drive;
    const auto shaper = Access::shaperDrive (CharacterIndex::alive, effort);
    const auto depth = (motion * 0.3f + 0.085f) * drive;
    const auto step = (motion * 0.22 + 0.025) * juce::MathConstants<double>::twoPi / rate;

    // Blocks of 1, 7, 512 and all 6000 frames must give the same output, so the LFO phase has to
    // carry from block to block.
    for (const auto blockSize : { 1, 7, 512, total })
    {
        for (const auto numChannels : { 1, 2 })
        {
            auto processor = makeProcessor (rate, total, numChannels);
            juce::AudioBuffer<float> output (numChannels, total);

            for (int start = 0; start < total; start += blockSize)
            {
                const auto length = std::min (blockSize, total - start);
                juce::AudioBuffer<float> block (numChannels, length);

                for (int channel = 0; channel < numChannels; ++channel)
                    juce::FloatVectorOperations::fill (block.getWritePointer (channel), x, length);

                Access::shapeCharacter (*processor, block, CharacterIndex::alive, effort, motion);

                for (int channel = 0; channel < numChannels; ++channel)
                    output.copyFrom (channel, start, block, channel, 0, length);
            }

            for (int channel = 0; channel < numChannels; ++channel)
            {
                for (int i = 0; i < total; i += 250)
                {
                    // Channel 1's LFO runs 1.57 rad ahead of channel 0's, while mono plays channel
                    // 0's curve alone. The input is scaled by 1 + (l − 0.5) · depth before the
                    // shaper.
                    const auto l = 0.5f + 0.5f * std::sin ((float) (i * step + 1.57 * channel));
                    const auto expected = Access::normalisedTanh (x * (1.0f + (l - 0.5f) * depth), shaper);
                    EXPECT_NEAR (output.getSample (channel, i), expected, 2.0e-6f)
                        << "block " << blockSize << ", channels " << numChannels << ", channel " << channel << ", frame " << i;
                }
            }

            // After 6000 frames the phase is 6000 · step ≈ 1.155 rad, less than one cycle, so the
            // expected value needs no wrap.
            EXPECT_NEAR (Access::lfoPhase (*processor), total * step, 1.0e-9) << "block " << blockSize;
        }
    }
}

//==============================================================================
TEST (CharacterStage, DeepEchoAnImpulseReturnsAfter9177Samples)
{
    auto processor = makeProcessor (48000.0, 16384);
    const auto echo = Access::echoSettings (CharacterIndex::deep, 0.37f, 0.42f, 0.28f);
    ASSERT_TRUE (echo.active);

    for (const auto numChannels : { 1, 2 })
    {
        // Preparing again must clear the echo memory and write position left by the stereo run, or
        // the mono run would hear old echoes.
        processor->prepareToPlay (48000.0, 16384);
        juce::AudioBuffer<float> buffer (numChannels, 10000);
        buffer.clear();
        // The impulse is on channel 0 only. The second repeat, at 2 · 9177, falls outside the
        // 10000 samples, so one echo is all that appears.
        buffer.setSample (0, 0, 1.0f);

        Access::processEcho (*processor, buffer, echo.amount, echo.feedback, echo.delayMs, echo.crossFeed);

        for (int i = 1; i < buffer.getNumSamples(); ++i)
        {
            if (i != 9177)
            {
                ASSERT_EQ (buffer.getSample (0, i), 0.0f) << "sample " << i;
            }
        }

        // Mono hears its own tap whole; stereo keeps 1 - crossFeed of it.
        const auto ownShare = numChannels == 1 ? 1.0f : 1.0f - echo.crossFeed;
        EXPECT_FLOAT_EQ (buffer.getSample (0, 9177), ownShare * echo.amount) << numChannels << " channels";

        if (numChannels == 2)
        {
            EXPECT_FLOAT_EQ (buffer.getSample (1, 9177), echo.crossFeed * echo.amount);
        }

        // The write position advances once per frame, not per channel: 10000 in either layout.
        EXPECT_EQ (Access::echoWritePos (*processor), 10000);
    }
}

TEST (CharacterStage, EchoCrossFeedsFrameByFrameWithinOneBlock)
{
    // A delay shorter than the block: the second echo on the left is built
    // from taps that both channels wrote earlier in the same block.
    auto processor = makeProcessor (48000.0, 512);
    // A rate of 1000 Hz turns the 3 ms delay into exactly 3 samples.
    Access::currentSampleRate (*processor) = 1000.0;

    constexpr auto amount = 0.5f;
    constexpr auto feedback = 0.4f;
    constexpr auto crossFeed = 0.3f;
    constexpr int delay = 3;

    juce::AudioBuffer<float> buffer (2, 10);
    buffer.clear();
    buffer.setSample (1, 0, 1.0f);

    Access::processEcho (*processor, buffer, amount, feedback, (float) delay, crossFeed);

    // At sample 3 the left gets 0.5 · 0.3 = 0.15 and the right 0.5 · 0.7 = 0.35. At sample 6 those
    // taps return through feedback and are cross-fed again. The left becomes 0.5 · 0.4 · 2 · 0.3 ·
    // 0.7 = 0.084, and the right 0.5 · 0.4 · (0.49 + 0.09) = 0.116.
    EXPECT_FLOAT_EQ (buffer.getSample (0, delay), amount * crossFeed);
    EXPECT_FLOAT_EQ (buffer.getSample (1, delay), amount * (1.0f - crossFeed));
    EXPECT_FLOAT_EQ (buffer.getSample (0, 2 * delay), amount * feedback * 2.0f * crossFeed * (1.0f - crossFeed));
    EXPECT_FLOAT_EQ (buffer.getSample (1, 2 * delay),
                     amount * feedback * ((1.0f - crossFeed) * (1.0f - crossFeed) + crossFeed * crossFeed));
}

TEST (CharacterStage, CharactersWithoutEchoLeaveTheEchoMemoryAlone)
{
    // These are the characters the settings test reports without echo. Even with the amounts after
    // focus at 1 and 0.42, the echo write position must stay 0 and its buffer all zero.
    for (const auto character : { CharacterIndex::warm, CharacterIndex::wide, CharacterIndex::dusty })
    {
        auto processor = makeProcessor (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        signals::fillSine (buffer, 440.0, 48000.0, 0.5f);
        Access::processCharacter (*processor, buffer, character, FocusIndex::body, 1.0f, 0.42f, 1.0f);

        EXPECT_EQ (Access::echoWritePos (*processor), 0) << characterName (character);
        EXPECT_EQ (Access::echoBuffer (*processor).getMagnitude (0, Access::echoBuffer (*processor).getNumSamples()), 0.0f);
    }
}

//==============================================================================
TEST (CharacterStage, MonoChorusMatchesTheLeftOfAStereoChorus)
{
    auto mono = makeProcessor (48000.0, 1000, 1);
    auto stereo = makeProcessor (48000.0, 1000, 2);

    // Both choruses get identical settings, so only the channel count differs between them.
    for (auto* p : { mono.get(), stereo.get() })
    {
        auto& chorus = Access::chorus (*p);
        chorus.setRate (0.8f);
        chorus.setDepth (0.7f);
        chorus.setFeedback (0.1f);
        chorus.setMix (0.5f);
    }

    juce::Random input (3);

    // Block lengths that cross the mono form's internal chunks.
    for (const auto length : { 1000, 257, 1, 600 })
    {
        juce::AudioBuffer<float> left (1, length);
        signals::fillNoise (left, input, 0.5f);

        // The stereo chorus's right channel carries something else entirely.
        juce::AudioBuffer<float> both (2, length);
        both.copyFrom (0, 0, left, 0, 0, length);
        // The right channel holds a constant 0.25, so any leak from it into the left would break
        // the match.
        juce::FloatVectorOperations::fill (both.getWritePointer (1), 0.25f, length);

        const auto dry = left;
        Access::processChorus (*mono, left);
        Access::processChorus (*stereo, both);

        auto changed = false;

        for (int i = 0; i < length; ++i)
        {
            ASSERT_EQ (left.getSample (0, i), both.getSample (0, i)) << "length " << length << ", sample " << i;
            changed = changed || ! juce::exactlyEqual (left.getSample (0, i), dry.getSample (0, i));
        }

        // A single sample is not required to differ from the dry signal.
        if (length > 1)
        {
            EXPECT_TRUE (changed);
        }
    }
}

TEST (CharacterStage, MonoStageRunsItsOwnChannelOnly)
{
    // A mono block through every character with echo and reverb at work:
    // no access to a second channel (which JUCE asserts on) and a real tail.
    for (const auto character : characters)
    {
        auto processor = makeProcessor (48000.0, 512, 1);
        juce::AudioBuffer<float> buffer (1, 512);
        auto tail = 0.0f;

        for (int block = 0; block < 30; ++block)
        {
            // One impulse starts block 0, then silence follows. Blocks 21 to 29, more than 10000
            // samples later, must still carry a non-zero tail.
            buffer.clear();

            if (block == 0)
                buffer.setSample (0, 0, 1.0f);

            Access::processCharacter (*processor, buffer, character, FocusIndex::full, 0.8f, 0.5f, 1.0f);
            ASSERT_TRUE (signals::allFinite (buffer));

            if (block > 20)
                tail = std::max (tail, peakOf (buffer));
        }

        EXPECT_GT (tail, 0.0f) << characterName (character);
    }
}

//==============================================================================
TEST (CharacterStage, GridOfSettingsGivesFiniteOutputWithoutSubnormals)
{
    constexpr int focusModes[] = { FocusIndex::transient, FocusIndex::body, FocusIndex::air, FocusIndex::full };
    constexpr float extremes[] = { 0.0f, 1.0f };
    // Amplitude 4 overdrives the stage; 1e-30 is a tiny but normal float whose products can fall
    // into the subnormal range.
    constexpr float amplitudes[] = { 4.0f, 1.0e-30f };

    for (const auto numChannels : { 1, 2 })
    {
        auto processor = makeProcessor (48000.0, 512, numChannels);
        auto& p = *processor;

        // 6 characters × 4 focus modes × 2 × 2 × 2 amounts × 2 amplitudes makes 384 runs per
        // channel count. Each run re-prepares the processor after its parameters change.
        for (const auto character : characters)
            for (const auto focus : focusModes)
                for (const auto effort : extremes)
                    for (const auto motion : extremes)
                        for (const auto space : extremes)
                            for (const auto amplitude : amplitudes)
                            {
                                signals::setParameter (p, ParamIDs::character, (float) character);
                                signals::setParameter (p, ParamIDs::focus, (float) focus);
                                signals::setParameter (p, ParamIDs::effort, effort);
                                signals::setParameter (p, ParamIDs::motion, motion);
                                signals::setParameter (p, ParamIDs::space, space);
                                p.prepareToPlay (48000.0, 512);

                                juce::Random noise (11);
                                juce::AudioBuffer<float> buffer (numChannels, 512);
                                auto ok = true;

                                // Three noise blocks are followed by three silent ones so tails
                                // decay; the loop stops at the first bad block.
                                for (int block = 0; block < 6 && ok; ++block)
                                {
                                    if (block < 3)
                                        signals::fillNoise (buffer, noise, amplitude);
                                    else
                                        buffer.clear();

                                    signals::process (p, buffer);
                                    ok = signals::allFinite (buffer) && ! hasSubnormal (buffer);
                                }

                                // The echo memory is checked as well, since a subnormal stored
                                // there would come back out later.
                                ok = ok && signals::allFinite (Access::echoBuffer (p)) && ! hasSubnormal (Access::echoBuffer (p));

                                EXPECT_TRUE (ok) << characterName (character) << ", focus " << focus << ", effort " << effort
                                                 << ", motion " << motion << ", space " << space << ", amplitude " << amplitude
                                                 << ", channels " << numChannels;
                            }
    }
}

TEST (CharacterStage, BlocksAllocateNothingWhateverTheCharacter)
{
    for (const auto numChannels : { 1, 2 })
    {
        for (const auto character : characters)
        {
            auto processor = makeProcessor (48000.0, 512, numChannels);
            signals::setParameter (*processor, ParamIDs::character, (float) character);
            signals::setParameter (*processor, ParamIDs::effort, 0.9f);
            processor->prepareToPlay (48000.0, 512);

            juce::Random noise (2);
            juce::AudioBuffer<float> buffer (numChannels, 512);
            juce::MidiBuffer midi;
            std::size_t allocations = 0;

            // The first block after preparation counts too.
            for (int block = 0; block < 4; ++block)
            {
                signals::fillNoise (buffer, noise, 0.5f);
                const ScopedAllocationCounter counter;
                processor->processBlock (buffer, midi);
                allocations += counter.getCount();
            }

            EXPECT_EQ (allocations, 0u) << characterName (character) << ", channels " << numChannels;
        }
    }
}

TEST (CharacterStage, EmptyBlocksChangeNoFrameState)
{
    for (const auto character : characters)
    {
        auto processor = makeProcessor (48000.0, 512);
        auto& p = *processor;

        // A 100-sample warm-up moves the LFO phase, hold counter and echo position off their
        // prepared values, so an empty block that reset them would be caught.
        juce::AudioBuffer<float> warmUp (2, 100);
        signals::fillSine (warmUp, 300.0, 48000.0, 0.5f);
        Access::processCharacter (p, warmUp, character, FocusIndex::body, 0.6f, 0.5f, 0.5f);

        const auto phase = Access::lfoPhase (p);
        const auto counter = Access::dustyHoldCounter (p);
        const auto echoPos = Access::echoWritePos (p);

        juce::AudioBuffer<float> noSamples (2, 0);
        // The focus switches to air for the empty blocks; even with a changed setting, no frame
        // state may move when there are no frames.
        Access::processCharacter (p, noSamples, character, FocusIndex::air, 0.6f, 0.5f, 0.5f);

        // The bus rules never give a block without channels; it must still be harmless.
        juce::AudioBuffer<float> noChannels (0, 0);
        Access::processCharacter (p, noChannels, character, FocusIndex::air, 0.6f, 0.5f, 0.5f);

        EXPECT_EQ (Access::lfoPhase (p), phase) << characterName (character);
        EXPECT_EQ (Access::dustyHoldCounter (p), counter) << characterName (character);
        EXPECT_EQ (Access::echoWritePos (p), echoPos) << characterName (character);
    }
}
