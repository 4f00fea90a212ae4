#include "Processor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Cost of the processing chain per sample, stereo 48 kHz, against its floor:
// the JUCE building blocks the chain runs (two high-pass and two low-pass
// biquads, the chorus, the reverb and the compressor) on the same blocks, at
// the settings the chain gives them at the default parameters.
//
// The machine this runs on is usually shared, so the cases are interleaved in
// short rounds and each keeps its fastest round: a burst of load then slows
// one round of every case instead of all rounds of one case. Pin it to one
// core for steadier figures:
//   taskset -c 3 quillobrantine_benchmark [rounds] [seconds per round] [case name part] [block size]
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr int inputLength = 1 << 16;

using Clock = std::chrono::steady_clock;

void setParameter (QuillobrantineAudioProcessor& processor, const char* id, float valueInOwnUnits)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (valueInOwnUnits));
}

// Something that processes a stereo block in place.
struct Subject
{
    virtual ~Subject() = default;
    virtual void process (juce::AudioBuffer<float>& buffer) = 0;
};

struct Chain final : Subject
{
    template <typename Setup>
    Chain (int blockSize, Setup&& setup)
    {
        setup (processor);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer) override { processor.processBlock (buffer, midi); }

    QuillobrantineAudioProcessor processor;
    juce::MidiBuffer midi;
};

// The building blocks alone, set as the chain sets them at the default
// parameters (Warm, focus Body, effort 0.37, motion 0.42, space 0.28, glue
// 0.56). The chain sets the chorus, reverb and compressor every block, so the
// floor does too.
struct Floor final : Subject
{
    explicit Floor (int blockSize)
    {
        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };
        compressor.prepare (spec);
        chorus.prepare (spec);
        chorus.setCentreDelay (7.5f);
        reverb.setSampleRate (sampleRate);

        auto lowPass = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, 6054.88f);
        auto highPass = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, 30.0f);

        for (auto& filter : lowPassFilters)
            filter.coefficients = lowPass;

        for (auto& filter : highPassFilters)
            filter.coefficients = highPass;

        reverbParameters.roomSize = 0.294f;
        reverbParameters.damping = 0.72f;
        reverbParameters.wetLevel = 0.0264f;
        reverbParameters.dryLevel = 1.0f;
        reverbParameters.width = 0.837143f;
        reverbParameters.freezeMode = 0.0f;
    }

    void process (juce::AudioBuffer<float>& buffer) override
    {
        juce::ScopedNoDenormals noDenormals;
        const auto numSamples = buffer.getNumSamples();

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            auto& highPass = highPassFilters[(size_t) channel];
            auto& lowPass = lowPassFilters[(size_t) channel];

            for (int i = 0; i < numSamples; ++i)
                samples[i] = lowPass.processSample (highPass.processSample (samples[i]));

            highPass.snapToZero();
            lowPass.snapToZero();
        }

        chorus.setRate (0.2114f);
        chorus.setDepth (0.3404f);
        chorus.setFeedback (0.064286f);
        chorus.setMix (0.0384f);

        juce::dsp::AudioBlock<float> block (buffer);
        chorus.process (juce::dsp::ProcessContextReplacing<float> (block));

        reverb.setParameters (reverbParameters);
        reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);

        compressor.setThreshold (-10.32168f);
        compressor.setRatio (2.239552f);
        compressor.setAttack (10.0f);
        compressor.setRelease (134.0f);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    std::array<juce::dsp::IIR::Filter<float>, numChannels> highPassFilters, lowPassFilters;
    juce::dsp::Chorus<float> chorus;
    juce::Reverb reverb;
    juce::Reverb::Parameters reverbParameters;
    juce::dsp::Compressor<float> compressor;
};

struct Case
{
    std::string name;
    int blockSize;
    std::unique_ptr<Subject> subject;
    double bestNanosecondsPerSample = std::numeric_limits<double>::infinity();
    int inputPosition = 0;
};

// Feeds consecutive stretches of a fixed noise input, block after block, for
// about the given time; only processBlock itself is timed.
double runRound (Case& c, const juce::AudioBuffer<float>& input, double roundSeconds)
{
    juce::AudioBuffer<float> buffer (numChannels, c.blockSize);
    const auto roundEnd = Clock::now() + std::chrono::duration<double> (roundSeconds);
    Clock::duration processing {};
    long long samples = 0;

    while (Clock::now() < roundEnd)
    {
        if (c.inputPosition + c.blockSize > inputLength)
            c.inputPosition = 0;

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, input, channel, c.inputPosition, c.blockSize);

        c.inputPosition += c.blockSize;

        const auto start = Clock::now();
        c.subject->process (buffer);
        processing += Clock::now() - start;
        samples += c.blockSize;
    }

    return std::chrono::duration<double, std::nano> (processing).count() / (double) samples;
}

void setTexturesOn (QuillobrantineAudioProcessor& p)
{
    for (const auto* id : { ParamIDs::reverseAmount, ParamIDs::glitchAmount, ParamIDs::microAmount,
                            ParamIDs::reverseGrain, ParamIDs::glitch, ParamIDs::microLoop })
        setParameter (p, id, 1.0f);
}

void setHeaviest (QuillobrantineAudioProcessor& p)
{
    setParameter (p, ParamIDs::character, (float) CharacterIndex::strange);

    for (const auto* id : { ParamIDs::effort, ParamIDs::motion, ParamIDs::space })
        setParameter (p, id, 1.0f);

    setTexturesOn (p);
}

std::vector<Case> makeCases (const char* filter, int onlyBlockSize)
{
    static const char* characterNames[] = { "Warm", "Wide", "Deep", "Alive", "Dusty", "Strange" };
    std::vector<Case> cases;

    for (const auto blockSize : { 64, 512, 2048 })
    {
        if (onlyBlockSize > 0 && blockSize != onlyBlockSize)
            continue;

        const auto add = [&] (std::string name, std::unique_ptr<Subject> subject)
        {
            if (filter == nullptr || name == "floor" || name.find (filter) != std::string::npos)
                cases.push_back ({ std::move (name), blockSize, std::move (subject) });
        };

        add ("floor", std::make_unique<Floor> (blockSize));
        add ("default", std::make_unique<Chain> (blockSize, [] (auto&) {}));

        for (int character = 0; character < 6; ++character)
            add (std::string ("character ") + characterNames[character],
                 std::make_unique<Chain> (blockSize, [character] (auto& p)
                                          { setParameter (p, ParamIDs::character, (float) character); }));

        add ("heaviest", std::make_unique<Chain> (blockSize, setHeaviest));
        add ("textures on", std::make_unique<Chain> (blockSize, setTexturesOn));
    }

    return cases;
}
} // namespace

int main (int argc, char** argv)
{
    const auto rounds = argc > 1 ? std::atoi (argv[1]) : 32;
    const auto roundSeconds = argc > 2 ? std::atof (argv[2]) : 0.25;
    const char* filter = argc > 3 ? argv[3] : nullptr;
    const auto onlyBlockSize = argc > 4 ? std::atoi (argv[4]) : 0;

    const juce::ScopedJuceInitialiser_GUI juce;

    juce::AudioBuffer<float> input (numChannels, inputLength);
    juce::Random random (1);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < inputLength; ++i)
            input.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);

    auto cases = makeCases (filter, onlyBlockSize);

    for (int round = 0; round < rounds; ++round)
        for (auto& c : cases)
            c.bestNanosecondsPerSample = std::min (c.bestNanosecondsPerSample, runRound (c, input, roundSeconds));

    std::printf ("%d rounds of %.2f s per case, stereo %.0f Hz, %u hardware threads; fastest round of each case\n\n",
                 rounds, roundSeconds, sampleRate, std::thread::hardware_concurrency());
    std::printf ("%-20s %6s %14s %10s\n", "case", "block", "ns per sample", "x floor");

    for (const auto blockSize : { 64, 512, 2048 })
    {
        if (onlyBlockSize > 0 && blockSize != onlyBlockSize)
            continue;

        double floor = 0.0;

        for (const auto& c : cases)
            if (c.blockSize == blockSize && c.name == "floor")
                floor = c.bestNanosecondsPerSample;

        for (const auto& c : cases)
            if (c.blockSize == blockSize)
                std::printf ("%-20s %6d %14.2f %10.2f\n", c.name.c_str(), blockSize, c.bestNanosecondsPerSample,
                             c.bestNanosecondsPerSample / floor);

        std::printf ("\n");
    }

    return 0;
}
