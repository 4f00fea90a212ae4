/*
 * Redirects std::cerr into a string stream for the object's lifetime, then filters the captured
 * lines down to assertion reports from other files.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <iostream>
#include <sstream>

// Catches what the framework prints for its own assertions while a scope is open.
class ScopedStandardErrorCapture
{
public:
    // cerr's previous buffer is kept, so the destructor can put it back.
    ScopedStandardErrorCapture()
        : previous (std::cerr.rdbuf (captured.rdbuf()))
    {
    }
    ~ScopedStandardErrorCapture() { std::cerr.rdbuf (previous); }

    juce::StringArray assertionsNotFrom (const juce::String& fileName) const
    {
        juce::StringArray lines;
        lines.addLines (captured.str());

        juce::StringArray others;

        for (const auto& line : lines)
            if (line.contains ("JUCE Assertion failure") && ! line.contains (fileName))
                others.add (line);

        return others;
    }

private:
    std::stringstream captured;
    std::streambuf* previous;
};
