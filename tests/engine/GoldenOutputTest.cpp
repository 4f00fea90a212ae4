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
// Regenerate the file only after a change that is meant to alter the sound:
//   QB_WRITE_GOLDEN=1 build/tests/quillobrantine_tests --gtest_filter='GoldenOutput.*'
namespace
{
using Access = QuillobrantineTestAccess;

constexpr double seconds = 3.0;
constexpr int excerptLength = 64;
constexpr int blockSizes[] = { 256, 512, 64, 1000, 7, 2048, 128, 1 };
constexpr int largestBlock = 2048;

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

struct Recording
{
    // 64-bit FNV-1a over the bits of every value added.
    void add (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));

        for (int byte = 0; byte < 4; ++byte)
            hash = (hash ^ ((bits >> (8 * byte)) & 0xffu)) * 1099511628211ull;
    }

    std::uint64_t hash = 14695981039346656037ull;
    std::vector<float> excerpt;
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
                recording.add (value);

                if ((frame + i) % excerptStep == 0 && (int) recording.excerpt.size() < excerptLength * numChannels)
                    recording.excerpt.push_back (value);
            }
        }

        // What the editor is shown is pinned too.
        recording.add (processor.outputLevelLeftDb.load());
        recording.add (processor.outputLevelRightDb.load());

        for (const auto& band : processor.spectrumBands)
            recording.add (band.load());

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
        recording.hash = std::strtoull (hash.c_str(), nullptr, 16);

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
        std::fprintf (file, "%s %016" PRIx64, key.c_str(), recording.hash);

        for (const auto value : recording.excerpt)
            std::fprintf (file, " %a", (double) value);

        std::fprintf (file, "\n");
    }

    std::fclose (file);
}

TEST (GoldenOutput, EveryCharacterAndTheHeaviestSettingMatchTheirRecording)
{
    const auto writing = std::getenv ("QB_WRITE_GOLDEN") != nullptr;
    const auto golden = writing ? std::map<std::string, Recording> {} : readGoldenFile();
    std::vector<std::pair<std::string, Recording>> recordings;

    if (! writing)
    {
        ASSERT_FALSE (golden.empty()) << "no recording in " << QB_GOLDEN_FILE;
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
                ASSERT_EQ (recording.excerpt.size(), expected->second.excerpt.size()) << key;

                auto largestDifference = 0.0f;

                for (size_t i = 0; i < recording.excerpt.size(); ++i)
                    largestDifference = std::max (largestDifference, std::abs (recording.excerpt[i] - expected->second.excerpt[i]));

                EXPECT_EQ (recording.hash, expected->second.hash)
                    << key << ": the output is no longer bit for bit the recorded one; "
                    << "the largest difference in the excerpt is " << largestDifference;
            }
        }
    }

    if (writing)
        writeGoldenFile (recordings);
}
} // namespace
