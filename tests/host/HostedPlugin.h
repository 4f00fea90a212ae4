#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace juce::detail
{
// JUCE's own message pump; the host side's run loop, which the plug-in posts
// its messages through, is served by it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

// Loads the built Quillobrantine.vst3 the way a host does: through JUCE's
// own VST 3 hosting, knowing nothing of the plug-in's code.
namespace hosted
{
// A host's event loop runs between the user closing a plug-in's window and
// closing the plug-in; without it the plug-in's JUCE would shut down with
// the messages its window posted still undelivered, and assert.
inline void deliverPendingMessages()
{
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

inline juce::String bundlePath()
{
    return juce::File (QB_VST3_BUNDLE_PATH).getFullPathName();
}

inline std::unique_ptr<juce::PluginDescription> findDescription()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath());

    if (found.isEmpty())
        return {};

    return std::make_unique<juce::PluginDescription> (*found.getFirst());
}

inline std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
{
    const auto description = findDescription();

    if (description == nullptr)
        return {};

    juce::VST3PluginFormat format;
    juce::String error;
    return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
}

inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;

    return nullptr;
}
} // namespace hosted
