/*
 * Checks the display feed the processor publishes for its editor: per-channel output levels in
 * decibels, two 96-point scope traces and 32 spectrum bands, all held in atomics. Tests reach
 * private helpers through QuillobrantineTestAccess. Some call updateDisplayFeed and channelLevelDb
 * directly; others run whole blocks with signals::process on a processor whose mix is 0. The
 * spectrum refreshes only on every fourth block that has both samples and channels. prepareToPlay
 * clears the traces, bands and block counter, so the tests count blocks from a fresh preparation.
 */
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "Signals.h"
#include "TestAccess.h"

#include <cmath>

namespace
{
using Access = QuillobrantineTestAccess;

// All-zero bands, the state after prepareToPlay and before the first spectrum refresh; tests
// compare whole snapshots against it.
const std::array<float, 32> silentBands {};

// Copies the 32 atomic bands into a plain array, so a whole spectrum can be compared, or kept as a
// before-snapshot, in one expression.
std::array<float, 32> bandsOf (const QuillobrantineAudioProcessor& p)
{
    std::array<float, 32> bands {};

    for (size_t b = 0; b < bands.size(); ++b)
        bands[b] = p.spectrumBands[b].load();

    return bands;
}

// A processor whose block output is its input: mix 0 from the start, so the
// feed sees exactly the samples a test puts in.
struct TransparentProcessor
{
    // The channel count reaches the processor through setPlayConfigDetails, so passing 1 selects
    // the mono path; the parameter is set before prepareToPlay, ahead of any audio.
    TransparentProcessor (int channels = 2, int blockSize = 512)
    {
        signals::setParameter (processor, ParamIDs::mix, 0.0f);
        processor.setPlayConfigDetails (channels, channels, 48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
    }

    QuillobrantineAudioProcessor processor;
};

TEST (AnalysisFeed, ChannelLevelIsTheRmsInDecibelsWithAFloorOfMinusSixty)
{
    constexpr int length = 480;

    auto square = [] (int i)
    { return (i / 10) % 2 == 0 ? 1.0f : -1.0f; };
    auto sine = [] (int i)
    { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * i / 48.0); };
    auto quiet = [] (int i)
    { return i % 2 == 0 ? 0.001f : -0.001f; };
    auto quieter = [] (int i)
    { return i % 2 == 0 ? 0.0005f : -0.0005f; };
    auto half = [] (int)
    { return 0.5f; };

    struct Case
    {
        const char* name;
        std::function<float (int)> signal;
        float expectedDb;
    };

    // Worked values: the square holds ±1 in runs of 10, so its RMS is 1, giving 0 dB. The 480
    // samples are 10 whole periods of the 48-sample sine, so RMS is 1/√2, giving −3.0103 dB. A
    // constant 0.5 gives −6.0206 dB. An RMS of 0.001 lands exactly on −60 dB, and 0.0005 (−66 dB)
    // is raised to the floor.
    const Case cases[] = {
        { "full-scale square", square, 0.0f },
        { "full-scale sine over whole periods", sine, -3.0103f },
        { "constant 0.5", half, -6.0206f },
        { "rms 0.001", quiet, -60.0f },
        { "rms 0.0005", quieter, -60.0f },
        { "silence", [] (int)
          { return 0.0f; },
          -60.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();

        // Only channel 1 gets the signal; channel 0 stays cleared and must read the floor, which
        // shows the channel index is honoured.
        for (int i = 0; i < length; ++i)
            buffer.setSample (1, i, c.signal (i));

        EXPECT_NEAR (Access::channelLevelDb (buffer, 1), c.expectedDb, 0.001f);
        EXPECT_EQ (Access::channelLevelDb (buffer, 0), -60.0f);
    }

    // Asking for channel 1 or 2 of a one-channel buffer gives the floor, even though channel 0
    // holds a full-scale sample.
    juce::AudioBuffer<float> mono (1, length);
    mono.clear();
    mono.setSample (0, 0, 1.0f);
    EXPECT_EQ (Access::channelLevelDb (mono, 1), -60.0f) << "a channel the buffer does not have";
    EXPECT_EQ (Access::channelLevelDb (mono, 2), -60.0f);

    // A buffer with no samples also gives the floor, since there is no mean to take.
    juce::AudioBuffer<float> empty (2, 0);
    EXPECT_EQ (Access::channelLevelDb (empty, 0), -60.0f);
}

TEST (AnalysisFeed, BandsReadTheirBinsOnAPowerCurve)
{
    // The bins never fall as the band rises and run from 1 to 63. At the low end they repeat:
    // bands 0 and 1 both read bin 1, and bands 2 and 3 read bin 2.
    const int expected[32] = { 1, 1, 2, 2, 3, 4, 5, 6, 8, 9, 11, 12, 14, 16, 18, 20,
                               22, 24, 26, 29, 31, 34, 36, 39, 42, 44, 47, 50, 53, 57, 60, 63 };

    for (int band = 0; band < 32; ++band)
        EXPECT_EQ (Access::spectrumBandBin (band), expected[band]) << "band " << band;
}

TEST (AnalysisFeed, TracesPickEvenlyFromTheFirstToTheLastSample)
{
    QuillobrantineAudioProcessor p;
    p.prepareToPlay (48000.0, 1000);

    // Lengths below 96 make several points read the same sample; a length of 1 makes every point
    // read sample 0.
    for (const int length : { 1000, 96, 7, 1 })
    {
        SCOPED_TRACE (length);
        juce::AudioBuffer<float> buffer (2, length);

        for (int i = 0; i < length; ++i)
        {
            // Each value is index + 1, so no sample equals 0, the value of an untouched point. The
            // right channel is the negation, so swapped channels would fail.
            buffer.setSample (0, i, (float) i + 1.0f);
            buffer.setSample (1, i, -(float) i - 1.0f);
        }

        Access::updateDisplayFeed (p, buffer);

        for (int i = 0; i < 96; ++i)
        {
            // Point i reads sample floor((length − 1) · i / 95). For length 7, point 48 reads
            // sample 3 (6 · 48 / 95 ≈ 3.03), and point 95 always reads the last sample.
            const auto index = (int) ((double) (length - 1) * i / 95.0);
            ASSERT_EQ (p.scopeLeft[(size_t) i].load(), (float) index + 1.0f) << "point " << i;
            ASSERT_EQ (p.scopeRight[(size_t) i].load(), -(float) index - 1.0f) << "point " << i;
        }

        EXPECT_EQ (p.scopeLeft.front().load(), 1.0f);
        EXPECT_EQ (p.scopeLeft.back().load(), (float) length);
    }
}

TEST (AnalysisFeed, MonoBlocksShowTheOneChannelInBothTracesAndNoRightLevel)
{
    TransparentProcessor t (1);
    auto& p = t.processor;

    juce::AudioBuffer<float> buffer (1, 512);
    juce::Random random (11);
    signals::fillNoise (buffer, random, 0.5f);
    signals::process (p, buffer);

    for (size_t i = 0; i < 96; ++i)
        ASSERT_EQ (p.scopeRight[i].load(), p.scopeLeft[i].load()) << "point " << i;

    // A non-zero point 40 shows the traces were written rather than left at their cleared zeros;
    // the right level must stay at the −60 dB floor.
    EXPECT_NE (p.scopeLeft[40].load(), 0.0f);
    EXPECT_GT (p.outputLevelLeftDb.load(), -20.0f);
    EXPECT_EQ (p.outputLevelRightDb.load(), -60.0f);
}

TEST (AnalysisFeed, WithMixAtZeroTheMetersShowTheInputLevel)
{
    TransparentProcessor t;
    auto& p = t.processor;
    signals::setParameter (p, ParamIDs::output, -24.0f);

    juce::AudioBuffer<float> buffer (2, 480);

    for (int i = 0; i < 480; ++i)
    {
        buffer.setSample (0, i, i % 2 == 0 ? 0.5f : -0.5f);
        buffer.setSample (1, i, (float) std::sin (2.0 * juce::MathConstants<double>::pi * i / 48.0) * 0.25f);
    }

    signals::process (p, buffer);

    // The left channel alternates ±0.5, so RMS 0.5 gives −6.0206 dB. The right is a 0.25 sine over
    // 10 whole periods, giving −12.0412 − 3.0103 = −15.0515 dB. Neither reading shows the −24 dB
    // output setting.
    EXPECT_NEAR (p.outputLevelLeftDb.load(), -6.0206f, 0.001f);
    EXPECT_NEAR (p.outputLevelRightDb.load(), -15.0515f, 0.001f);
}

TEST (AnalysisFeed, TheSpectrumChangesFirstOnTheFourthBlockThatHasSamplesAndChannels)
{
    TransparentProcessor t;
    auto& p = t.processor;

    // Earlier blocks must be forgotten by prepareToPlay, counter and all.
    for (int block = 0; block < 6; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        signals::fillSine (buffer, 1000.0, 48000.0, 0.5f);
        signals::process (p, buffer);
    }

    // After six 1 kHz blocks, preparing again must zero the bands and traces and restart the
    // count; otherwise the fourth block below would not be the first refresh.
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (bandsOf (p), silentBands);
    EXPECT_EQ (p.scopeLeft[10].load(), 0.0f);

    // Neither kind of empty block counts toward the refresh, and both leave the levels at the
    // floor.
    juce::AudioBuffer<float> noSamples (2, 0);
    juce::AudioBuffer<float> noChannels (0, 512);

    for (int block = 1; block <= 4; ++block)
    {
        SCOPED_TRACE (block);

        // The chain's own handling of empty blocks is not this test's concern.
        Access::updateDisplayFeed (p, noSamples);
        signals::process (p, noChannels);
        EXPECT_EQ (p.outputLevelLeftDb.load(), -60.0f);
        EXPECT_EQ (p.outputLevelRightDb.load(), -60.0f);

        juce::AudioBuffer<float> buffer (2, 512);
        signals::fillSine (buffer, 1000.0, 48000.0, 0.5f, block * 512);
        signals::process (p, buffer);

        // Point 10 reads sample floor(511 · 10 / 95) = 53 of the block just played, so the traces
        // are rewritten on every block, unlike the bands.
        EXPECT_EQ (p.scopeLeft[10].load(), buffer.getSample (0, (int) (511.0 * 10 / 95)));

        if (block < 4)
            EXPECT_EQ (bandsOf (p), silentBands);
        else
            EXPECT_NE (bandsOf (p), silentBands);
    }

    // The counter equals the four blocks that had samples and channels; the eight empty blocks
    // added nothing.
    EXPECT_EQ (Access::displayBlockCounter (p), 4);
}

TEST (AnalysisFeed, SilenceDecaysEveryBandBy0_72PerRefresh)
{
    TransparentProcessor t;
    auto& p = t.processor;
    juce::Random random (3);

    // Eight noise blocks give two refreshes, so every band is non-zero before the silence starts.
    for (int block = 0; block < 8; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        signals::fillNoise (buffer, random, 0.9f);
        signals::process (p, buffer);
    }

    juce::AudioBuffer<float> silence (2, 512);

    for (int refresh = 0; refresh < 3; ++refresh)
    {
        const auto before = bandsOf (p);

        // Four silent blocks are exactly one refresh, which multiplies each band by 0.72; after
        // three rounds a band holds 0.72³ ≈ 0.373 of its value.
        for (int block = 0; block < 4; ++block)
        {
            silence.clear();
            signals::process (p, silence);
        }

        EXPECT_EQ (p.outputLevelLeftDb.load(), -60.0f);
        EXPECT_EQ (p.outputLevelRightDb.load(), -60.0f);

        for (size_t b = 0; b < 32; ++b)
        {
            // The band must be positive first; otherwise 0 = 0 · 0.72 would pass without showing
            // any decay.
            ASSERT_GT (before[b], 0.0f) << "band " << b;
            EXPECT_FLOAT_EQ (p.spectrumBands[b].load(), before[b] * 0.72f) << "band " << b;
        }
    }
}

TEST (AnalysisFeed, ASineOnABandsBinPeaksInThatBandAndSharedBinsConvergeTogether)
{
    // With 128-sample blocks the frame is the block itself, so bin k holds
    // k cycles per block; bin 20 belongs to band 15 alone.
    constexpr int blockSize = 128;
    TransparentProcessor t (2, blockSize);
    auto& p = t.processor;

    juce::AudioBuffer<float> buffer (2, blockSize);

    // 120 blocks are 30 refreshes, enough for the bands to settle on the sine.
    for (int block = 0; block < 4 * 30; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // 20 whole cycles per 128-sample block put the sine on bin 20, which only band 15
            // reads; bands 14 and 16 read bins 18 and 22.
            const auto phase = 2.0 * juce::MathConstants<double>::pi * 20.0 * i / blockSize;
            buffer.setSample (0, i, 0.2f * (float) std::sin (phase) + 0.05f);
            buffer.setSample (1, i, 0.2f * (float) std::sin (phase) + 0.05f);
        }

        signals::process (p, buffer);
    }

    const auto bands = bandsOf (p);
    const auto peak = std::max_element (bands.begin(), bands.end());
    EXPECT_EQ (peak - bands.begin(), 15);

    // A Hann-windowed sine of amplitude a has a magnitude of about 32a at its bin.
    EXPECT_NEAR (bands[15], 0.2f * 32.0f / 9.0f, 0.02f);
    EXPECT_LT (bands[14], 0.01f);
    EXPECT_LT (bands[16], 0.01f);

    // The offset lifts the lowest bins; bands that share a bin get the same values.
    EXPECT_GT (bands[0], 0.05f);
    // Each pair reads one bin, so the pair is equal, while bins 1 and 2 carry different amounts of
    // the offset.
    EXPECT_EQ (bands[0], bands[1]);
    EXPECT_EQ (bands[2], bands[3]);
    EXPECT_NE (bands[1], bands[2]);
}

TEST (AnalysisFeed, AOneSampleBlockFillsTracesAndFrameWithThatSample)
{
    QuillobrantineAudioProcessor stereo, mono;
    stereo.prepareToPlay (48000.0, 512);
    mono.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> stereoBlock (2, 1);
    stereoBlock.setSample (0, 0, 0.8f);
    stereoBlock.setSample (1, 0, 0.2f);

    juce::AudioBuffer<float> monoBlock (1, 1);
    monoBlock.setSample (0, 0, 0.5f);

    // Four one-sample blocks make the first refresh; each block's single sample fills all 96
    // points, since length − 1 is 0.
    for (int block = 0; block < 4; ++block)
    {
        Access::updateDisplayFeed (stereo, stereoBlock);
        Access::updateDisplayFeed (mono, monoBlock);
    }

    for (size_t i = 0; i < 96; ++i)
    {
        ASSERT_EQ (stereo.scopeLeft[i].load(), 0.8f);
        ASSERT_EQ (stereo.scopeRight[i].load(), 0.2f);
        ASSERT_EQ (mono.scopeRight[i].load(), 0.5f);
    }

    // The stereo frame is the channels' mean, so it equals the mono frame.
    EXPECT_GT (stereo.spectrumBands[0].load(), 0.0f);
    EXPECT_EQ (bandsOf (stereo), bandsOf (mono));
}

TEST (AnalysisFeed, AllocatesNothing)
{
    QuillobrantineAudioProcessor p;
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (5);
    signals::fillNoise (buffer, random, 0.5f);

    // The counter stays live through eight feed updates, so two spectrum refreshes fall inside it
    // along with the level calculation.
    const ScopedAllocationCounter counter;

    for (int block = 0; block < 8; ++block)
    {
        Access::updateDisplayFeed (p, buffer);
        Access::channelLevelDb (buffer, 0);
    }

    EXPECT_EQ (counter.getCount(), 0u);
}
} // namespace
