#include <gtest/gtest.h>

#include "Processor.h"
#include "Signals.h"
#include "TestAccess.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

// The whole chain's output pinned sample for sample, so that a change made for
// speed cannot change the sound unnoticed. Each case runs three seconds of a
// fixed signal with parameter moves along the way, and compares a hash of the
// bits of every output sample and of the meters and spectrum after each block,
// plus a short excerpt of the output (which says how far a mismatch is).
//
// One case is held within a tolerance instead: the heaviest setting, the only
// one whose micro loop rings its resonators. Their tanh (resonatorTanh) gives
// the library's tanhf result 98 times in 100 and is otherwise within three
// float steps of it, because tanhf's latency set the pace of the texture
// engine. There every output sample must stay within 1e-6 of the bit-exact
// engine's recording, kept whole in HeaviestOutput.f32, and the meters and
// spectrum within what that allows them (toleranceFor). The recording's hash
// is in ChainOutput.txt beside the others, and is checked against the
// recording itself. QB_GOLDEN_VERBOSE=1 prints how close each render came.
//
// Regenerate both files only after a change that is meant to alter the sound:
//   QB_WRITE_GOLDEN=1 build/tests/quillobrantine_tests --gtest_filter='GoldenOutput.*'
namespace
{
using Access = QuillobrantineTestAccess;

constexpr double seconds = 3.0;
constexpr int excerptLength = 64;
constexpr int blockSizes[] = { 256, 512, 64, 1000, 7, 2048, 128, 1 };
constexpr int largestBlock = 2048;

// What a value of a recording is, and how far it may stray where a case is
// held within a tolerance.
enum class Kind
{
    sample,
    meterDb,
    band
};

float toleranceFor (Kind kind)
{
    switch (kind)
    {
        case Kind::sample: return 1.0e-6f;
        // 1e-6 at the meter's floor of -60 dB is 0.0087 dB.
        case Kind::meterDb: return 0.01f;
        // A band is a smoothed ninth of a sum over 64 points, each within 1e-6.
        case Kind::band: return 1.0e-5f;
    }

    return 0.0f;
}

struct GoldenCase
{
    const char* name;
    int character;
    bool heaviest;
};

const GoldenCase cases[] = {
    { "Warm", CharacterIndex::warm, false },
    { "Wide", CharacterIndex::wide, false },
    { "Deep", CharacterIndex::deep, false },
    { "Alive", CharacterIndex::alive, false },
    { "Dusty", CharacterIndex::dusty, false },
    { "Strange", CharacterIndex::strange, false },
    { "Heaviest", CharacterIndex::strange, true },
};

// 64-bit FNV-1a over the bits of a sequence of floats.
struct Hash
{
    void add (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));

        for (int byte = 0; byte < 4; ++byte)
            value = (value ^ ((bits >> (8 * byte)) & 0xffu)) * 1099511628211ull;
    }

    std::uint64_t value = 14695981039346656037ull;
};

struct Recording
{
    void add (float value, Kind kind)
    {
        hash.add (value);

        if (keepValues)
        {
            values.push_back (value);
            kinds.push_back (kind);
        }
    }

    Hash hash;
    std::vector<float> excerpt;

    // Every value in order, for a case compared within a tolerance.
    bool keepValues = false;
    std::vector<float> values;
    std::vector<Kind> kinds;
};

// Silence, a rising sweep with noise under a swelling envelope that reaches
// full scale, then silence again for the tails.
float inputSample (int channel, int frame, double sampleRate, juce::Random& noise)
{
    const auto t = frame / sampleRate;
    const auto n = noise.nextFloat() * 2.0f - 1.0f;

    if (t < 0.2 || t >= 2.6)
        return 0.0f;

    const auto envelope = (float) std::min (1.0, (t - 0.2) / 1.2);
    const auto phase = juce::MathConstants<double>::twoPi * (80.0 * t + 400.0 * t * t) + channel * 0.7;
    return envelope * (0.62f * (float) std::sin (phase) + 0.38f * n);
}

// Parameter moves at fixed times: glides of the smoothed values, a focus change
// that starts a declick, and textures switched on and off so that their fades
// run and they leave and return to rest.
void moveParameters (QuillobrantineAudioProcessor& p, const GoldenCase& golden, double t, double previousT)
{
    const auto crossed = [&] (double when)
    { return previousT < when && t >= when; };

    if (crossed (0.9))
    {
        signals::setParameter (p, ParamIDs::effort, golden.heaviest ? 0.55f : 0.81f);
        signals::setParameter (p, ParamIDs::motion, golden.heaviest ? 0.7f : 0.1f);
        signals::setParameter (p, ParamIDs::space, golden.heaviest ? 0.6f : 0.9f);
    }

    if (crossed (1.5))
    {
        signals::setParameter (p, ParamIDs::focus, (float) FocusIndex::air);
        signals::setParameter (p, ParamIDs::output, -3.0f);
        signals::setParameter (p, ParamIDs::mix, 0.8f);
    }

    if (! golden.heaviest)
    {
        if (crossed (1.2))
            signals::setParameter (p, ParamIDs::reverseGrain, 1.0f);

        if (crossed (1.7))
        {
            signals::setParameter (p, ParamIDs::glitch, 1.0f);
            signals::setParameter (p, ParamIDs::microLoop, 1.0f);
        }

        if (crossed (2.1))
            for (const auto* id : { ParamIDs::reverseGrain, ParamIDs::glitch, ParamIDs::microLoop })
                signals::setParameter (p, id, 0.0f);
    }

    if (golden.heaviest)
    {
        if (crossed (1.9))
            signals::setParameter (p, ParamIDs::glitch, 0.0f);

        if (crossed (2.2))
        {
            signals::setParameter (p, ParamIDs::glitch, 1.0f);
            signals::setParameter (p, ParamIDs::microLoop, 0.0f);
        }

        if (crossed (2.4))
            signals::setParameter (p, ParamIDs::reverseAmount, 0.4f);
    }
}

Recording record (const GoldenCase& golden, double sampleRate, int numChannels)
{
    QuillobrantineAudioProcessor processor;
    signals::setParameter (processor, ParamIDs::character, (float) golden.character);

    if (golden.heaviest)
    {
        for (const auto* id : { ParamIDs::effort, ParamIDs::motion, ParamIDs::space,
                                ParamIDs::reverseAmount, ParamIDs::glitchAmount, ParamIDs::microAmount,
                                ParamIDs::reverseGrain, ParamIDs::glitch, ParamIDs::microLoop })
            signals::setParameter (processor, id, 1.0f);
    }

    processor.prepareToPlay (sampleRate, largestBlock);
    Access::random (processor).setSeed (20261216);

    const auto totalFrames = (int) (seconds * sampleRate);
    const auto excerptStep = totalFrames / excerptLength;
    juce::Random noise (7);
    juce::AudioBuffer<float> buffer (numChannels, largestBlock);
    Recording recording;
    recording.keepValues = golden.heaviest;
    int frame = 0;

    for (int block = 0; frame < totalFrames; ++block)
    {
        const auto length = std::min (blockSizes[block % (int) std::size (blockSizes)], totalFrames - frame);
        buffer.setSize (numChannels, length, false, false, true);

        for (int i = 0; i < length; ++i)
            for (int channel = 0; channel < numChannels; ++channel)
                buffer.setSample (channel, i, inputSample (channel, frame + i, sampleRate, noise));

        signals::process (processor, buffer);

        for (int i = 0; i < length; ++i)
        {
            for (int channel = 0; channel < numChannels; ++channel)
            {
                const auto value = buffer.getSample (channel, i);
                recording.add (value, Kind::sample);

                if ((frame + i) % excerptStep == 0 && (int) recording.excerpt.size() < excerptLength * numChannels)
                    recording.excerpt.push_back (value);
            }
        }

        // What the editor is shown is pinned too.
        recording.add (processor.outputLevelLeftDb.load(), Kind::meterDb);
        recording.add (processor.outputLevelRightDb.load(), Kind::meterDb);

        for (const auto& band : processor.spectrumBands)
            recording.add (band.load(), Kind::band);

        moveParameters (processor, golden, (frame + length) / sampleRate, frame / sampleRate);
        frame += length;
    }

    return recording;
}

std::string caseKey (const GoldenCase& golden, double sampleRate, int numChannels)
{
    return std::string (golden.name) + "-" + std::to_string ((int) sampleRate) + (numChannels == 1 ? "-mono" : "-stereo");
}

std::map<std::string, Recording> readGoldenFile()
{
    std::map<std::string, Recording> golden;
    std::ifstream file (QB_GOLDEN_FILE);
    std::string line;

    while (std::getline (file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;

        std::istringstream fields (line);
        std::string key, hash;
        fields >> key >> hash;

        Recording recording;
        recording.hash.value = std::strtoull (hash.c_str(), nullptr, 16);

        for (std::string value; fields >> value;)
            recording.excerpt.push_back (std::strtof (value.c_str(), nullptr));

        golden[key] = recording;
    }

    return golden;
}

void writeGoldenFile (const std::vector<std::pair<std::string, Recording>>& recordings)
{
    std::FILE* file = std::fopen (QB_GOLDEN_FILE, "w");
    ASSERT_NE (file, nullptr);

    std::fprintf (file, "# The chain's output: case, 64-bit FNV-1a hash of the output samples, meters and spectrum, excerpt.\n");
    std::fprintf (file, "# Written by tests/engine/GoldenOutputTest.cpp with QB_WRITE_GOLDEN=1; see there.\n");

    for (const auto& [key, recording] : recordings)
    {
        std::fprintf (file, "%s %016" PRIx64, key.c_str(), recording.hash.value);

        for (const auto value : recording.excerpt)
            std::fprintf (file, " %a", (double) value);

        std::fprintf (file, "\n");
    }

    std::fclose (file);
}

// The whole recordings of the cases held within a tolerance: for each, in the
// test's order, its number of values (32 bits) and the values (32-bit floats),
// in the machine's byte order, which is little-endian on every target here.
std::map<std::string, std::vector<float>> readSamplesFile (const std::vector<std::string>& keys)
{
    std::map<std::string, std::vector<float>> recordings;
    std::ifstream file (QB_GOLDEN_SAMPLES_FILE, std::ios::binary);

    for (const auto& key : keys)
    {
        std::uint32_t count = 0;

        if (! file.read (reinterpret_cast<char*> (&count), sizeof (count)))
            break;

        std::vector<float> values (count);

        if (! file.read (reinterpret_cast<char*> (values.data()), (std::streamsize) (count * sizeof (float))))
            break;

        recordings[key] = std::move (values);
    }

    return recordings;
}

void writeSamplesFile (const std::vector<std::pair<std::string, Recording>>& recordings)
{
    std::ofstream file (QB_GOLDEN_SAMPLES_FILE, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE (file.is_open());

    for (const auto& [key, recording] : recordings)
    {
        if (! recording.keepValues)
            continue;

        const auto count = (std::uint32_t) recording.values.size();
        file.write (reinterpret_cast<const char*> (&count), sizeof (count));
        file.write (reinterpret_cast<const char*> (recording.values.data()), (std::streamsize) (count * sizeof (float)));
    }
}

void expectWithinTolerance (const std::string& key, const Recording& recording,
                            const std::vector<float>& expected, std::uint64_t expectedHash)
{
    ASSERT_EQ (recording.values.size(), expected.size()) << key;

    Hash expectedValuesHash;

    for (const auto value : expected)
        expectedValuesHash.add (value);

    EXPECT_EQ (expectedValuesHash.value, expectedHash) << key << ": the kept recording is not the one whose hash is listed";

    std::map<Kind, float> largest { { Kind::sample, 0.0f }, { Kind::meterDb, 0.0f }, { Kind::band, 0.0f } };
    size_t firstFailure = expected.size();

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto difference = std::abs (recording.values[i] - expected[i]);
        const auto kind = recording.kinds[i];
        largest[kind] = std::max (largest[kind], difference);

        // A NaN fails too.
        if (! (difference <= toleranceFor (kind)) && firstFailure == expected.size())
            firstFailure = i;
    }

    EXPECT_EQ (firstFailure, expected.size())
        << key << ": value " << firstFailure << " is " << recording.values[std::min (firstFailure, expected.size() - 1)]
        << " instead of " << expected[std::min (firstFailure, expected.size() - 1)] << "; the largest differences are "
        << largest[Kind::sample] << " (samples), " << largest[Kind::meterDb] << " (meters, dB) and "
        << largest[Kind::band] << " (spectrum)";

    if (std::getenv ("QB_GOLDEN_VERBOSE") != nullptr)
        std::printf ("%s: largest differences %g (samples), %g (meters, dB), %g (spectrum)\n", key.c_str(),
                     (double) largest[Kind::sample], (double) largest[Kind::meterDb], (double) largest[Kind::band]);
}

TEST (GoldenOutput, EveryCharacterAndTheHeaviestSettingMatchTheirRecording)
{
    const auto writing = std::getenv ("QB_WRITE_GOLDEN") != nullptr;
    const auto golden = writing ? std::map<std::string, Recording> {} : readGoldenFile();
    std::vector<std::pair<std::string, Recording>> recordings;

    std::vector<std::string> keptKeys;

    for (const auto& goldenCase : cases)
        for (const auto sampleRate : { 44100.0, 48000.0 })
            for (const auto numChannels : { 1, 2 })
                if (goldenCase.heaviest)
                    keptKeys.push_back (caseKey (goldenCase, sampleRate, numChannels));

    const auto kept = writing ? std::map<std::string, std::vector<float>> {} : readSamplesFile (keptKeys);

    if (! writing)
    {
        ASSERT_FALSE (golden.empty()) << "no recording in " << QB_GOLDEN_FILE;
        ASSERT_EQ (kept.size(), keptKeys.size()) << "recordings missing in " << QB_GOLDEN_SAMPLES_FILE;
    }

    for (const auto& goldenCase : cases)
    {
        for (const auto sampleRate : { 44100.0, 48000.0 })
        {
            for (const auto numChannels : { 1, 2 })
            {
                const auto key = caseKey (goldenCase, sampleRate, numChannels);
                const auto recording = record (goldenCase, sampleRate, numChannels);
                recordings.emplace_back (key, recording);

                if (writing)
                    continue;

                const auto expected = golden.find (key);
                ASSERT_NE (expected, golden.end()) << key;

                if (goldenCase.heaviest)
                {
                    expectWithinTolerance (key, recording, kept.at (key), expected->second.hash.value);
                    continue;
                }

                ASSERT_EQ (recording.excerpt.size(), expected->second.excerpt.size()) << key;

                auto largestDifference = 0.0f;

                for (size_t i = 0; i < recording.excerpt.size(); ++i)
                    largestDifference = std::max (largestDifference, std::abs (recording.excerpt[i] - expected->second.excerpt[i]));

                EXPECT_EQ (recording.hash.value, expected->second.hash.value)
                    << key << ": the output is no longer bit for bit the recorded one; "
                    << "the largest difference in the excerpt is " << largestDifference;
            }
        }
    }

    if (writing)
    {
        writeGoldenFile (recordings);
        writeSamplesFile (recordings);
    }
}
} // namespace
