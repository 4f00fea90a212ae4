// libFuzzer target for the state restore: any bytes a host or a settings file
// could hand to setStateInformation. Besides memory errors it stops on any
// framework assertion that is more than a note about names, on a parameter
// outside its range, on a restored tree deeper than the reader's limit, on a
// parse that overflows a small stack, and on a restored state that does not
// survive a save and a second restore unchanged.

#include "FuzzSupport.h"

#include <cstdint>
#include <limits>

namespace
{
struct Harness
{
    Harness()
    {
        juce::Logger::setCurrentLogger (&logger);
        baseline = fuzz::saveState (processor);
    }

    ~Harness()
    {
        juce::Logger::setCurrentLogger (nullptr);
    }

    fuzz::AbortOnAssertionLogger logger;
    juce::ScopedJuceInitialiser_GUI juce;
    QuillobrantineAudioProcessor processor;
    juce::MemoryBlock baseline;
};

Harness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness = fuzz::makeHarness<Harness>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = harness->processor;
    processor.setStateInformation (harness->baseline.getData(), (int) harness->baseline.getSize());

    fuzz::runWithSmallStack ([&]
                             { processor.setStateInformation (data, (int) std::min (size, (std::size_t) std::numeric_limits<int>::max())); });

    fuzz::checkState (processor);
    return 0;
}
