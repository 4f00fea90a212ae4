#include "Processor.h"

#include <cmath>

float QuillobrantineAudioProcessor::rawValue (const char* parameterId) noexcept
{
    // A host may hand a parameter NaN or an infinity. Passed on, it would stay
    // in the smoothed values and the feedback paths for good; the chain keeps
    // the last finite value the parameter held instead. Its entry is found by
    // the raw value's address: a second lookup by name would cost as much as
    // the first, 15 times per block.
    const auto* raw = apvts.getRawParameterValue (parameterId);

    for (auto& lastFinite : lastFiniteValues)
    {
        if (lastFinite.raw == raw)
        {
            if (const auto value = raw->load(); std::isfinite (value))
                lastFinite.value = value;

            return lastFinite.value;
        }
    }

    jassertfalse; // every parameter has its entry
    return 0.0f;
}

double QuillobrantineAudioProcessor::usableSampleRate (double sampleRate) noexcept
{
    // JUCE's reverb gives its shortest all-pass no memory below 196 Hz and
    // overflows an int sizing its combs above 1,309,441 Hz; its chorus cannot
    // size a delay for a rate below zero or not a number, and never finishes a
    // phase step at 0 Hz. A rate that is no rate at all means nothing, so it
    // gets a common one; any other is held where every stage runs: 1 kHz (the
    // lowest rate the chain is tested at, with exact results) to 768 kHz (the
    // fastest rate audio interfaces offer).
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return 44100.0;

    return juce::jlimit (1000.0, 768000.0, sampleRate);
}

int QuillobrantineAudioProcessor::usableBlockSize (int maximumBlockSize) noexcept
{
    // No largest block announced: the size JUCE's VST 3 wrapper assumes until
    // a host sets up processing. Longer blocks are run in pieces anyway.
    return maximumBlockSize >= 1 ? maximumBlockSize : 1024;
}

void QuillobrantineAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = usableSampleRate (sampleRate);
    preparedBlockSize = usableBlockSize (maximumExpectedSamplesPerBlock);

    // The DSP objects always get two channels, so a later change between mono
    // and stereo needs no new preparation.
    const juce::dsp::ProcessSpec spec { currentSampleRate, (juce::uint32) preparedBlockSize, 2 };

    compressor.prepare (spec);
    chorus.prepare (spec);

    const auto twoSeconds = (int) std::ceil (2.0 * currentSampleRate);
    echoBuffer.setSize (2, std::max (twoSeconds, 1));
    historyBuffer.setSize (2, std::max (twoSeconds, 4096));

    // Room for the dry copy of the largest block, so processBlock never allocates.
    dryBuffer.setSize (2, preparedBlockSize);

    resetDspState();
}

void QuillobrantineAudioProcessor::resetDspState() noexcept
{
    lowPassLeft.reset();
    lowPassRight.reset();
    highPassLeft.reset();
    highPassRight.reset();

    // JUCE's chorus and reverb snap their smoothed settings to the last ones they
    // were given when they are reset or get a rate. Giving them the current
    // sound's settings first means that the state after preparation does not
    // depend on what was played before, so a host's second render repeats its first.
    // Since JUCE 8 a smoothed value keeps its old target when the new one lies
    // within a few parts in 10^7 of it, as a setting computed from a smoothed
    // parameter that has all but arrived does; so each setting goes to the far
    // end of its range first, and the second call always lands exactly.
    const auto farEnd = [] (float value)
    { return value < 0.5f ? 1.0f : 0.0f; };

    const auto character = (int) rawValue (ParamIDs::character);
    const auto ramps = characterRamps (rawValue (ParamIDs::effort));
    const auto chorusValues = chorusSettings (character, rawValue (ParamIDs::motion), ramps);
    const ChorusSettings farChorus { farEnd (chorusValues.rate), farEnd (chorusValues.depth),
                                     farEnd (chorusValues.feedback), farEnd (chorusValues.mix) };

    for (const auto& values : { farChorus, chorusValues })
    {
        chorus.setRate (values.rate);
        chorus.setDepth (values.depth);
        chorus.setFeedback (values.feedback);
        chorus.setMix (values.mix);
    }

    const auto reverbValues = reverbSettings (character, rawValue (ParamIDs::space), ramps);
    auto farReverb = reverbValues;
    farReverb.roomSize = farEnd (reverbValues.roomSize);
    farReverb.damping = farEnd (reverbValues.damping);
    farReverb.wetLevel = farEnd (reverbValues.wetLevel);
    farReverb.dryLevel = farEnd (reverbValues.dryLevel);
    farReverb.width = farEnd (reverbValues.width);
    reverb.setParameters (farReverb);
    reverb.setParameters (reverbValues);

    compressor.reset();
    chorus.reset();
    // At the rate it was prepared for, the reverb keeps its buffers (nothing is
    // allocated) and only snaps its smoothed settings.
    reverb.setSampleRate (currentSampleRate);
    reverb.reset();

    lowPassLeft.reset();
    lowPassRight.reset();
    highPassLeft.reset();
    highPassRight.reset();

    chorus.setCentreDelay (7.5f);
    chorus.setFeedback (0.06f);
    compressor.setAttack (18.0f);
    compressor.setRelease (130.0f);

    echoBuffer.clear();
    echoWritePos = 0;

    historyBuffer.clear();

    historyWritePos = 0;
    reverseCounter = 0.0f;
    loopPos = 0;
    loopStart = 0;
    prevLoopStart = 0;
    loopPassCount = 0;
    loopLength = 0;
    prevLoopLength = 0;
    loopPasses = 4;
    loopSpeed = 1.0f;
    prevLoopSpeed = 1.0f;
    loopReversed = false;
    prevLoopReversed = false;
    loopXfadePos = 0;
    loopXfadeLength = 0;
    loopSilentFirstPass = false;
    layerHalf = true;
    layerDouble = false;
    layerQuad = false;
    stereoOffset = 0.0f;
    tapOffset.fill (0.0f);
    resonator.fill (0.0f);
    tapSmooth.fill (0.0f);
    glitchCountdown = 0;
    glitchIndex = 0;
    glitchLength = 0;
    glitchStart = 0;
    glitchDirection = 1;
    glitchSpeed = 1.0f;
    displayBlockCounter = 0;

    for (auto& band : spectrumBands)
        band.store (0.0f);

    for (auto& point : scopeLeft)
        point.store (0.0f);

    for (auto& point : scopeRight)
        point.store (0.0f);

    lfoPhase = 0.0;
    tiltLowState.fill (0.0f);
    tiltHighState.fill (0.0f);
    dustyHoldCounter = 0;
    autoGain = 1.0f;

    // Start every smoothed value at its parameter so the first block has no glide.
    smoothedEffort = rawValue (ParamIDs::effort);
    smoothedMotion = rawValue (ParamIDs::motion);
    smoothedSpace = rawValue (ParamIDs::space);
    smoothedGlue = rawValue (ParamIDs::glue);
    smoothedWidth = rawValue (ParamIDs::width);
    smoothedOutputDb = rawValue (ParamIDs::output);
    smoothedMix = rawValue (ParamIDs::mix);
    smoothedReverseAmount = rawValue (ParamIDs::reverseAmount);
    smoothedGlitchAmount = rawValue (ParamIDs::glitchAmount);
    smoothedMicroAmount = rawValue (ParamIDs::microAmount);
    outputGain = juce::Decibels::decibelsToGain (smoothedOutputDb);

    // Taking over the current choices and switches means the first block
    // neither declicks nor fades a texture in that is already on.
    lastCharacter = (int) rawValue (ParamIDs::character);
    lastFocus = (int) rawValue (ParamIDs::focus);
    reverseFade = rawValue (ParamIDs::reverseGrain) > 0.5f ? 1.0f : 0.0f;
    glitchFade = rawValue (ParamIDs::glitch) > 0.5f ? 1.0f : 0.0f;
    microFade = rawValue (ParamIDs::microLoop) > 0.5f ? 1.0f : 0.0f;

    fadeRemaining = 0;
    fadeFrom.fill (0.0f);
    lastOutput.fill (0.0f);
    fadeLength = declickLength (currentSampleRate);
}
