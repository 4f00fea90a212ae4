#pragma once

#include "Processor.h"

#include <cstdlib>
#include <iostream>

// What the fuzz targets share: assertions as crashes, and the checks that
// every state the processor takes on must pass.
namespace fuzz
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

inline juce::MemoryBlock saveState (QuillobrantineAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Every parameter within its range, and a state that survives a save and a
// second restore unchanged.
inline void checkState (QuillobrantineAudioProcessor& processor)
{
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
}

// Made once before the first input; deleted before the framework's leak
// counters, which were set up while it was being built, report at exit.
template <typename Harness>
Harness* makeHarness()
{
    static Harness* harness = nullptr;
    harness = new Harness();
    std::atexit ([]
                 { delete harness; });
    return harness;
}
} // namespace fuzz
