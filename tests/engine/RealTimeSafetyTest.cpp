#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "Processor.h"
#include "Signals.h"

#include <memory>

namespace
{
// Parameters are set between blocks, outside the counted scope: that is the
// host's or the editor's work on another thread, not the audio thread's.
TEST (RealTimeSafety, ProcessBlockNeverAllocates)
{
    constexpr int maximumBlock = 512;
    QuillobrantineAudioProcessor processor;

    for (const auto* id : { ParamIDs::reverseGrain, ParamIDs::glitch, ParamIDs::microLoop })
        signals::setParameter (processor, id, 1.0f);

    for (const auto* id : { ParamIDs::reverseAmount, ParamIDs::glitchAmount, ParamIDs::microAmount, ParamIDs::effort, ParamIDs::motion, ParamIDs::space })
        signals::setParameter (processor, id, 1.0f);

    processor.prepareToPlay (48000.0, maximumBlock);

    juce::AudioBuffer<float> stereo (2, maximumBlock), mono (1, maximumBlock);
    juce::Random random (13);
    std::size_t allocations = 0;

    for (int block = 0; block < 240; ++block)
    {
        signals::setParameter (processor, ParamIDs::character, (float) (block / 4 % 6));
        signals::setParameter (processor, ParamIDs::focus, (float) (block / 24 % 4));
        signals::setParameter (processor, ParamIDs::output, (float) (block % 7) - 3.0f);

        auto& buffer = block % 5 == 4 ? mono : stereo;
        const auto length = block % 3 == 0 ? maximumBlock : random.nextInt ({ 0, maximumBlock + 1 });
        buffer.setSize (buffer.getNumChannels(), length, false, false, true);
        signals::fillNoise (buffer, random, 0.8f);

        juce::MidiBuffer midi;
        const ScopedAllocationCounter counter;
        processor.processBlock (buffer, midi);
        allocations += counter.getCount();
    }

    EXPECT_EQ (allocations, 0u);
}

// Shows that the counter sees the allocations that matter, those of JUCE's
// own buffers included; without it the test above could pass vacuously.
TEST (RealTimeSafety, TheCounterSeesBufferAllocations)
{
    {
        const ScopedAllocationCounter counter;
        auto object = std::make_unique<int> (1);
        EXPECT_EQ (counter.getCount(), 1u);
    }

    if (! ScopedAllocationCounter::seesMallocAllocations())
        GTEST_SKIP() << "a sanitizer build counts operator new only";

    const ScopedAllocationCounter counter;
    juce::AudioBuffer<float> buffer (2, 64);
    EXPECT_GE (counter.getCount(), 1u);
}
} // namespace
