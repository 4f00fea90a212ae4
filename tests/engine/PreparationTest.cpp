/*
 * Checks what prepareToPlay does to the chain. A render after preparing again must repeat, to the
 * bit, a fresh processor's render of the same settings, whatever was played before; the first
 * render after a host's idle on silence must keep a pinned excerpt; the echo and history memories
 * and the declick length are sized for the rate; and preparation resets the engine's state while
 * keeping the host tempo, the tap speeds and the output meter. renderTake feeds the same seeded
 * noise and sine on every call, so two takes compare sample for sample, and
 * QuillobrantineTestAccess reads the processor's private state.
 */
#include <gtest/gtest.h>

#include "Processor.h"
#include "Signals.h"
#include "TestAccess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using Access = QuillobrantineTestAccess;

// Reads channels 0 and 1 only, so the buffer needs two; findMinMax gives an empty range when the
// smallest and largest samples are equal, as in a cleared buffer.
bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    return buffer.findMinMax (0, 0, buffer.getNumSamples()).isEmpty()
           && buffer.findMinMax (1, 0, buffer.getNumSamples()).isEmpty();
}

// Character and focus are choice indices, set through their raw float values like the three knobs.
struct Sound
{
    int character;
    float effort, motion, space;
    int focus;
};

// Only these five are set; every other parameter keeps what it held.
void setSound (QuillobrantineAudioProcessor& processor, const Sound& sound)
{
    signals::setParameter (processor, ParamIDs::character, (float) sound.character);
    signals::setParameter (processor, ParamIDs::effort, sound.effort);
    signals::setParameter (processor, ParamIDs::motion, sound.motion);
    signals::setParameter (processor, ParamIDs::space, sound.space);
    signals::setParameter (processor, ParamIDs::focus, (float) sound.focus);
}

// What an offline render sees: the same second of noise and a sine, in
// blocks of 512 frames, every time.
std::vector<float> renderTake (QuillobrantineAudioProcessor& processor)
{
    // 94 blocks of 512 give 48128 frames, a little over a second at 48000 Hz.
    constexpr int blockSize = 512, blocks = 94;
    juce::AudioBuffer<float> block (2, blockSize), sine (2, blockSize);
    // Seeded afresh on each call, so every take hears the same noise.
    juce::Random random (29);
    std::vector<float> take;

    // The sine starts each block at frame b × 512, so its phase runs on unbroken across blocks.
    for (int b = 0; b < blocks; ++b)
    {
        signals::fillNoise (block, random, 0.3f);
        signals::fillSine (sine, 330.0, 48000.0, 0.4f, b * blockSize);

        for (int channel = 0; channel < 2; ++channel)
            block.addFrom (channel, 0, sine, channel, 0, blockSize);

        signals::process (processor, block);

        // The processor writes into the block in place; each block adds its left channel's 512
        // samples and then its right's, 96256 samples in all.
        for (int channel = 0; channel < 2; ++channel)
            take.insert (take.end(), block.getReadPointer (channel), block.getReadPointer (channel) + blockSize);
    }

    return take;
}

// A host idles between loading a session and rendering it: it prepares the
// processor, runs it on silence with the session's settings, and prepares it
// again for the render.
std::vector<float> renderAfterIdling (QuillobrantineAudioProcessor& processor)
{
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> silence (2, 512);

    for (int b = 0; b < 8; ++b)
    {
        // Cleared every time because processing leaves the output in the buffer, which would
        // otherwise be the next block's input.
        silence.clear();
        signals::process (processor, silence);
    }

    // The second preparation is the one the render follows, as a host's would be.
    processor.prepareToPlay (48000.0, 512);
    return renderTake (processor);
}

// Gives the index of the first unequal sample, or a.size() when the two agree throughout; b must
// be at least as long as a.
size_t firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    return (size_t) (std::mismatch (a.begin(), a.end(), b.begin()).first - a.begin());
}

TEST (Preparation, ARenderAfterPreparingAgainRepeatsAFreshProcessorsRender)
{
    // Dusty is left out: its noise is random by design.
    const Sound sounds[] = {
        { CharacterIndex::warm, 0.37f, 0.42f, 0.28f, FocusIndex::body },
        { CharacterIndex::wide, 0.6f, 0.8f, 0.5f, FocusIndex::full },
        { CharacterIndex::deep, 0.8f, 0.3f, 0.6f, FocusIndex::transient },
        { CharacterIndex::alive, 0.5f, 0.9f, 0.4f, FocusIndex::air },
        { CharacterIndex::strange, 0.95f, 0.6f, 0.7f, FocusIndex::body },
    };
    // Played first, before the settings under test, so that any state a preparation failed to
    // clear would show in the render.
    const Sound somethingElse { CharacterIndex::alive, 1.0f, 1.0f, 0.9f, FocusIndex::air };

    for (const auto& sound : sounds)
    {
        SCOPED_TRACE (sound.character);

        QuillobrantineAudioProcessor fresh;
        setSound (fresh, sound);
        fresh.prepareToPlay (48000.0, 512);
        // The reference: a processor that has never played, prepared straight after its settings
        // were made.
        const auto expected = renderTake (fresh);

        // The same session rendered twice.
        fresh.prepareToPlay (48000.0, 512);
        const auto again = renderTake (fresh);
        // A result equal to the take's size means not one sample differs.
        EXPECT_EQ (firstDifference (again, expected), expected.size());

        // Settings changed after playing something else, then rendered at once.
        QuillobrantineAudioProcessor played;
        setSound (played, somethingElse);
        played.prepareToPlay (48000.0, 512);
        renderTake (played);
        setSound (played, sound);
        played.prepareToPlay (48000.0, 512);
        // The settings change before the preparation, so nothing is left to glide toward them.
        EXPECT_EQ (firstDifference (renderTake (played), expected), expected.size());

        // Settings changed, then played long enough for the smoothed values to
        // come within a hair of them, as a host idles before a render.
        QuillobrantineAudioProcessor idled;
        setSound (idled, somethingElse);
        idled.prepareToPlay (48000.0, 512);
        // Here the settings change before the first render, which runs with them gliding in; the
        // second preparation must leave no trace of that glide.
        setSound (idled, sound);
        renderTake (idled);
        idled.prepareToPlay (48000.0, 512);
        EXPECT_EQ (firstDifference (renderTake (idled), expected), expected.size());
    }
}

// A host's first render after loading a session (renderAfterIdling at the
// defaults), pinned before the chorus and the reverb were given the current
// settings in preparation: that change must leave it as it was. To regenerate
// after an intended change of the sound, run
//   QB_PRINT_PREPARATION_GOLDEN=1 build/tests/quillobrantine_tests --gtest_filter='Preparation.TheFirstRenderAfterLoading*'
// and paste the printed table here.
const float firstRenderGolden[] = {
    -0.0818806812f,
    0.484711409f,
    0.339954555f,
    -0.109809682f,
    0.49742806f,
    0.241002426f,
    -0.439327657f,
    -0.407598406f,
    -0.0714216754f,
    0.438223243f,
    0.289288789f,
    -0.179636821f,
    0.470222056f,
    0.350681633f,
    0.153052792f,
    -0.475802541f,
    -0.138579607f,
};

TEST (Preparation, TheFirstRenderAfterLoadingStaysAsItWas)
{
    QuillobrantineAudioProcessor processor;
    const auto take = renderAfterIdling (processor);

    // Every 6007th sample of the take, whose blocks hold the left channel's
    // frames and then the right's, so the excerpt draws on both.
    std::vector<float> excerpt;

    // Every 6007th of the 96256 samples gives indices 0 to 96112, seventeen in all, the golden
    // table's length.
    for (size_t i = 0; i < take.size(); i += 6007)
        excerpt.push_back (take[i]);

    // Set only when regenerating: prints the excerpt six to a line, with nine significant digits,
    // which is enough to give each float back exactly.
    if (std::getenv ("QB_PRINT_PREPARATION_GOLDEN") != nullptr)
    {
        for (size_t i = 0; i < excerpt.size(); ++i)
            std::printf ("%.9gf,%s", (double) excerpt[i], i % 6 == 5 ? "\n" : " ");
        std::printf ("\n");
    }

    // Asserted so that the loop never reads past the golden table.
    ASSERT_EQ (excerpt.size(), std::size (firstRenderGolden));

    for (size_t i = 0; i < excerpt.size(); ++i)
        ASSERT_NEAR (excerpt[i], firstRenderGolden[i], 1.0e-6f) << "excerpt sample " << i;
}

TEST (Preparation, SizesTheMemoriesAndTheDeclickForTheRate)
{
    struct Case
    {
        double sampleRate;
        int echoSamples, historySamples, fadeLength;
    };

    // Echo and history hold two seconds at the rate, with the history never below 4096 frames, as
    // 1000 Hz shows; the declick lasts rate × 0.008 rounded, so 44100 Hz gives 352.8 and then 353.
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
        // A fresh preparation leaves both memories cleared.
        EXPECT_TRUE (isSilent (echo));
        EXPECT_TRUE (isSilent (history));
        EXPECT_EQ (Access::fadeLength (processor), c.fadeLength);
        EXPECT_EQ (Access::currentSampleRate (processor), c.sampleRate);
    }
}

TEST (Preparation, AnUnpreparedProcessorHoldsNoAudioMemory)
{
    QuillobrantineAudioProcessor processor;

    // Before any preparation there is no audio memory, no character has been seen (-1), the
    // declick is one sample long, and the left meter reads -60 dB.
    EXPECT_EQ (Access::echoBuffer (processor).getNumSamples(), 0);
    EXPECT_EQ (Access::historyBuffer (processor).getNumSamples(), 0);
    EXPECT_EQ (Access::lastCharacter (processor), -1);
    EXPECT_EQ (Access::fadeLength (processor), 1);
    EXPECT_EQ (processor.outputLevelLeftDb.load(), -60.0f);
}

// Each texture's fade starts at 1 when its switch is on at preparation and at 0 when it is off;
// the second preparation shows that the fades follow the switches as they are then, not as they
// were before.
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

    // -6 dB becomes a gain of 10^(-6/20), about 0.501187, at once rather than by a glide.
    EXPECT_NEAR (Access::outputGain (processor), 0.501187f, 1.0e-6f);
    EXPECT_EQ (Access::smoothedOutputDb (processor), -6.0f);
    EXPECT_EQ (Access::smoothedEffort (processor), signals::raw (processor, ParamIDs::effort));
    // Dusty is character 4 and Air is focus 2, taken as the last seen so that no change is found,
    // and no declick starts, on the first block.
    EXPECT_EQ (Access::lastCharacter (processor), 4);
    EXPECT_EQ (Access::lastFocus (processor), 2);
    EXPECT_EQ (Access::fadeRemaining (processor), 0);
    EXPECT_EQ (Access::autoGain (processor), 1.0f);

    // The first block neither glides nor ramps the output gain.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (3);
    signals::fillNoise (buffer, random, 0.3f);
    signals::process (processor, buffer);

    // After one block of noise the smoothed output level and its gain are unmoved, and still no
    // declick runs.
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

    // State a reset would visibly change, set after playing so that the preparation below has
    // something to clear or to keep.
    Access::hostBpm (processor) = 90.0;
    Access::tiltLowState (processor) = { 0.25f, -0.25f };
    Access::fadeRemaining (processor) = 17;
    Access::displayBlockCounter (processor) = 3;
    processor.spectrumBands[5] = 0.5f;
    processor.scopeLeft[7] = 0.25f;
    processor.scopeRight[9] = -0.25f;
    processor.outputLevelLeftDb = -12.0f;

    processor.prepareToPlay (48000.0, 256);

    // Tempo from the host and the tap speeds hold through preparation; filters, declick, last
    // output, display counter, spectrum and scope start from zero.
    EXPECT_EQ (Access::hostBpm (processor), 90.0);
    EXPECT_EQ (Access::tapSpeed (processor), (std::array<float, 4> { 1.0f, 1.5f, 0.75f, 0.5f }));
    EXPECT_EQ (Access::tiltLowState (processor), (std::array<float, 2> {}));
    EXPECT_EQ (Access::fadeRemaining (processor), 0);
    EXPECT_EQ (Access::lastOutput (processor), (std::array<float, 2> {}));
    EXPECT_EQ (Access::displayBlockCounter (processor), 0);
    EXPECT_EQ (processor.spectrumBands[5].load(), 0.0f);
    EXPECT_EQ (processor.scopeLeft[7].load(), 0.0f);
    EXPECT_EQ (processor.scopeRight[9].load(), 0.0f);
    // The left output meter is not reset: it still reads the -12 dB written before.
    EXPECT_EQ (processor.outputLevelLeftDb.load(), -12.0f);
    // The audio memories are cleared, though eight blocks of noise have just filled them.
    EXPECT_TRUE (isSilent (Access::historyBuffer (processor)));
    EXPECT_TRUE (isSilent (Access::echoBuffer (processor)));
}
} // namespace
