#include "Processor.h"

#include <cmath>
#include <limits>

namespace
{
// AudioBuffer::getRMSLevel of several channels in one pass, summed exactly as
// it sums (each float square added to a double, sample after sample). Each sum
// is a chain of dependent additions; side by side they overlap, where separate
// passes wait out every addition. A cleared buffer's samples are zeros, so it
// comes out at 0 as getRMSLevel says.
template <size_t N>
std::array<float, N> rmsLevels (const std::array<const float*, N>& channels, int numSamples) noexcept
{
    std::array<double, N> sums {};

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t c = 0; c < N; ++c)
        {
            const auto sample = channels[c][i];
            sums[c] += sample * sample;
        }
    }

    std::array<float, N> levels {};

    if (numSamples > 0)
        for (size_t c = 0; c < N; ++c)
            levels[c] = (float) std::sqrt (sums[c] / numSamples);

    return levels;
}

// A NaN or an infinity from upstream would reach every feedback path and stay
// there; it becomes silence. Finite samples keep their bits.
void silenceNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = std::abs (samples[i]) <= std::numeric_limits<float>::max() ? samples[i] : 0.0f;
}

bool allFinite (const juce::AudioBuffer<float>& buffer) noexcept
{
    auto nonFinite = 0;

    // No early exit: as a plain count over the block the loop runs in lanes.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            nonFinite += std::abs (samples[i]) <= std::numeric_limits<float>::max() ? 0 : 1;
    }

    return nonFinite == 0;
}

// measureRms's mean over the channels, from their levels.
float meanLevel (float left, float right) noexcept
{
    auto sumOfSquares = 0.0f;
    sumOfSquares += left * left;
    sumOfSquares += right * right;
    return std::sqrt (sumOfSquares / 2.0f);
}
} // namespace

float QuillobrantineAudioProcessor::onePoleStep (float k, float& state, float target) noexcept
{
    state = state + (target - state) * k;
    return state;
}

float QuillobrantineAudioProcessor::smoothStep (float t) noexcept
{
    t = juce::jlimit (0.0f, 1.0f, t);
    return t * t * (3.0f - 2.0f * t);
}

int QuillobrantineAudioProcessor::declickLength (double sampleRate) noexcept
{
    return std::max (1, (int) std::lround (sampleRate * 0.008));
}

float QuillobrantineAudioProcessor::measureRms (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    auto sumOfSquares = 0.0f;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto rms = buffer.getRMSLevel (channel, 0, numSamples);
        sumOfSquares += rms * rms;
    }

    return std::sqrt (sumOfSquares / (float) std::max (numChannels, 1));
}

void QuillobrantineAudioProcessor::midSideWidth (juce::AudioBuffer<float>& buffer, float width) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto mid = (left[i] + right[i]) * 0.5f;
        const auto side = (left[i] - right[i]) * 0.5f * width;
        left[i] = mid + side;
        right[i] = mid - side;
    }
}

void QuillobrantineAudioProcessor::focusTilt (juce::AudioBuffer<float>& buffer, int focus, float effort) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    if (focus == FocusIndex::full || numSamples == 0)
        return;

    const auto g = effort * 0.36f + 0.46f;
    const auto sampleRate = (float) currentSampleRate;
    const auto a1 = std::exp (-5654.8667f / sampleRate); // 2 pi x 900 Hz
    const auto a2 = std::exp (-26389.379f / sampleRate); // 2 pi x 4200 Hz

    for (int channel = 0; channel < std::min (buffer.getNumChannels(), 2); ++channel)
    {
        auto low = tiltLowState[(size_t) channel];
        auto high = tiltHighState[(size_t) channel];
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            low = (1.0f - a1) * x + a1 * low;
            high = (1.0f - a2) * x + a2 * high;

            if (focus == FocusIndex::transient)
                samples[i] = x + g * 0.68f * (x - low);
            else if (focus == FocusIndex::body)
                samples[i] = x + g * 0.56f * low;
            else
                samples[i] = x + g * 0.86f * (x - high) - g * 0.12f * low;
        }

        tiltLowState[(size_t) channel] = low;
        tiltHighState[(size_t) channel] = high;
    }
}

float QuillobrantineAudioProcessor::characterWidthFactor (int character, float effort) noexcept
{
    switch (character)
    {
        case CharacterIndex::wide: return effort * 0.52f + 1.42f;
        case CharacterIndex::deep: return 0.72f;
        case CharacterIndex::alive: return effort * 0.24f + 1.18f;
        case CharacterIndex::dusty: return 0.8f;
        case CharacterIndex::strange: return effort * 0.34f + 1.22f;
        default: return 1.0f;
    }
}

void QuillobrantineAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Before its first preparation the chain has neither memory nor a rate to
    // run at: the audio passes as it does with the effect bypassed.
    if (preparedBlockSize <= 0)
    {
        processBlockBypassed (buffer, midiMessages);
        return;
    }

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= preparedBlockSize)
    {
        processChain (buffer);
        return;
    }

    // A block longer than announced would run past the DSP objects' work
    // memory: it runs as consecutive blocks of the announced size, each one
    // referring to the caller's channels from its start (for the few channels
    // there are, the piece's channel table lives inside it: nothing is allocated).
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> piece (channels, buffer.getNumChannels(), start, std::min (preparedBlockSize, numSamples - start));
        processChain (piece);
    }
}

void QuillobrantineAudioProcessor::processChain (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // A tempo that is no number keeps the last one: a NaN would pass the limit
    // and reach the beat's conversion to whole samples.
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto bpm = position->getBpm(); bpm && std::isfinite (*bpm))
                hostBpm = juce::jlimit (30.0, 300.0, *bpm);

    for (int channel = 0; channel < numChannels; ++channel)
        silenceNonFinite (buffer.getWritePointer (channel), numSamples);

    dryBuffer.makeCopyOf (buffer, true);

    const auto character = (int) rawValue (ParamIDs::character);
    const auto focus = (int) rawValue (ParamIDs::focus);
    const auto reverseOn = rawValue (ParamIDs::reverseGrain) > 0.5f;
    const auto glitchOn = rawValue (ParamIDs::glitch) > 0.5f;
    const auto microOn = rawValue (ParamIDs::microLoop) > 0.5f;

    // One step per block with a 35 ms time constant, whatever the block length.
    const auto k = 1.0f - std::exp ((float) (-((double) numSamples / std::max (currentSampleRate, 1.0)) / 0.035));

    onePoleStep (k, smoothedEffort, rawValue (ParamIDs::effort));
    onePoleStep (k, smoothedMotion, rawValue (ParamIDs::motion));
    onePoleStep (k, smoothedSpace, rawValue (ParamIDs::space));
    onePoleStep (k, smoothedGlue, rawValue (ParamIDs::glue));
    onePoleStep (k, smoothedWidth, rawValue (ParamIDs::width));
    onePoleStep (k, smoothedOutputDb, rawValue (ParamIDs::output));
    onePoleStep (k, smoothedMix, rawValue (ParamIDs::mix));
    onePoleStep (k, smoothedReverseAmount, rawValue (ParamIDs::reverseAmount));
    onePoleStep (k, smoothedGlitchAmount, rawValue (ParamIDs::glitchAmount));
    onePoleStep (k, smoothedMicroAmount, rawValue (ParamIDs::microAmount));

    if (character != lastCharacter || focus != lastFocus)
    {
        fadeLength = declickLength (currentSampleRate);
        fadeRemaining = fadeLength;
        fadeFrom = lastOutput;
        lastCharacter = character;
        lastFocus = focus;
    }

    processCharacter (buffer, character, focus, smoothedEffort, smoothedMotion, smoothedSpace);

    focusTilt (buffer, focus, smoothedEffort);

    processGrainEffects (buffer,
                         reverseOn,
                         glitchOn,
                         microOn,
                         smoothedReverseAmount,
                         smoothedGlitchAmount,
                         smoothedMicroAmount,
                         smoothedEffort,
                         smoothedMotion);

    const auto effort = smoothedEffort;
    const auto glue = smoothedGlue;
    const auto c = (effort * 0.7f + 0.3f) * glue;

    compressor.setThreshold (-5.0f - 17.0f * c);
    compressor.setRatio (1.05f + 3.8f * c);
    compressor.setAttack (focus == FocusIndex::transient ? 38.0f : focus == FocusIndex::body ? 10.0f
                                                                                             : 18.0f);
    compressor.setRelease (90.0f + 100.0f * (1.0f - glue));

    // An empty block has nothing to compress, and JUCE's block asserts on it.
    if (numSamples > 0)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    midSideWidth (buffer, juce::jlimit (0.0f, 2.0f, smoothedWidth * characterWidthFactor (character, effort)));

    // Gain matching: the processed block is pulled toward the loudness of the
    // dry block, slowly, and never for signals too quiet to judge.
    {
        auto dryLevel = 0.0f, wetLevel = 0.0f;

        if (numChannels == 2)
        {
            const auto levels = rmsLevels<4> ({ dryBuffer.getReadPointer (0), dryBuffer.getReadPointer (1),
                                                buffer.getReadPointer (0), buffer.getReadPointer (1) },
                                              numSamples);
            dryLevel = meanLevel (levels[0], levels[1]);
            wetLevel = meanLevel (levels[2], levels[3]);
        }
        else
        {
            dryLevel = measureRms (dryBuffer);
            wetLevel = measureRms (buffer);
        }

        auto ratio = 1.0f;

        if (dryLevel > 0.0015f && wetLevel > 0.00005f)
            ratio = juce::jlimit (0.56f, 1.72f, dryLevel / wetLevel);

        const auto newGain = autoGain * 0.72f + ratio * 0.28f;
        buffer.applyGainRamp (0, numSamples, autoGain, newGain);
        autoGain = newGain;
    }

    if (const auto peak = buffer.getMagnitude (0, numSamples); peak > 1.1f)
        buffer.applyGain (1.1f / peak);

    {
        const auto targetGain = juce::Decibels::decibelsToGain (smoothedOutputDb);
        buffer.applyGainRamp (0, numSamples, outputGain, targetGain);
        outputGain = targetGain;
    }

    {
        const auto mix = smoothedMix;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* wet = buffer.getWritePointer (channel);
            const auto* dry = dryBuffer.getReadPointer (channel);

            for (int i = 0; i < numSamples; ++i)
                wet[i] = (1.0f - mix) * dry[i] + mix * wet[i];
        }
    }

    if (fadeRemaining > 0)
    {
        const auto count = std::min (fadeRemaining, numSamples);
        const auto start = fadeLength - fadeRemaining;

        for (int channel = 0; channel < std::min (numChannels, 2); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            const auto from = fadeFrom[(size_t) channel];

            for (int i = 0; i < count; ++i)
            {
                const auto s = smoothStep ((float) (start + i + 1) / (float) fadeLength);
                samples[i] = from + s * (samples[i] - from);
            }
        }

        fadeRemaining -= count;
    }

    // A stage's feedback gone bad would never recover by itself: the chain
    // starts afresh, as after a new preparation, and this block is silent.
    if (! allFinite (buffer))
    {
        resetDspState();
        buffer.clear();
    }

    if (numSamples > 0)
        for (int channel = 0; channel < std::min (numChannels, 2); ++channel)
            lastOutput[(size_t) channel] = buffer.getSample (channel, numSamples - 1);

    if (numChannels == 2)
    {
        // channelLevelDb of both channels, measured in one pass.
        const auto levels = rmsLevels<2> ({ buffer.getReadPointer (0), buffer.getReadPointer (1) }, numSamples);
        outputLevelLeftDb.store (meterLevelDb (levels[0]));
        outputLevelRightDb.store (meterLevelDb (levels[1]));
    }
    else
    {
        outputLevelLeftDb.store (channelLevelDb (buffer, 0));
        outputLevelRightDb.store (channelLevelDb (buffer, 1));
    }

    updateDisplayFeed (buffer);
}
