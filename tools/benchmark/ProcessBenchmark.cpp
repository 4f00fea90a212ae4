#include <benchmark/benchmark.h>

#include "Processor.h"

namespace
{
// Stereo 48 kHz audio through the whole chain at the default parameters.
void processBlockPerSample (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const juce::ScopedJuceInitialiser_GUI juce;

    QuillobrantineAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);
        state.ResumeTiming();

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The whole chain once per character, default parameters otherwise: stereo,
// 48 kHz, 512-sample blocks. The differences between the characters are the
// cost of their shapers, echo and chorus settings.
void characterPerSample (benchmark::State& state)
{
    constexpr int blockSize = 512;
    static const char* names[] = { "Warm", "Wide", "Deep", "Alive", "Dusty", "Strange" };
    const auto character = (int) state.range (0);
    const juce::ScopedJuceInitialiser_GUI juce;

    QuillobrantineAudioProcessor processor;
    auto* parameter = processor.apvts.getParameter (ParamIDs::character);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) character));
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);
        state.ResumeTiming();

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetLabel (names[character]);
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (processBlockPerSample)->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK (characterPerSample)->DenseRange (0, 5);

namespace
{
// The textures at their most expensive setting (all three on, amounts at 1)
// against the same chain with them off: stereo 48 kHz, 512-sample blocks.
void processBlockTextures (benchmark::State& state, bool texturesOn)
{
    constexpr int blockSize = 512;
    const juce::ScopedJuceInitialiser_GUI juce;

    QuillobrantineAudioProcessor processor;

    for (const auto* id : { ParamIDs::reverseAmount, ParamIDs::glitchAmount, ParamIDs::microAmount })
        processor.apvts.getParameter (id)->setValueNotifyingHost (1.0f);

    for (const auto* id : { ParamIDs::reverseGrain, ParamIDs::glitch, ParamIDs::microLoop })
        processor.apvts.getParameter (id)->setValueNotifyingHost (texturesOn ? 1.0f : 0.0f);

    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);
        state.ResumeTiming();

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void processBlockTexturesOff (benchmark::State& state) { processBlockTextures (state, false); }
void processBlockTexturesAllOnFull (benchmark::State& state) { processBlockTextures (state, true); }
} // namespace

BENCHMARK (processBlockTexturesOff);
BENCHMARK (processBlockTexturesAllOnFull);

BENCHMARK_MAIN();
