#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "HostedPlugin.h"

// The SDK's own headers, as a host includes them; their warnings are not ours.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstaudioprocessor.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <vector>

// A host that breaks what it announced: blocks longer than the largest it
// prepared for, a largest block of 0 or less, a negative sample count, audio
// before activation. JUCE's hosting passes the first two on as they are; the
// others only a host's own calls on the plug-in's interfaces can make. After
// each, the effect must play on, and where the call leaves a conforming
// equivalent, sound as that does.
namespace
{
constexpr double sampleRate = 48000.0;

const char* const textures[] = { "Reverse Grain", "Glitch", "Micro Loop", "Reverse Grain Amount", "Glitch Amount", "Micro Loop Amount" };

enum class Textures
{
    off,
    on
};

// The heaviest deterministic chain (chorus, reverb and compressor all busy),
// and with the textures on, whose random choices differ between instances.
std::unique_ptr<juce::AudioPluginInstance> loadWith (int channels, Textures withTextures)
{
    auto instance = hosted::load (sampleRate);

    if (instance == nullptr)
        return {};

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! instance->setBusesLayout (layout))
        return {};

    hosted::findParameter (*instance, "Character")->setValueNotifyingHost (0.2f);

    for (const auto* name : { "Effort", "Motion", "Space" })
        hosted::findParameter (*instance, name)->setValueNotifyingHost (1.0f);

    if (withTextures == Textures::on)
        for (const auto* name : textures)
            hosted::findParameter (*instance, name)->setValueNotifyingHost (1.0f);

    return instance;
}

juce::AudioBuffer<float> noise (int channels, int length, juce::int64 seed)
{
    juce::AudioBuffer<float> buffer (channels, length);
    juce::Random random (seed);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, random.nextFloat() * 1.2f - 0.6f);

    return buffer;
}

::testing::AssertionResult allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return ::testing::AssertionFailure() << "channel " << c << ", sample " << i << " is " << buffer.getSample (c, i);

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
        return ::testing::AssertionFailure() << "the sizes differ";

    for (int c = 0; c < actual.getNumChannels(); ++c)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            if (! juce::exactlyEqual (actual.getSample (c, i), expected.getSample (c, i)))
                return ::testing::AssertionFailure() << "channel " << c << ", sample " << i << " is " << actual.getSample (c, i)
                                                     << " instead of " << expected.getSample (c, i);

    return ::testing::AssertionSuccess();
}

// Runs the buffer through the instance in consecutive blocks of the given length.
void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockLength)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < buffer.getNumSamples(); start += blockLength)
    {
        const auto length = std::min (blockLength, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        midi.clear();
        instance.processBlock (block, midi);
    }
}

// One second of ordinary blocks of the given length: every sample finite, and
// the whole clearly audible.
::testing::AssertionResult playsOnForASecond (juce::AudioPluginInstance& instance, int channels, int blockLength)
{
    auto second = noise (channels, (int) sampleRate, 11);
    processInBlocks (instance, second, blockLength);

    if (auto finite = allFinite (second); ! finite)
        return finite << " in the second after";

    auto sumOfSquares = 0.0;

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < second.getNumSamples(); ++i)
            sumOfSquares += (double) second.getSample (c, i) * second.getSample (c, i);

    const auto rms = std::sqrt (sumOfSquares / (channels * sampleRate));

    if (rms < 0.01)
        return ::testing::AssertionFailure() << "the second after is all but silent (RMS " << rms << ")";

    return ::testing::AssertionSuccess();
}

TEST (HostedBrokenPromises, BlocksLongerThanPreparedSoundAsTheSameAudioInPreparedPieces)
{
    for (const auto channels : { 1, 2 })
    {
        for (const auto prepared : { 32, 64, 512 })
        {
            for (const auto length : { 2 * prepared + 3, 4096 })
            {
                SCOPED_TRACE ((channels == 1 ? "mono" : "stereo") + std::string (", prepared for ") + std::to_string (prepared)
                              + ", a block of " + std::to_string (length));

                const auto input = noise (channels, length, prepared + length);

                // With the textures on, nothing to compare with: no crash, no
                // allocation, finite, and the effect plays on.
                {
                    auto instance = loadWith (channels, Textures::on);
                    ASSERT_NE (instance, nullptr);
                    instance->prepareToPlay (sampleRate, prepared);

                    auto first = noise (channels, prepared, 5);
                    processInBlocks (*instance, first, prepared);

                    auto longBlock = input;
                    juce::MidiBuffer midi;
                    std::size_t allocations = 0;

                    {
                        const ScopedAllocationCounter counter;
                        instance->processBlock (longBlock, midi);
                        allocations = counter.getCount();
                    }

                    EXPECT_EQ (allocations, 0u);
                    EXPECT_TRUE (allFinite (longBlock)) << " in the long block";
                    EXPECT_TRUE (playsOnForASecond (*instance, channels, prepared));
                    instance->releaseResources();
                }

                // Without them, the long block is exactly the prepared pieces a
                // conforming host would have sent.
                {
                    auto whole = loadWith (channels, Textures::off);
                    auto pieces = loadWith (channels, Textures::off);
                    ASSERT_NE (whole, nullptr);
                    ASSERT_NE (pieces, nullptr);
                    whole->prepareToPlay (sampleRate, prepared);
                    pieces->prepareToPlay (sampleRate, prepared);

                    auto wholeOutput = input;
                    processInBlocks (*whole, wholeOutput, length);

                    auto piecesOutput = input;
                    processInBlocks (*pieces, piecesOutput, prepared);

                    EXPECT_TRUE (allFinite (wholeOutput));
                    EXPECT_TRUE (sameSamples (wholeOutput, piecesOutput));
                    EXPECT_TRUE (playsOnForASecond (*whole, channels, prepared));
                    whole->releaseResources();
                    pieces->releaseResources();
                }
            }
        }
    }
}

// JUCE's hosting passes a largest block of 0 or less on to setupProcessing as
// it is. The effect then runs as one prepared for 1024 samples: blocks within
// that as they are, longer ones in pieces of 1024.
TEST (HostedBrokenPromises, ALargestBlockBelowOneRunsAsOnePreparedForTheDefault)
{
    for (const auto announced : { 0, -1 })
    {
        for (const auto length : { 512, 1500 })
        {
            SCOPED_TRACE ("announced " + std::to_string (announced) + ", blocks of " + std::to_string (length));

            auto odd = loadWith (2, Textures::off);
            auto reference = loadWith (2, Textures::off);
            ASSERT_NE (odd, nullptr);
            ASSERT_NE (reference, nullptr);
            odd->prepareToPlay (sampleRate, announced);
            reference->prepareToPlay (sampleRate, 1024);

            const auto input = noise (2, 20 * length, length);
            auto oddOutput = input;
            auto referenceOutput = input;
            processInBlocks (*odd, oddOutput, length);
            processInBlocks (*reference, referenceOutput, length);

            EXPECT_TRUE (allFinite (oddOutput));
            EXPECT_TRUE (sameSamples (oddOutput, referenceOutput));
            EXPECT_TRUE (playsOnForASecond (*odd, 2, length));
            odd->releaseResources();
            reference->releaseResources();
        }
    }
}

// The plug-in's own interfaces, as a host holds them, for the calls JUCE's
// hosting never makes.
class RawPlugin
{
public:
    explicit RawPlugin (juce::AudioPluginInstance& instance)
    {
        struct Visitor final : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { found = client.getIComponentPtr(); }

            Steinberg::Vst::IComponent* found = nullptr;
        };

        Visitor visitor;
        instance.getExtensions (visitor);
        component = visitor.found;

        if (component != nullptr)
            component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
    }

    ~RawPlugin()
    {
        if (processor != nullptr)
            processor->release();
    }

    bool isValid() const { return component != nullptr && processor != nullptr; }

    Steinberg::tresult setUp (double rate, Steinberg::int32 largestBlock)
    {
        Steinberg::Vst::ProcessSetup setup {};
        setup.processMode = Steinberg::Vst::kRealtime;
        setup.symbolicSampleSize = Steinberg::Vst::kSample32;
        setup.maxSamplesPerBlock = largestBlock;
        setup.sampleRate = rate;
        return processor->setupProcessing (setup);
    }

    void activateBuses()
    {
        component->activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, true);
        component->activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true);
    }

    // One stereo block from input into output, claiming numSamples samples,
    // whatever the buffers hold.
    Steinberg::tresult process (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, Steinberg::int32 numSamples)
    {
        Steinberg::Vst::AudioBusBuffers inputBus {}, outputBus {};
        inputBus.numChannels = input.getNumChannels();
        inputBus.channelBuffers32 = const_cast<float**> (input.getArrayOfWritePointers());
        outputBus.numChannels = output.getNumChannels();
        outputBus.channelBuffers32 = const_cast<float**> (output.getArrayOfWritePointers());

        Steinberg::Vst::ProcessData data {};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        return processor->process (data);
    }

private:
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
};

// A negative count holds no audio: nothing is read or written, and the effect
// plays on.
TEST (HostedBrokenPromises, ANegativeSampleCountProcessesNothing)
{
    for (const auto count : { -1, -512 })
    {
        SCOPED_TRACE ("a sample count of " + std::to_string (count));
        auto instance = loadWith (2, Textures::on);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (sampleRate, 512);

        RawPlugin raw (*instance);
        ASSERT_TRUE (raw.isValid());

        auto input = noise (2, 512, 3);
        juce::AudioBuffer<float> output (2, 512);

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (output.getWritePointer (c), 0.25f, 512);

        const auto untouched = output;
        raw.process (input, output, count);

        EXPECT_TRUE (sameSamples (output, untouched));
        EXPECT_TRUE (playsOnForASecond (*instance, 2, 512));
        instance->releaseResources();
    }
}

// Audio before setActive, as one host's patcher sends it: after any set-up,
// odd ones too, the audio passes as it came, whatever its length, until the
// effect is activated; then it plays.
TEST (HostedBrokenPromises, AudioBeforeActivationPassesUntouched)
{
    struct SetUp
    {
        const char* name;
        bool made;
        double rate;
        Steinberg::int32 largestBlock;
    };

    const SetUp setUps[] = {
        { "only the hosting's own", false, 0.0, 0 },
        { "512 samples at 48 kHz", true, 48000.0, 512 },
        { "0 samples", true, 48000.0, 0 },
        { "-1 samples", true, 48000.0, -1 },
        { "all zero", true, 0.0, 0 },
    };

    for (const auto& setUp : setUps)
    {
        for (const auto length : { 512, 4096 })
        {
            SCOPED_TRACE (std::string ("set-up: ") + setUp.name + ", a block of " + std::to_string (length));
            auto instance = loadWith (2, Textures::on);
            ASSERT_NE (instance, nullptr);

            {
                RawPlugin raw (*instance);
                ASSERT_TRUE (raw.isValid());

                if (setUp.made)
                    raw.setUp (setUp.rate, setUp.largestBlock);

                raw.activateBuses();

                for (int block = 0; block < 3; ++block)
                {
                    auto input = noise (2, length, block);
                    juce::AudioBuffer<float> output (2, length);
                    output.clear();
                    raw.process (input, output, length);
                    EXPECT_TRUE (sameSamples (output, input)) << "in block " << block;
                }
            }

            instance->prepareToPlay (sampleRate, 512);
            EXPECT_TRUE (playsOnForASecond (*instance, 2, 512));
            instance->releaseResources();
        }
    }
}
} // namespace
