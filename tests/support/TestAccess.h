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
    static float measureRms (const juce::AudioBuffer<float>& b) { return P::measureRms (b); }

    // Texture engine.
    using TextureBlockValues = P::TextureBlockValues;

    static void processGrainEffects (P& p, juce::AudioBuffer<float>& buffer, bool reverseOn, bool glitchOn, bool microOn,
                                     float reverseAmount, float glitchAmount, float microAmount, float effort, float motion)
    {
        p.processGrainEffects (buffer, reverseOn, glitchOn, microOn, reverseAmount, glitchAmount, microAmount, effort, motion);
    }

    static TextureBlockValues textureBlockValues (const P& p, int numChannels, bool reverseOn, bool glitchOn, bool microOn,
                                                  float reverseAmount, float glitchAmount, float microAmount, float effort, float motion)
    {
        return p.textureBlockValues (numChannels, reverseOn, glitchOn, microOn, reverseAmount, glitchAmount, microAmount, effort, motion);
    }

    static void processTextureFrame (P& p, juce::AudioBuffer<float>& buffer, int frame, const TextureBlockValues& block) { p.processTextureFrame (buffer, frame, block); }
    static void finishTextureBlock (P& p, const TextureBlockValues& block) { p.finishTextureBlock (block); }
    static float microLoopSample (P& p, int channel, float y, int loopSpan, float edge, float microGain, float resonatorGain, const TextureBlockValues& block)
    {
        return p.microLoopSample (channel, y, loopSpan, edge, microGain, resonatorGain, block);
    }
    static float chooseGrainSpeed (P& p, float amount, bool allowOctave) { return p.chooseGrainSpeed (amount, allowOctave); }

    static float amountCurve (float x) { return P::amountCurve (x); }
    static int reverseGrainLength (float curved, float motion, double sr, int e) { return P::reverseGrainLength (curved, motion, sr, e); }
    static int beatLengthFor (float amount, double bpm, double sr, int e) { return P::beatLengthFor (amount, bpm, sr, e); }
    static int glitchGrainLength (float r1, float curved, double sr, int e) { return P::glitchGrainLength (r1, curved, sr, e); }
    static int glitchStartSpan (float curved, double sr, int e, int grainLength) { return P::glitchStartSpan (curved, sr, e, grainLength); }
    static int glitchPause (float r, float curved, double sr) { return P::glitchPause (r, curved, sr); }
    static int microLoopLength (int beat, float factor, int e) { return P::microLoopLength (beat, factor, e); }
    static int microLoopCrossfadeLength (float curved, double sr) { return P::microLoopCrossfadeLength (curved, sr); }
    static int microLoopFewestPasses (float curved) { return P::microLoopFewestPasses (curved); }
    static int microLoopPassChoices (float curved) { return P::microLoopPassChoices (curved); }

    static juce::AudioBuffer<float>& history (P& p) { return p.historyBuffer; }
    static int& historyWritePos (P& p) { return p.historyWritePos; }
    static float& reverseCounter (P& p) { return p.reverseCounter; }
    static int& glitchCountdown (P& p) { return p.glitchCountdown; }
    static int& glitchIndex (P& p) { return p.glitchIndex; }
    static int& glitchLength (P& p) { return p.glitchLength; }
    static int& loopPos (P& p) { return p.loopPos; }
    static int& loopStart (P& p) { return p.loopStart; }
    static int& loopPassCount (P& p) { return p.loopPassCount; }
    static int& loopLength (P& p) { return p.loopLength; }
    static int& loopPasses (P& p) { return p.loopPasses; }
    static int& prevLoopLength (P& p) { return p.prevLoopLength; }
    static int& loopXfadePos (P& p) { return p.loopXfadePos; }
    static int& loopXfadeLength (P& p) { return p.loopXfadeLength; }
    static float& loopSpeed (P& p) { return p.loopSpeed; }
    static bool& loopReversed (P& p) { return p.loopReversed; }
    static bool& loopSilentFirstPass (P& p) { return p.loopSilentFirstPass; }
    static bool& layerHalf (P& p) { return p.layerHalf; }
    static bool& layerDouble (P& p) { return p.layerDouble; }
    static bool& layerQuad (P& p) { return p.layerQuad; }
    static std::array<float, 4>& tapOffset (P& p) { return p.tapOffset; }
    static std::array<float, 4>& tapSpeedMutable (P& p) { return p.tapSpeed; }
    static std::array<float, 2>& resonator (P& p) { return p.resonator; }
    static std::array<float, 2>& tapSmooth (P& p) { return p.tapSmooth; }
};
