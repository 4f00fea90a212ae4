#pragma once

#include "Processor.h"

// The tests' one door into the processor's private state.
struct QuillobrantineTestAccess
{
    using P = QuillobrantineAudioProcessor;

    static juce::Random& random (P& p) { return p.random; }
    static double& currentSampleRate (P& p) { return p.currentSampleRate; }
    static double& hostBpm (P& p) { return p.hostBpm; }

    static const juce::AudioBuffer<float>& echoBuffer (const P& p) { return p.echoBuffer; }
    static const juce::AudioBuffer<float>& historyBuffer (const P& p) { return p.historyBuffer; }

    static float& reverseFade (P& p) { return p.reverseFade; }
    static float& glitchFade (P& p) { return p.glitchFade; }
    static float& microFade (P& p) { return p.microFade; }
    static const std::array<float, 4>& tapSpeed (const P& p) { return p.tapSpeed; }

    static std::array<float, 2>& tiltLowState (P& p) { return p.tiltLowState; }
    static std::array<float, 2>& tiltHighState (P& p) { return p.tiltHighState; }

    static float& autoGain (P& p) { return p.autoGain; }
    static float& outputGain (P& p) { return p.outputGain; }
    static float& smoothedEffort (P& p) { return p.smoothedEffort; }
    static float& smoothedOutputDb (P& p) { return p.smoothedOutputDb; }
    static float& smoothedMix (P& p) { return p.smoothedMix; }

    static int& lastCharacter (P& p) { return p.lastCharacter; }
    static int& lastFocus (P& p) { return p.lastFocus; }
    static int& fadeRemaining (P& p) { return p.fadeRemaining; }
    static int& fadeLength (P& p) { return p.fadeLength; }
    static std::array<float, 2>& fadeFrom (P& p) { return p.fadeFrom; }
    static std::array<float, 2>& lastOutput (P& p) { return p.lastOutput; }
    static int& displayBlockCounter (P& p) { return p.displayBlockCounter; }

    static float smoothStep (float t) { return P::smoothStep (t); }

    static float channelLevelDb (const juce::AudioBuffer<float>& b, int channel) { return P::channelLevelDb (b, channel); }
    static int spectrumBandBin (int band) { return P::spectrumBandBin (band); }
    static void updateDisplayFeed (P& p, const juce::AudioBuffer<float>& b) { p.updateDisplayFeed (b); }
    static float measureRms (const juce::AudioBuffer<float>& b) { return P::measureRms (b); }
};
