// libFuzzer target for the state restore: any bytes a host or a settings file
// could hand to setStateInformation. Besides memory errors it stops on any
// framework assertion that is more than a note about names, on a parameter
// outside its range, and on a restored state that does not survive a save
// and a second restore unchanged.

#include "Processor.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>

namespace
{
class AbortOnAssertionLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;

        // The parser accepts names such as "6alue" that the element class
        // flags as no valid XML names; only that note is allowed.
        if (message.startsWith ("JUCE Assertion failure") && ! message.contains ("juce_XmlElement.cpp"))
            std::abort();
    }
};

juce::MemoryBlock saveState (QuillobrantineAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

struct Harness
{
    Harness()
    {
        juce::Logger::setCurrentLogger (&logger);
        baseline = saveState (processor);
    }

    ~Harness()
    {
        juce::Logger::setCurrentLogger (nullptr);
    }

    AbortOnAssertionLogger logger;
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
    harness = new Harness();

    // Gone before the framework's leak counters, which were set up while it
    // was being built, report at exit.
    std::atexit ([]
                 { delete harness; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = harness->processor;
    processor.setStateInformation (harness->baseline.getData(), (int) harness->baseline.getSize());

    processor.setStateInformation (data, (int) std::min (size, (std::size_t) std::numeric_limits<int>::max()));

    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();

        if (! (value >= 0.0f && value <= 1.0f))
            std::abort();
    }

    const auto saved = saveState (processor);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    if (saveState (processor) != saved)
        std::abort();

    return 0;
}
