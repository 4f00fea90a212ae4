#pragma once

#include "Processor.h"
#include "StateXml.h"

#include <cstdlib>
#include <functional>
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

// Levels of the tree, its root included.
inline int depthOf (const juce::ValueTree& tree)
{
    int deepest = 0;

    for (const auto& child : tree)
        deepest = juce::jmax (deepest, depthOf (child));

    return deepest + 1;
}

// Every parameter within its range, a tree no deeper than the readers let
// through, and a state that survives a save and a second restore unchanged.
inline void checkState (QuillobrantineAudioProcessor& processor)
{
    if (depthOf (processor.apvts.state) > StateXml::maximumNesting)
        std::abort();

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

// Runs the function on a thread with a small stack, so that a reader that
// lets the parser nest some times deeper than the limit overflows it, also
// when the parser finds fault with the text in the end and nothing is
// restored. In this build (no optimisation, AddressSanitizer) a level of the
// parser takes about 3 KB of stack, six times what it takes in a Debug build:
// 2 MB hold the limit more than twice over, and overflow from about 650
// levels, as 512 KB do at about 1,000 levels in a Debug build and 1,600 in a
// Release build.
inline void runWithSmallStack (std::function<void()> function)
{
    struct Runner final : juce::Thread
    {
        explicit Runner (std::function<void()> f)
            : juce::Thread ("small stack", 2 * 1024 * 1024)
            , toRun (std::move (f))
        {
        }

        void run() override { toRun(); }

        std::function<void()> toRun;
    };

    Runner runner (std::move (function));

    if (! runner.startThread())
        std::abort();

    runner.waitForThreadToExit (-1);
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
