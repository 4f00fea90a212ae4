/*
 * Helpers the processor tests share: setting and reading parameters by ID, filling buffers with a
 * sine or with noise, checking for non-finite samples, and running one block.
 */
#pragma once

#include "Processor.h"

#include <cmath>

// Small generators and helpers shared by the processor tests.
namespace signals
{
inline void setParameter (QuillobrantineAudioProcessor& p, const char* id, float valueInOwnUnits)
{
    auto* parameter = p.apvts.getParameter (id);
    // The value is given in the parameter's own units and converted to normalised form, so the
    // host is notified exactly as it would be for automation.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (valueInOwnUnits));
}

inline float raw (const QuillobrantineAudioProcessor& p, const char* id)
{
    // Reads the atomic value the processor itself reads, in the parameter's own units.
    return p.apvts.getRawParameterValue (id)->load();
}

inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate, float amplitude, int startSample = 0)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (startSample + i) / sampleRate + channel * 0.3));
}

inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    // Stops at the first NaN or infinity in any channel.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

// Runs one block through the processor with an empty MIDI buffer.
inline void process (QuillobrantineAudioProcessor& p, juce::AudioBuffer<float>& buffer)
{
    // An empty MIDI buffer on every call.
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}
} // namespace signals
