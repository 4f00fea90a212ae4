/*
 * Applies a block-level "character" effect chain in place on an audio buffer. processCharacter
 * derives three ramp values from effort, then runs the per-character shaping (every character
 * ending in a normalised tanh), a high-pass/low-pass band, a chorus, an optional stereo echo and a
 * reverb, in that order. State carried from block to block lives in members: the LFO phase, the
 * dusty hold counter and held values, the echo ring buffer and write position, and the filter
 * coefficient sets. The coefficient sets are rewritten in place each block, so the filters that
 * share them must already point at them, which is the arrangement shareCoefficients makes.
 */
#include "Processor.h"

#include "InlineSine.h"
#include "InlineTanh.h"

#include <cmath>

namespace
{
// normalisedTanh with its divisor, which depends on the drive alone, taken once
// per block instead of once per sample: the same operations on the same values.
struct TanhShaper
{
    // Drive is raised to at least 1 before the divisor is taken, so the divisor is never below
    // tanh(1), about 0.76. A requested drive of 0.5 behaves exactly like 1.
    explicit TanhShaper (float driveToUse) noexcept
        : drive (std::max (driveToUse, 1.0f))
        , divisor (std::tanh (drive))
    {
    }

    // Dividing by tanh(drive) maps x = 1 to exactly 1. With drive 2, x = 0.5 gives tanh(1) /
    // tanh(2), about 0.7616 / 0.9640 = 0.79.
    float operator() (float x) const noexcept { return std::tanh (drive * x) / divisor; }

    // The same on a whole channel in place, in three passes so that the tanh
    // runs on several samples at once (bit for bit the library's tanhf).
    void applyTo (float* samples, int numSamples) const noexcept
    {
        // The scaling is written back into the same array, so the batch tanh can read and write in
        // place, and the division comes last, as it does in operator().
        for (int i = 0; i < numSamples; ++i)
            samples[i] = drive * samples[i];

        inlinetanh::tanh (samples, samples, numSamples);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = samples[i] / divisor;
    }

    // Both are fixed at construction; divisor is always tanh of the clamped drive.
    float drive, divisor;
};
} // namespace

float QuillobrantineAudioProcessor::normalisedTanh (float x, float drive) noexcept
{
    // Each call builds a temporary shaper and so recomputes tanh(drive); the per-block code keeps
    // one shaper for the whole block instead.
    return TanhShaper (drive) (x);
}

QuillobrantineAudioProcessor::CharacterRamps QuillobrantineAudioProcessor::characterRamps (float effort) noexcept
{
    // The first value rises from 0 to 1 as effort goes from 0.25 to 0.67, the second from 0 to 1
    // as effort goes from 0.62 to 1.0, and the third is linear and unclamped. At effort 0.5 this
    // gives about 0.595, 0 and 1.05.
    return { juce::jlimit (0.0f, 1.0f, (effort - 0.25f) / 0.42f),
             juce::jlimit (0.0f, 1.0f, (effort - 0.62f) / 0.38f),
             effort * 0.86f + 0.62f };
}

float QuillobrantineAudioProcessor::shaperDrive (int character, const CharacterRamps& ramps) noexcept
{
    const auto drive = ramps.drive;
    auto f = 1.0f;

    // Each character weights the ramps differently. At effort 1 (drive 1.48, both ramps 1), deep
    // gives 1.48 * 1.42 + 1 + 1.02 = 4.12 and the default gives 1.48 * 2.45 + 1 + 1.55 = 6.18.
    // Strange ignores drive and stays between 1 and 1.22.
    switch (character)
    {
        case CharacterIndex::wide: f = drive * 0.66f + 1.0f; break;
        case CharacterIndex::deep: f = drive * 1.42f + 1.0f + ramps.lowRamp * 1.02f; break;
        case CharacterIndex::alive: f = drive * 0.78f + 1.0f; break;
        case CharacterIndex::dusty: f = drive * 1.42f + 1.0f + ramps.highRamp * 0.25f; break;
        case CharacterIndex::strange: f = 1.0f + ramps.highRamp * 0.22f; break;
        default: f = drive * 2.45f + 1.0f + ramps.highRamp * 1.55f; break;
    }

    return std::max (f, 1.0f);
}

int QuillobrantineAudioProcessor::dustyHoldLength (const CharacterRamps& ramps) noexcept
{
    // The length grows with effort. At effort 0 (drive 0.62, highRamp 0) it is int(2.48) + 2 = 4
    // samples; at effort 1 it is int(10 + 5.92) + 2 = 17. The floor of 1 matters only if drive
    // goes negative.
    return std::max (1, (int) (ramps.highRamp * 10.0f + ramps.drive * 4.0f) + 2);
}

float QuillobrantineAudioProcessor::dustySteps (float effort, const CharacterRamps& ramps) noexcept
{
    // k is clamped to 0..1 and the result is 2^(11.5 - 4.5k) levels per unit: effort 0 gives k =
    // 0.2 and about 1552 levels, while effort 1 gives k = 1 and 128 levels, a much coarser grid.
    const auto k = juce::jlimit (0.0f, 1.0f, effort * 0.44f + 0.2f + ramps.highRamp * 0.36f);
    return std::pow (2.0f, 12.5f - 4.5f * k - 1.0f);
}

QuillobrantineAudioProcessor::CharacterCutoffs QuillobrantineAudioProcessor::characterCutoffs (int character, int focus, float effort, double sampleRate) noexcept
{
    // Every case in the first switch assigns the low-pass base, so the 0 here is never used.
    auto lowPass = 0.0f;

    switch (character)
    {
        case CharacterIndex::wide: lowPass = 17200.0f; break;
        case CharacterIndex::deep: lowPass = 7600.0f + 2100.0f * effort; break;
        case CharacterIndex::alive: lowPass = 15800.0f; break;
        case CharacterIndex::dusty: lowPass = 3000.0f + 1500.0f * effort; break;
        case CharacterIndex::strange: lowPass = 10800.0f + 3700.0f * effort; break;
        default: lowPass = 6200.0f + 3200.0f * effort; break;
    }

    auto highPass = 24.0f;

    // Focus trims or raises the low-pass and picks the high-pass. Dusty at effort 0 with body
    // focus gives 3000 * 0.82 = 2460 Hz, which the clamp below then lifts to 2500 Hz.
    switch (focus)
    {
        case FocusIndex::transient:
            lowPass *= 0.92f;
            highPass = 45.0f;
            break;
        case FocusIndex::body:
            lowPass *= 0.82f;
            highPass = 30.0f;
            break;
        case FocusIndex::air:
            lowPass = std::max (lowPass, 15500.0f);
            highPass = 70.0f;
            break;
        default: break;
    }

    // These bounds apply to every character and focus before the sample-rate cap.
    lowPass = juce::jlimit (2500.0f, 19000.0f, lowPass);
    highPass = juce::jlimit (18.0f, 180.0f, highPass);

    // A bilinear section tuned at or above Nyquist is unstable, and below about
    // 38 kHz the fixed ceiling above would pass it; 0.45 x rate leaves 44.1 kHz
    // and faster rates untouched.
    lowPass = std::min (lowPass, (float) (sampleRate * 0.45));

    return { lowPass, highPass };
}

QuillobrantineAudioProcessor::ChorusSettings QuillobrantineAudioProcessor::chorusSettings (int character, float motion, const CharacterRamps& ramps) noexcept
{
    // Base mix is zero until effort passes 0.25, because lowRamp is zero there, so most characters
    // have no chorus at low effort.
    const auto base = ramps.lowRamp * motion * 0.32f;
    ChorusSettings settings { motion * 0.42f + 0.035f, motion * 0.62f + 0.08f, ramps.lowRamp * 0.05f + 0.05f, base };

    switch (character)
    {
        case CharacterIndex::wide:
            settings.depth = motion * 0.9f + 0.08f;
            // At motion 0.5 and effort 1, base is 0.16 and the mix is 0.16 * 2.15 + 1.48 * 0.22 =
            // 0.67, which the clamp below cuts to 0.6.
            settings.mix = base * 2.15f + ramps.drive * 0.22f;
            break;
        case CharacterIndex::deep:
        case CharacterIndex::dusty:
            settings.mix = base * 0.6f;
            break;
        case CharacterIndex::alive:
            settings.rate = motion * 0.85f + 0.035f;
            settings.mix = base * 2.0f + ramps.drive * 0.18f;
            break;
        case CharacterIndex::strange:
            settings.feedback = ramps.highRamp * 0.18f;
            break;
        default:
            break;
    }

    // Whatever the character, the chorus never gets a mix above 0.6.
    settings.mix = juce::jlimit (0.0f, 0.6f, settings.mix);
    return settings;
}

QuillobrantineAudioProcessor::EchoSettings QuillobrantineAudioProcessor::echoSettings (int character, float motion, float space, const CharacterRamps& ramps) noexcept
{
    const auto low = ramps.lowRamp;
    const auto high = ramps.highRamp;
    const auto drive = ramps.drive;

    // Only deep, alive and strange return an active echo. Every other character gets all zeros
    // with active false, so processCharacter skips processEcho.
    switch (character)
    {
        case CharacterIndex::deep:
            return { true, low * 0.17f + drive * 0.13f + high * 0.18f, high * 0.22f + 0.24f, space * 165.0f + 145.0f, 0.32f };
        case CharacterIndex::alive:
            return { true, low * 0.14f + drive * 0.1f + high * 0.17f, high * 0.18f + 0.18f, motion * 120.0f + 58.0f, 0.62f };
        case CharacterIndex::strange:
            return { true, low * 0.12f + drive * 0.09f + high * 0.2f, high * 0.22f + 0.2f, high * 360.0f + 110.0f, 0.72f };
        default:
            return { false, 0.0f, 0.0f, 0.0f, 0.0f };
    }
}

int QuillobrantineAudioProcessor::echoDelaySamples (float delayMs, double sampleRate, int echoLength) noexcept
{
    // Milliseconds are converted and truncated to samples: 227.5 ms at 48 kHz is 10920 samples.
    // The result is then kept between 1 and echoLength - 1, so the read position never equals the
    // write position.
    const auto delay = (int) ((double) delayMs * sampleRate * 0.001);
    return delay < 1 ? 1 : std::min (delay, echoLength - 1);
}

juce::Reverb::Parameters QuillobrantineAudioProcessor::reverbSettings (int character, float space, const CharacterRamps& ramps) noexcept
{
    juce::Reverb::Parameters parameters;
    // Room size grows with space and high effort: space 1 at effort 1 gives 0.55 + 0.14 + 0.22 =
    // 0.91.
    parameters.roomSize = juce::jlimit (0.05f, 0.96f, space * 0.55f + 0.14f + ramps.highRamp * 0.22f);

    switch (character)
    {
        case CharacterIndex::warm:
        case CharacterIndex::dusty: parameters.damping = 0.72f; break;
        case CharacterIndex::deep: parameters.damping = 0.62f; break;
        default: parameters.damping = 0.5f; break;
    }

    // The wet level scales with space, so space 0 gives a dry reverb. Before the clamp its largest
    // value is 0.43, at space 1 and effort 1.
    parameters.wetLevel = juce::jlimit (0.0f, 0.46f, (ramps.lowRamp * 0.19f + 0.04f + ramps.highRamp * 0.2f) * space);
    parameters.dryLevel = 1.0f;
    // Wide always gets full width; the others range from 0.78 to 0.98 as lowRamp rises.
    parameters.width = character == CharacterIndex::wide ? 1.0f : ramps.lowRamp * 0.2f + 0.78f;
    parameters.freezeMode = 0.0f;
    return parameters;
}

juce::dsp::IIR::Coefficients<float>::Ptr QuillobrantineAudioProcessor::shareCoefficients (juce::dsp::IIR::Filter<float>& left,
                                                                                          juce::dsp::IIR::Filter<float>& right)
{
    // A second-order pass-through: the filters size their state for the
    // sections that later replace it, and the array form reserves the room
    // that rewriting the values in place needs.
    juce::dsp::IIR::Coefficients<float>::Ptr shared (new juce::dsp::IIR::Coefficients<float> (std::array<float, 6> { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f }));

    // Both filters hold the same coefficient object, so a write through the returned pointer
    // retunes left and right together.
    left.coefficients = shared;
    right.coefficients = shared;
    // Reset clears each filter's state after its coefficients change.
    left.reset();
    right.reset();
    return shared;
}

void QuillobrantineAudioProcessor::processCharacter (juce::AudioBuffer<float>& buffer, int character, int focus, float effort, float motion, float space) noexcept
{
    // The ramps are computed once here for the chorus, echo and reverb; shapeCharacter derives its
    // own from the same effort.
    const auto ramps = characterRamps (effort);
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    // Shaping runs first, so the band filters act on its output, including any harmonics the
    // shaper adds.
    shapeCharacter (buffer, character, effort, motion);

    // Coefficients are recomputed every block from the current parameters, before any filtering.
    updateCharacterFilters (character, focus, effort);
    filterCharacterBand (buffer);

    const auto chorusValues = chorusSettings (character, motion, ramps);
    chorus.setRate (chorusValues.rate);
    chorus.setDepth (chorusValues.depth);
    chorus.setFeedback (chorusValues.feedback);
    chorus.setMix (chorusValues.mix);
    processChorus (buffer);

    // The settings are built in the if's initialiser, and processEcho runs only when the character
    // made them active.
    if (const auto echo = echoSettings (character, motion, space, ramps); echo.active)
        processEcho (buffer, echo.amount, echo.feedback, echo.delayMs, echo.crossFeed);

    reverb.setParameters (reverbSettings (character, space, ramps));

    // The reverb sees at most the first two channels, and a buffer with no channels skips it
    // entirely.
    if (numChannels >= 2)
        reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
    else if (numChannels == 1)
        reverb.processMono (buffer.getWritePointer (0), numSamples);
}

void QuillobrantineAudioProcessor::shapeCharacter (juce::AudioBuffer<float>& buffer, int character, float effort, float motion) noexcept
{
    constexpr auto twoPi = juce::MathConstants<double>::twoPi;

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto ramps = characterRamps (effort);
    const auto drive = ramps.drive;
    const auto highRamp = ramps.highRamp;
    const TanhShaper shape (shaperDrive (character, ramps));

    // The modulation phase is a property of the frame, so every channel's pass
    // replays it from the block's first frame.
    const auto phaseStep = ((double) motion * 0.22 + 0.025) * twoPi / currentSampleRate;
    const auto advancePhase = [phaseStep] (double phase)
    {
        phase += phaseStep;
        // A single subtraction is enough because the step is far below 2π.
        return phase > twoPi ? phase - twoPi : phase;
    };

    // Every channel starts from the same stored phase; lfoPhase itself moves only after the loop.
    const auto startPhase = lfoPhase;

    // The hold is per frame too: each channel's pass replays it from the
    // counter and held values of the block's start.
    const auto startCounter = dustyHoldCounter;
    // The end values are kept separately so that no channel's pass disturbs the start state the
    // next channel replays.
    const auto startHeld = dustyHeld;
    auto endCounter = startCounter;
    auto endHeld = startHeld;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        switch (character)
        {
            case CharacterIndex::wide:
                // Wide is the shaper alone.
                break;

            case CharacterIndex::deep:
            {
                // At effort 1 the gain is 1.48 * 0.38 + 1 = 1.5624.
                const auto gain = drive * 0.38f + 1.0f;

                for (int i = 0; i < numSamples; ++i)
                    samples[i] = gain * samples[i];

                break;
            }

            case CharacterIndex::alive:
            {
                // With motion 0.5 at effort 1 the depth is (0.15 + 0.085) * 1.48 = 0.348, so the
                // gain swings between about 0.83 and 1.17.
                const auto depth = (motion * 0.3f + 0.085f) * drive;
                // Each further channel shifts its modulation by another 1.57 radians.
                const auto offset = 1.57 * channel; // deliberately not pi / 2
                auto phase = startPhase;

                for (int i = 0; i < numSamples; ++i)
                {
                    const auto l = 0.5f + 0.5f * std::sin ((float) (phase + offset));
                    samples[i] = samples[i] * (1.0f + (l - 0.5f) * depth);
                    phase = advancePhase (phase);
                }

                break;
            }

            case CharacterIndex::dusty:
            {
                const auto holdLength = dustyHoldLength (ramps);
                const auto pull = juce::jlimit (0.0f, 0.86f, highRamp * 0.5f + drive * 0.28f);
                const auto steps = dustySteps (effort, ramps);
                const auto noise = drive * 0.00125f + 0.00045f + highRamp * 0.0014f;
                // Channel 0 uses element 0 and every later channel shares element 1.
                const auto element = (size_t) std::min (channel, 1);
                auto counter = startCounter;
                auto held = startHeld;

                for (int i = 0; i < numSamples; ++i)
                {
                    const auto x = samples[i];

                    // The held value is refreshed when the counter runs out and then kept for
                    // holdLength samples. The counter's path depends only on holdLength, so every
                    // channel ends the block on the same count.
                    if (counter <= 0)
                    {
                        held[element] = x;

                        // A mono frame holds its one sample in both elements.
                        if (numChannels == 1)
                            held[1] = x;

                        counter = holdLength;
                    }

                    // pull sets how far each sample is dragged towards the held value; 0 leaves it
                    // unchanged.
                    const auto pulled = x + (held[element] - x) * pull;
                    // Two draws per sample per channel are made, so the random sequence each
                    // channel sees depends on how many channels ran before it.
                    const auto r1 = random.nextFloat();
                    const auto r2 = random.nextFloat();
                    // Dither of up to 0.2 of a step is added before rounding to the grid. With 128
                    // steps the grid spacing is about 0.0078 and the dither at most about 0.0016.
                    const auto quantised = std::round ((pulled + (2.0f * r1 - 1.0f) * 0.2f / steps) * steps) / steps;
                    samples[i] = quantised + noise * (2.0f * r2 - 1.0f);

                    if (counter > 0)
                        --counter;
                }

                // Since every channel reaches the same count, taking it from the last channel
                // loses nothing.
                endCounter = counter;
                // Only the element this channel used is saved, so a second channel does not
                // overwrite channel 0's held value.
                endHeld[element] = held[element];

                if (numChannels == 1)
                    endHeld[1] = held[1];

                break;
            }

            case CharacterIndex::strange:
            {
                // A gentler tanh fold is applied before the sine, with a drive between 1.3 and
                // 1.71.
                const TanhShaper fold (drive * 0.48f + 1.0f);
                const auto k = drive * 2.6f + 1.15f + highRamp * 1.6f;
                // b is the sine's share in the blend, kept to at most 0.3.
                const auto b = juce::jlimit (0.0f, 0.3f, highRamp * 0.28f + drive * 0.1f);

                fold.applyTo (samples, numSamples);

                // The sines go a stretch at a time through a buffer on the
                // stack, several lanes at once.
                constexpr int stretch = 128;
                float sines[stretch];

                // The final stretch may be shorter than 128; count limits every inner loop to it.
                for (int start = 0; start < numSamples; start += stretch)
                {
                    auto* const block = samples + start;
                    const auto count = std::min (stretch, numSamples - start);

                    for (int i = 0; i < count; ++i)
                        sines[i] = k * block[i];

                    inlinesine::sin (sines, sines, count);

                    for (int i = 0; i < count; ++i)
                    {
                        const auto w = block[i];
                        // The output moves a fraction b of the way from the folded sample towards
                        // sin(k * sample).
                        block[i] = w + (sines[i] - w) * b;
                    }
                }

                break;
            }

            default:
            {
                // Adding bias * x² lifts positive and negative halves alike, which makes the
                // waveform asymmetric.
                const auto bias = drive * 0.105f;

                for (int i = 0; i < numSamples; ++i)
                {
                    const auto x = samples[i];
                    samples[i] = x + bias * x * x;
                }

                break;
            }
        }

        // Every character ends in the shaper.
        shape.applyTo (samples, numSamples);
    }

    // The phase is advanced once per frame after all channels have run, so it moves numSamples
    // steps per block for every character, even those that do not read it.
    auto phase = startPhase;

    for (int i = 0; i < numSamples; ++i)
        phase = advancePhase (phase);

    lfoPhase = phase;

    // Hold state is stored only for dusty when at least one channel ran; other characters leave it
    // as it was.
    if (character == CharacterIndex::dusty && numChannels > 0)
    {
        dustyHoldCounter = endCounter;
        dustyHeld = endHeld;
    }
}

void QuillobrantineAudioProcessor::updateCharacterFilters (int character, int focus, float effort) noexcept
{
    // Cutoffs are capped to the current sample rate before the sections are designed.
    const auto cutoffs = characterCutoffs (character, focus, effort, currentSampleRate);

    // Same Butterworth sections as Coefficients::makeLowPass / makeHighPass,
    // written into the shared sets instead of allocating new ones.
    *lowPassCoefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (currentSampleRate, cutoffs.lowPassHz);
    *highPassCoefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (currentSampleRate, cutoffs.highPassHz);
}

void QuillobrantineAudioProcessor::filterCharacterBand (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    // Each sample goes through the high-pass and then the low-pass, and each filter's state is
    // snapped to zero once at the end of the block.
    const auto filterChannel = [numSamples] (float* samples, juce::dsp::IIR::Filter<float>& highPass, juce::dsp::IIR::Filter<float>& lowPass)
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = lowPass.processSample (highPass.processSample (samples[i]));

        highPass.snapToZero();
        lowPass.snapToZero();
    };

    // Only the first two channels are filtered; any further channels pass through unchanged.
    if (buffer.getNumChannels() > 0)
        filterChannel (buffer.getWritePointer (0), highPassLeft, lowPassLeft);

    if (buffer.getNumChannels() > 1)
        filterChannel (buffer.getWritePointer (1), highPassRight, lowPassRight);
}

void QuillobrantineAudioProcessor::processChorus (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    // With nothing to process the chorus would change nothing, but it asserts
    // on an empty block; and it insists on the two channels it was prepared for.
    if (numChannels == 0 || numSamples == 0)
        return;

    // Stereo and wider buffers go to the chorus in one block.
    if (numChannels > 1)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        chorus.process (juce::dsp::ProcessContextReplacing<float> (block));
        return;
    }

    // Mono: the chorus's channels are independent of each other, so a silent
    // second channel beside the real one leaves the real one's result exactly
    // what a one-channel block would give.
    constexpr int chunkLength = 256;
    // Filled only where each chunk needs it: the chorus replaces the block's contents, so the
    // silence is rewritten before every chunk.
    std::array<float, chunkLength> silence;
    float* channels[] = { nullptr, silence.data() };

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto length = std::min (chunkLength, numSamples - start);
        std::fill (silence.begin(), silence.begin() + length, 0.0f);
        // The real channel's pointer is moved to the chunk's start within the buffer.
        channels[0] = buffer.getWritePointer (0, start);

        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) length);
        chorus.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

void QuillobrantineAudioProcessor::processEcho (juce::AudioBuffer<float>& buffer, float amount, float feedback, float delayMs, float crossFeed) noexcept
{
    const auto length = echoBuffer.getNumSamples();

    // A negligible amount or an empty ring buffer leaves the buffer untouched and the write
    // position unmoved.
    if (amount <= 0.0001f || length == 0)
        return;

    const auto delay = echoDelaySamples (delayMs, currentSampleRate, length);
    // The echo works on at most two channels.
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        // The read position trails the write position by delay samples and wraps around the ring.
        auto readPos = echoWritePos - delay;

        if (readPos < 0)
            readPos += length;

        // Both taps first: each channel's echo carries part of the other's.
        std::array<float, 2> tap {};

        for (int channel = 0; channel < numChannels; ++channel)
            tap[(size_t) channel] = echoBuffer.getSample (channel, readPos);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            // In mono the other tap is the channel's own, so cross-feed has no effect there.
            const auto other = numChannels == 2 ? 1 - channel : channel;
            const auto echo = (1.0f - crossFeed) * tap[(size_t) channel] + crossFeed * tap[(size_t) other];
            const auto x = buffer.getSample (channel, i);

            // The output is the dry sample plus the mixed echo scaled by amount.
            buffer.setSample (channel, i, x + echo * amount);
            // The ring stores the dry sample plus feedback times the echo, and that is what
            // repeats delay samples later.
            echoBuffer.setSample (channel, echoWritePos, x + echo * feedback);
        }

        // The write position advances once per frame, shared by both channels.
        if (++echoWritePos >= length)
            echoWritePos = 0;
    }
}
