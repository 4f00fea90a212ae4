/*
 * Feeds a loaded instance non-finite samples and non-finite parameter values, then checks that the
 * following second of ordinary audio is finite and audible. Session owns one instance, its buffer
 * and a seeded random source. The instance gets its parameter settings and is then prepared at 48
 * kHz with 512-sample stereo blocks. Tests fill the buffer, call process, then ask blockIsFinite
 * or playsOnForASecond. Each bad case gets a fresh Session, so what one case leaves behind cannot
 * reach the next.
 */
#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "NonFiniteValues.h"

// A host having a bad day: NaN and infinite samples from the plug-in before
// this one, NaN and infinite parameter values from a host's automation. After
// each, the effect must play on: the next second finite and audible.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// 94 blocks of 512 samples are 48128 samples, just over one second at 48 kHz.
constexpr int blocksPerSecond = 94;
using nonfinite::badValues;

class Session
{
public:
    // Settings are applied by parameter name before prepareToPlay, so every name given must be one
    // the instance has. A null instance leaves the Session unprepared, for the test to assert on.
    explicit Session (std::initializer_list<std::pair<const char*, float>> settings = {})
        : instance (hosted::load (sampleRate, blockSize))
    {
        if (instance == nullptr)
            return;

        for (const auto& [name, value] : settings)
            hosted::findParameter (*instance, name)->setValueNotifyingHost (value);

        instance->prepareToPlay (sampleRate, blockSize);
    }

    ~Session()
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    // Uniform noise in [-0.3, 0.3) on both channels; the seed of 3 makes each run feed the same
    // sequence.
    void fillOrdinary()
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, random.nextFloat() * 0.6f - 0.3f);
    }

    // MIDI is cleared on each call, so nothing the plug-in wrote stays as input for the next
    // block.
    void process()
    {
        midi.clear();
        instance->processBlock (buffer, midi);
    }

    ::testing::AssertionResult blockIsFinite() const
    {
        // Reports the first non-finite sample with its channel and index.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return ::testing::AssertionFailure() << "channel " << channel << ", sample " << i << " is " << buffer.getSample (channel, i);

        return ::testing::AssertionSuccess();
    }

    // One second of ordinary audio: every sample finite, and the whole clearly audible.
    ::testing::AssertionResult playsOnForASecond()
    {
        auto sumOfSquares = 0.0;

        // Each block is checked before its energy is added, so the first non-finite block ends the
        // second and reports its number.
        for (int block = 0; block < blocksPerSecond; ++block)
        {
            fillOrdinary();
            process();

            if (auto finite = blockIsFinite(); ! finite)
                return finite << " in block " << block << " after";

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    sumOfSquares += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
        }

        // RMS over every sample of both channels, 2 × 94 × 512 = 96256 samples. The input noise
        // has an RMS of about 0.17 (0.3/√3), so the 0.01 floor catches output that has gone
        // silent, not ordinary quietening.
        const auto rms = std::sqrt (sumOfSquares / (2.0 * blocksPerSecond * blockSize));

        if (rms < 0.01)
            return ::testing::AssertionFailure() << "the second after is all but silent (RMS " << rms << ")";

        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    juce::Random random { 3 };
};

TEST (HostedNonFinite, BadSamplesFromUpstreamLeaveTheEffectPlaying)
{
    struct Setting
    {
        const char* name;
        std::initializer_list<std::pair<const char*, float>> parameters;
    };

    // Each Character step, plus a setting with every effect and its amount at maximum, is tried
    // with each bad value from badValues.
    const Setting settings[] = {
        { "Warm", { { "Character", 0.0f } } },
        { "Wide", { { "Character", 0.2f } } },
        { "Deep", { { "Character", 0.4f } } },
        { "Alive", { { "Character", 0.6f } } },
        { "Dusty", { { "Character", 0.8f } } },
        { "Strange", { { "Character", 1.0f } } },
        { "Heaviest", { { "Character", 1.0f }, { "Effort", 1.0f }, { "Motion", 1.0f }, { "Space", 1.0f }, { "Reverse Grain", 1.0f }, { "Reverse Grain Amount", 1.0f }, { "Glitch", 1.0f }, { "Glitch Amount", 1.0f }, { "Micro Loop", 1.0f }, { "Micro Loop Amount", 1.0f } } },
    };

    for (const auto& setting : settings)
    {
        for (const auto& bad : badValues)
        {
            SCOPED_TRACE (std::string (setting.name) + ", " + bad.name);
            Session session (setting.parameters);
            ASSERT_NE (session.instance, nullptr);

            // Ordinary audio with every seventh sample bad.
            session.fillOrdinary();

            // Bad samples go at indices 0, 7, 14, … on the left and 1, 8, 15, … on the right, so
            // the two channels are hit at different positions.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = channel; i < blockSize; i += 7)
                    session.buffer.setSample (channel, i, bad.value);

            session.process();
            // The bad block itself must already come out finite, not only the blocks after it.
            EXPECT_TRUE (session.blockIsFinite()) << "in the bad block";
            EXPECT_TRUE (session.playsOnForASecond());
        }
    }
}

// The value is ignored where it enters, so it is neither played nor saved: a
// state taken while the host holds it restores the value from before.
TEST (HostedNonFinite, BadParameterValuesFromTheHostAreIgnored)
{
    // One instance is reused as the reader for every case; its parameter under test is moved away
    // from the expected value first, so only the restore can bring it back.
    auto reader = hosted::load (sampleRate, blockSize);
    ASSERT_NE (reader, nullptr);

    // Indices 0 to 14 of the instance's parameter list; each is given each bad value in a fresh
    // Session.
    for (int index = 0; index < 15; ++index)
    {
        for (const auto& bad : badValues)
        {
            Session session;
            ASSERT_NE (session.instance, nullptr);
            auto* parameter = session.instance->getParameters()[index];
            SCOPED_TRACE ((parameter->getName (100) + " = " + bad.name).toStdString());

            // The value held before the bad one arrives is what the saved state must still
            // contain.
            const auto before = parameter->getValue();
            session.fillOrdinary();
            session.process();

            parameter->setValueNotifyingHost (bad.value);
            session.fillOrdinary();
            session.process();
            EXPECT_TRUE (session.blockIsFinite()) << "in the block with the bad value";

            juce::MemoryBlock state;
            session.instance->getStateInformation (state);

            // Away from the value looked for, so that only the restore can bring it back.
            auto* readBack = reader->getParameters()[index];
            // Set to 1 when the old value is below 0.5 and to 0 otherwise; the assert checks that
            // it really moved more than 0.1 away before the restore.
            readBack->setValueNotifyingHost (before < 0.5f ? 1.0f : 0.0f);
            ASSERT_GT (std::abs (readBack->getValue() - before), 0.1f);

            reader->setStateInformation (state.getData(), (int) state.getSize());
            EXPECT_FLOAT_EQ (readBack->getValue(), before) << "in the saved state";

            // The good value is put back before the second of ordinary audio, so the session plays
            // on with the setting it had before.
            parameter->setValueNotifyingHost (before);
            EXPECT_TRUE (session.playsOnForASecond());
        }
    }
}
} // namespace
