#include <gtest/gtest.h>

#include "HostedPlugin.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <ostream>
#include <vector>

namespace
{
// The component's state sits in the host's blob as base64 text in the
// element "IComponent"; JUCE's wrapper ends it with its own trailer: the
// private data's size as a 64-bit little-endian number, then this marker.
const juce::String trailerMarker ("JUCEPrivateData");

// The VST 2 bank's header in front of the chunk the wrapper restores from.
constexpr size_t bankHeaderSize = 176;

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostBlob)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    juce::MemoryBlock state;

    if (xml != nullptr)
        if (auto* component = xml->getChildByName ("IComponent"))
            state.fromBase64Encoding (component->getAllSubText());

    return state;
}

juce::MemoryBlock hostBlobOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock blob;
    instance.getStateInformation (blob);
    return blob;
}

juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostBlob, const juce::MemoryBlock& state)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    juce::MemoryBlock result;

    if (xml == nullptr)
        return result;

    if (auto* component = xml->getChildByName ("IComponent"))
    {
        component->deleteAllTextElements();
        component->addTextElement (state.toBase64Encoding());
    }

    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

std::vector<float> valuesOf (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;

    for (auto* parameter : instance.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

// A value read back through a restore may be a rounding step of its range's
// conversion away from the value the host set.
void expectValues (juce::AudioPluginInstance& instance, const std::vector<float>& expected, const char* what)
{
    const auto& parameters = instance.getParameters();
    ASSERT_EQ ((size_t) parameters.size(), expected.size());

    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_NEAR (parameters[i]->getValue(), expected[(size_t) i], 1.0e-6f) << parameters[i]->getName (100) << ": " << what;
}

// A few blocks of a sine through the plug-in: whether it still plays.
float peakOfProcessing (juce::AudioPluginInstance& instance)
{
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;

    for (int block = 0; block < 8; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.05f * (float) (block * blockSize + i)));

        instance.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = buffer.getSample (c, i);

                if (! std::isfinite (sample))
                    return std::numeric_limits<float>::quiet_NaN();

                peak = std::max (peak, std::abs (sample));
            }
    }

    return peak;
}

struct Overclaim
{
    const char* name;
    juce::uint64 (*claimedSize) (juce::uint64 chunkSize);
};

// Sizes that claim more than the chunk holds, from the first that no longer
// fits in front of the trailer to ones whose subtraction wraps far outside it.
const Overclaim overclaims[] = {
    { "OneBytePastTheChunksStart", [] (juce::uint64 chunk)
      { return chunk - 22; } },
    { "FourTimesTheChunk", [] (juce::uint64 chunk)
      { return 4 * chunk; } },
    { "LargestSigned", [] (juce::uint64)
      { return (juce::uint64) std::numeric_limits<juce::int64>::max(); } },
    { "LargestUnsigned", [] (juce::uint64)
      { return std::numeric_limits<juce::uint64>::max(); } },
};

void PrintTo (const Overclaim& overclaim, std::ostream* stream)
{
    *stream << overclaim.name;
}

// A hosted instance whose parameters are all away from their defaults and
// from a good saved state, Bypass on: a restore that changes or resets
// anything shows in every parameter.
class HostedDamagedState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instance = hosted::load();
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (48000.0, 512);

        const auto defaultValues = valuesOf (*instance);

        const std::pair<const char*, float> saved[] = {
            { "Effort", 0.81f }, { "Motion", 0.15f }, { "Space", 0.9f }, { "Glue", 0.8f }, { "Width", 0.8f }, { "Output", 0.6f }, { "Character", 0.8f }, { "Focus", 0.0f }, { "Mix", 0.66f }, { "Reverse Grain", 0.0f }, { "Reverse Grain Amount", 0.1f }, { "Glitch", 0.0f }, { "Glitch Amount", 0.35f }, { "Micro Loop", 0.0f }, { "Micro Loop Amount", 0.05f }, { "Bypass", 0.0f }
        };
        // What a wrapper that read the damaged state would restore (the
        // defaults, Bypass off, or the saved values) differs from this in
        // every parameter, so a restore that changes anything shows.
        const std::pair<const char*, float> current[] = {
            { "Effort", 0.2f }, { "Motion", 0.7f }, { "Space", 0.6f }, { "Glue", 0.3f }, { "Width", 0.25f }, { "Output", 0.45f }, { "Character", 0.2f }, { "Focus", 1.0f }, { "Mix", 0.9f }, { "Reverse Grain", 1.0f }, { "Reverse Grain Amount", 0.5f }, { "Glitch", 1.0f }, { "Glitch Amount", 0.6f }, { "Micro Loop", 1.0f }, { "Micro Loop Amount", 0.7f }, { "Bypass", 1.0f }
        };

        for (const auto& [name, value] : saved)
            hosted::findParameter (*instance, name)->setValueNotifyingHost (value);

        goodBlob = hostBlobOf (*instance);
        savedValues = valuesOf (*instance);

        for (const auto& [name, value] : current)
            hosted::findParameter (*instance, name)->setValueNotifyingHost (value);

        currentBlob = hostBlobOf (*instance);
        currentValues = valuesOf (*instance);

        ASSERT_EQ (currentValues.size(), std::size (current));
        ASSERT_EQ (savedValues.size(), std::size (saved));

        for (size_t i = 0; i < currentValues.size(); ++i)
        {
            const auto name = instance->getParameters()[(int) i]->getName (100);
            ASSERT_GT (std::abs (currentValues[i] - defaultValues[i]), 0.01f) << name;
            ASSERT_GT (std::abs (currentValues[i] - savedValues[i]), 0.01f) << name;
        }
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    // Nothing the damaged state says reached the parameters or the saved
    // state, and the effect plays on.
    void expectIgnored()
    {
        expectValues (*instance, currentValues, "changed by the damaged state");
        EXPECT_TRUE (componentStateOf (hostBlobOf (*instance)) == componentStateOf (currentBlob)) << "the saved state changed";

        const auto peakAfterDamage = peakOfProcessing (*instance);
        EXPECT_TRUE (std::isfinite (peakAfterDamage));
        EXPECT_GT (peakAfterDamage, 0.01f);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::MemoryBlock goodBlob, currentBlob;
    std::vector<float> savedValues, currentValues;
};

class HostedDamagedTrailer : public HostedDamagedState, public ::testing::WithParamInterface<Overclaim>
{
};

// Each claimed size runs as a test of its own, so that one that takes the
// host process down fails by its name while the others still report.
TEST_P (HostedDamagedTrailer, IsIgnoredAndTheEffectPlaysOnAndRestoresAGoodStateAfterwards)
{
    auto damaged = componentStateOf (goodBlob);
    ASSERT_GT (damaged.getSize(), bankHeaderSize + 8 + (size_t) trailerMarker.length());
    auto* bytes = static_cast<char*> (damaged.getData());
    const auto markerStart = damaged.getSize() - (size_t) trailerMarker.length();
    ASSERT_EQ (juce::String (bytes + markerStart, (size_t) trailerMarker.length()), trailerMarker);

    const auto chunkSize = (juce::uint64) (damaged.getSize() - bankHeaderSize);
    const auto claimed = juce::ByteOrder::swapIfBigEndian (GetParam().claimedSize (chunkSize));
    std::memcpy (bytes + markerStart - sizeof (claimed), &claimed, sizeof (claimed));

    const auto damagedBlob = withComponentState (goodBlob, damaged);
    instance->setStateInformation (damagedBlob.getData(), (int) damagedBlob.getSize());
    expectIgnored();

    instance->setStateInformation (goodBlob.getData(), (int) goodBlob.getSize());

    expectValues (*instance, savedValues, "not restored by the good state");
    EXPECT_TRUE (componentStateOf (hostBlobOf (*instance)) == componentStateOf (goodBlob)) << "the good state did not restore";
    const auto peakAfterRestore = peakOfProcessing (*instance);
    EXPECT_TRUE (std::isfinite (peakAfterRestore));
    EXPECT_GT (peakAfterRestore, 0.01f);
}

INSTANTIATE_TEST_SUITE_P (ClaimedSizes,
                          HostedDamagedTrailer,
                          ::testing::ValuesIn (overclaims),
                          [] (const ::testing::TestParamInfo<Overclaim>& tested)
                          { return std::string (tested.param.name); });

// The process's peak resident memory so far, in kilobytes.
long peakMemoryKilobytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes the big-endian fields of a VST 2 bank, as the wrapper reads them.
class Bank
{
public:
    Bank& id (const char* fourCharacters)
    {
        out.write (fourCharacters, 4);
        return *this;
    }

    Bank& number (juce::uint32 value)
    {
        out.writeIntBigEndian ((int) value);
        return *this;
    }

    Bank& zeros (size_t count)
    {
        out.writeRepeatedByte (0, count);
        return *this;
    }

    // The wrapper's own header in front of its bank, Bypass off.
    Bank& bypassHeader() { return id ("VstW").number (8).number (1).number (0); }

    // Version 0 has no current program and no reserved bytes after the count.
    Bank& bankHeader (const char* type, juce::uint32 programs)
    {
        return id ("CcnK").number (0).id (type).number (0).id ("QlBr").number (0x020C07).number (programs);
    }

    Bank& programHeader (const char* type, juce::uint32 values)
    {
        return id ("CcnK").number (0).id (type).number (1).id ("QlBr").number (0x020C07).number (values).zeros (28);
    }

    juce::MemoryBlock block() const { return out.getMemoryBlock(); }

private:
    juce::MemoryOutputStream out;
};

constexpr juce::uint32 largestCount = 0x7FFFFFFF;
constexpr juce::uint32 largestSize = 0xFFFFFFFF;

struct DamagedBank
{
    const char* name;
    // The component state to restore, made from the plug-in's own good one.
    juce::MemoryBlock (*componentState) (const juce::MemoryBlock& good);
};

// The saved state with one byte replaced.
juce::MemoryBlock withByte (const juce::MemoryBlock& good, size_t offset, juce::uint8 value)
{
    auto damaged = good;

    if (offset < damaged.getSize())
        damaged[offset] = (char) value;

    return damaged;
}

// The top byte of the chunk size, and the last letter of the bank's type.
constexpr size_t chunkSizeTopByte = 172;
constexpr size_t bankTypeLastLetter = 27;

// Each but the last claims far more than the stream holds: the counts are big
// enough to throw std::bad_alloc, the sizes to allocate gigabytes, and the
// damaged byte 0x01 only some megabytes, which the stream cannot fill either.
// The last is no bank at all any more, yet still ends with the trailer that
// holds the bypass.
const DamagedBank damagedBanks[] = {
    { "BankHeaderClaimingTwoToThe31Programs", [] (const juce::MemoryBlock&)
      { return Bank().bypassHeader().bankHeader ("FxBk", largestCount).block(); } },
    { "ChunkBankClaimingFourGigabytes", [] (const juce::MemoryBlock&)
      { return Bank().bankHeader ("FBCh", 1).number (largestSize).zeros (8).block(); } },
    { "BanksOneChunkProgramClaimingFourGigabytes", [] (const juce::MemoryBlock&)
      { return Bank().bankHeader ("FxBk", 1).programHeader ("FPCh", 0).number (largestSize).zeros (8).block(); } },
    { "BanksOneProgramClaimingTwoToThe31Values", [] (const juce::MemoryBlock&)
      { return Bank().bankHeader ("FxBk", 1).programHeader ("FxCk", largestCount).zeros (8).block(); } },
    { "SavedStateWithItsChunkSizesTopByteAt0xFF", [] (const juce::MemoryBlock& good)
      { return withByte (good, chunkSizeTopByte, 0xFF); } },
    { "SavedStateWithItsChunkSizesTopByteAt0x01", [] (const juce::MemoryBlock& good)
      { return withByte (good, chunkSizeTopByte, 0x01); } },
    { "SavedStateWithItsBanksTypeDamaged", [] (const juce::MemoryBlock& good)
      { return withByte (good, bankTypeLastLetter, 'x'); } },
};

void PrintTo (const DamagedBank& bank, std::ostream* stream)
{
    *stream << bank.name;
}

class HostedDamagedBank : public HostedDamagedState, public ::testing::WithParamInterface<DamagedBank>
{
};

// Each bank runs as a test of its own, for the same reason as the trailers:
// a reader that trusts the counts aborts the host on some of these.
TEST_P (HostedDamagedBank, IsRefusedWholeAtOnceWithinAFewMegabytesAndTheEffectPlaysOn)
{
    const auto good = componentStateOf (goodBlob);
    ASSERT_GT (good.getSize(), bankHeaderSize);

    const auto damagedBlob = withComponentState (goodBlob, GetParam().componentState (good));
    ASSERT_FALSE (damagedBlob.isEmpty());

    const auto peakBefore = peakMemoryKilobytes();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    instance->setStateInformation (damagedBlob.getData(), (int) damagedBlob.getSize());
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    const auto peakGrowth = peakMemoryKilobytes() - peakBefore;

    EXPECT_LT (elapsed, 1000.0) << "milliseconds to refuse it";
    EXPECT_LE (peakGrowth, 4 * 1024) << "kilobytes of peak memory to refuse it";
    expectIgnored();
}

INSTANTIATE_TEST_SUITE_P (Banks,
                          HostedDamagedBank,
                          ::testing::ValuesIn (damagedBanks),
                          [] (const ::testing::TestParamInfo<DamagedBank>& tested)
                          { return std::string (tested.param.name); });
} // namespace
