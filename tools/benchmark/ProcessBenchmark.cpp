#include <benchmark/benchmark.h>

#include "Processor.h"

// Cost of the processing chain per sample, stereo 48 kHz. Compare the figures
// of one run with each other; absolute times vary between machines.
namespace
{
void setParameter (QuillobrantineAudioProcessor& processor, const char* id, float valueInOwnUnits)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (valueInOwnUnits));
}

// Feeds fresh noise to a prepared processor block after block; only the
// processing itself is timed.
void runChain (benchmark::State& state, QuillobrantineAudioProcessor& processor, int blockSize)
{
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

// The default parameters at three block sizes.
void processBlockPerSample (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    QuillobrantineAudioProcessor processor;
    runChain (state, processor, (int) state.range (0));
}

// Each character at the default parameters, 512-sample blocks: the
// differences are the cost of its shapers, echo and chorus settings.
void characterPerSample (benchmark::State& state)
{
    static const char* names[] = { "Warm", "Wide", "Deep", "Alive", "Dusty", "Strange" };
    const auto character = (int) state.range (0);
    const juce::ScopedJuceInitialiser_GUI juce;

    QuillobrantineAudioProcessor processor;
    setParameter (processor, ParamIDs::character, (float) character);
    state.SetLabel (names[character]);
    runChain (state, processor, 512);
}

// The textures at their most expensive setting (all three on, amounts at 1)
// against the same chain with them off, 512-sample blocks.
void processBlockTextures (benchmark::State& state, bool texturesOn)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    QuillobrantineAudioProcessor processor;

    for (const auto* id : { ParamIDs::reverseAmount, ParamIDs::glitchAmount, ParamIDs::microAmount })
        setParameter (processor, id, 1.0f);

    for (const auto* id : { ParamIDs::reverseGrain, ParamIDs::glitch, ParamIDs::microLoop })
        setParameter (processor, id, texturesOn ? 1.0f : 0.0f);

    runChain (state, processor, 512);
}

void processBlockTexturesOff (benchmark::State& state) { processBlockTextures (state, false); }
void processBlockTexturesAllOnFull (benchmark::State& state) { processBlockTextures (state, true); }
} // namespace

BENCHMARK (processBlockPerSample)->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK (characterPerSample)->DenseRange (0, 5);
BENCHMARK (processBlockTexturesOff);
BENCHMARK (processBlockTexturesAllOnFull);

BENCHMARK_MAIN();
