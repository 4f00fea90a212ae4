/*
 * Checks that processBlock through the hosting wrapper makes no heap allocation once one full-size
 * block has run, in mono and in stereo, with the effects and their amounts at maximum. Each layout
 * gets a fresh instance, set up in the order bus layout, parameters, prepareToPlay. A
 * ScopedAllocationCounter scoped to each processBlock call counts that call's allocations, and the
 * counts are summed over every block.
 */
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "HostedPlugin.h"

namespace
{
// The whole audio path a host drives, its wrapper included: once the first
// block has run, no block may touch the heap, whatever its length.
TEST (HostedRealTime, ProcessingThroughTheWrapperNeverAllocates)
{
    constexpr int largestBlock = 2048;

    for (const auto channels : { 1, 2 })
    {
        SCOPED_TRACE (channels == 1 ? "mono" : "stereo");
        auto instance = hosted::load (48000.0, largestBlock);
        ASSERT_NE (instance, nullptr);

        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        // Set before prepareToPlay so the instance is prepared for this channel count.
        ASSERT_TRUE (instance->setBusesLayout (layout));

        for (const auto* name : { "Reverse Grain", "Glitch", "Micro Loop", "Reverse Grain Amount", "Glitch Amount", "Micro Loop Amount", "Effort", "Motion", "Space" })
            hosted::findParameter (*instance, name)->setValueNotifyingHost (1.0f);

        instance->prepareToPlay (48000.0, largestBlock);

        juce::AudioBuffer<float> buffer (channels, largestBlock);
        juce::MidiBuffer midi;
        juce::Random random (7);

        const auto fill = [&] (int length)
        {
            // With avoidReallocating true, setSize stays within the buffer's existing storage; it
            // runs before the counter is created in any case.
            buffer.setSize (channels, length, false, false, true);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < length; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 1.6f - 0.8f);
        };

        // This first block, at the largest size, is left out of the count.
        fill (largestBlock);
        instance->processBlock (buffer, midi);

        std::size_t allocations = 0;
        int blocks = 0;

        // Lengths include non-powers of two, 2047, and a return to 64 after 2048; each is run 15
        // times, 150 counted blocks per layout.
        for (const auto length : { 64, 128, 256, 480, 512, 1000, 1024, 2048, 64, 2047 })
        {
            for (int repeat = 0; repeat < 15; ++repeat)
            {
                fill (length);
                midi.clear();
                const ScopedAllocationCounter counter;
                instance->processBlock (buffer, midi);
                allocations += counter.getCount();
                ++blocks;
            }
        }

        EXPECT_EQ (allocations, 0u) << "over " << blocks << " blocks";
        instance->releaseResources();
    }
}
} // namespace
