#include "Processor.h"

#include "InlineTanh.h"

#include <cmath>
#include <cstdint>
#include <emmintrin.h>

namespace
{
// Below these a texture is treated as silent: its machinery stops, or is not heard.
constexpr float activeFadeThreshold = 0.0005f;
constexpr float audibleGainThreshold = 0.0001f;

constexpr float halfPi = juce::MathConstants<float>::halfPi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

constexpr int shortestLoop = 192;

// The equal-power curve of a fade, so a texture fading in or out keeps its
// presence. A fade rests at 0 or 1 nearly all the time, where the sine is
// exactly 0 and 1 (sin (pi / 2) rounds to 1 in float), so the call is skipped
// there for speed.
float fadeCurve (float fade) noexcept
{
    if (fade <= 0.0f)
        return 0.0f;

    if (fade >= 1.0f)
        return 1.0f;

    return std::sin (fade * halfPi);
}

// Four floats in one register, for the resonator's taps; each operation rounds
// every lane as the same operation on one float would.
using Lanes = __m128;

Lanes select (Lanes mask, Lanes ifSet, Lanes otherwise) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, otherwise));
}

// while (x < 0) x += size; while (x >= size) x -= size; in every lane.
Lanes wrapLanes (Lanes x, Lanes size) noexcept
{
    const auto zero = _mm_setzero_ps();

    for (auto below = _mm_cmplt_ps (x, zero); _mm_movemask_ps (below) != 0; below = _mm_cmplt_ps (x, zero))
        x = select (below, _mm_add_ps (x, size), x);

    for (auto above = _mm_cmpge_ps (x, size); _mm_movemask_ps (above) != 0; above = _mm_cmpge_ps (x, size))
        x = select (above, _mm_sub_ps (x, size), x);

    return x;
}

// readHistory in every lane.
Lanes readHistoryLanes (const float* history, int length, Lanes position) noexcept
{
    const auto where = wrapLanes (position, _mm_set1_ps ((float) length));
    const auto whole = _mm_cvttps_epi32 (where);

    alignas (16) std::int32_t index[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (index), whole);

    const auto next = [length] (std::int32_t i)
    { return i + 1 < length ? i + 1 : 0; };
    const auto here = _mm_setr_ps (history[index[0]], history[index[1]], history[index[2]], history[index[3]]);
    const auto after = _mm_setr_ps (history[next (index[0])], history[next (index[1])],
                                    history[next (index[2])], history[next (index[3])]);

    return _mm_add_ps (here, _mm_mul_ps (_mm_sub_ps (after, here), _mm_sub_ps (where, _mm_cvtepi32_ps (whole))));
}
} // namespace

//==============================================================================
float QuillobrantineAudioProcessor::amountCurve (float x) noexcept
{
    x = juce::jlimit (0.0f, 1.0f, x);

    if (x <= 0.6f)
        return 0.48f * std::pow (x / 0.6f, 1.12f);

    if (x <= 0.85f)
        return 0.48f + 0.26f * smoothStep (4.0f * (x - 0.6f));

    const auto t = (x - 0.85f) / 0.15f;
    return 0.74f + 0.26f * t * t;
}

float QuillobrantineAudioProcessor::slewFade (float fade, bool on, float step) noexcept
{
    return on ? std::min (1.0f, fade + step) : std::max (0.0f, fade - step);
}

float QuillobrantineAudioProcessor::textureFadeStep (double sampleRate) noexcept
{
    // 35 ms from silence to full level, whatever the rate.
    return 1.0f / std::max ((float) sampleRate * 0.035f, 1.0f);
}

int QuillobrantineAudioProcessor::reverseGrainLength (float reverseCurved, float motion, double sampleRate, int historyLength) noexcept
{
    const auto seconds = 0.145 - (double) reverseCurved * 0.052 + (1.0 - (double) motion) * 0.028;
    const auto length = (int) (seconds * sampleRate);

    if (length < 256)
        return 256;

    return std::min (historyLength / 3, length);
}

int QuillobrantineAudioProcessor::beatLengthFor (float microAmount, double bpm, double sampleRate, int historyLength) noexcept
{
    // Higher amounts loop ever shorter fractions of the beat.
    const auto amount = juce::jlimit (0.0f, 1.0f, microAmount);
    const auto division = amount >= 0.96f ? 0.125 : amount >= 0.82f ? 0.25
                                                : amount >= 0.5f    ? 0.5
                                                                    : 1.0;
    const auto beats = juce::jlimit (30.0, 300.0, bpm);
    const auto length = (int) std::round (division * sampleRate * 60.0 / beats);

    if (length < shortestLoop)
        return shortestLoop;

    return std::min (historyLength / 4, length);
}

int QuillobrantineAudioProcessor::glitchGrainLength (float r1, float glitchCurved, double sampleRate, int historyLength) noexcept
{
    const auto shortestMs = (1.0f - glitchCurved) * 44.0f + 22.0f;
    const auto lengthMs = r1 * ((1.0f - glitchCurved) * 150.0f + 72.0f - shortestMs) + shortestMs;
    const auto length = (int) ((double) lengthMs * (sampleRate * 0.001));

    if (length < 96)
        return 96;

    return std::min (historyLength / 8, length);
}

int QuillobrantineAudioProcessor::glitchStartSpan (float glitchCurved, double sampleRate, int historyLength, int grainLength) noexcept
{
    auto span = (int) (((double) glitchCurved * 0.42 + 0.14) * sampleRate);

    if (span < grainLength + 32)
        span = grainLength + 32;
    else
        span = std::min (historyLength - 2, span);

    return span - grainLength;
}

int QuillobrantineAudioProcessor::glitchPause (float r, float glitchCurved, double sampleRate) noexcept
{
    const auto pauseMs = 760.0 - 645.0 * (double) glitchCurved;
    return (int) (((double) r * 0.72 + 0.82) * (pauseMs * sampleRate * (double) 0.001f));
}

int QuillobrantineAudioProcessor::microLoopLength (int beatLength, float factor, int historyLength) noexcept
{
    const auto length = juce::roundToInt ((float) beatLength * factor);

    if (length < shortestLoop)
        return shortestLoop;

    return std::min (historyLength / 3, length);
}

int QuillobrantineAudioProcessor::microLoopCrossfadeLength (float microCurved, double sampleRate) noexcept
{
    const auto length = (int) (((double) (1.0f - microCurved) * 0.095 + 0.085) * sampleRate);

    if (length < 1)
        return 1;

    return std::min ((int) (sampleRate * 0.2), length);
}

int QuillobrantineAudioProcessor::microLoopFewestPasses (float microCurved) noexcept
{
    return microCurved < 0.55f ? 4 : 3;
}

int QuillobrantineAudioProcessor::microLoopPassChoices (float microCurved) noexcept
{
    return juce::roundToInt (microCurved + microCurved) - microLoopFewestPasses (microCurved) + 7;
}

//==============================================================================
float QuillobrantineAudioProcessor::loopRemainder (float x, float y) noexcept
{
    // Outside what the steps below are exact for, the library decides.
    if (! (x >= 0.0f) || ! (y > 0.0f) || x >= y * 16777216.0f)
        return std::fmod (x, y);

    if (x < y)
        return x;

    // The quotient of two floats in double is at most one away from its
    // truncation, and the product and difference below are exact in double.
    const auto dx = (double) x, dy = (double) y;
    auto r = dx - std::trunc (dx / dy) * dy;

    if (r < 0.0)
        r += dy;
    else if (r >= dy)
        r -= dy;

    return (float) r;
}

// The resonators' tanh. Each frame runs two of them in a row, the second fed
// by the first and both by the previous frame, so no frame can finish before
// both have; the library's tanhf is a long chain of dependent steps, and its
// latency set the pace of the whole texture engine. tanhf is
// -expm1 (-2|x|) / (expm1 (-2|x|) + 2), or 1 - 2 / (expm1 (2|x|) + 2) from
// |x| = 1 on, with its expm1 rounded to float. Here that expm1 comes from a
// continued fraction of tanh (Lambert's, nine terms, within 2e-12 of tanh up
// to |x| = 2) in double, with one division, and the last steps are tanhf's
// own. That gives tanhf's result 98 times in 100 and otherwise one to three
// float steps from it, and took the heaviest setting from 3.1 to 2.9 times
// the cost of the JUCE blocks alone. Outside that range tanhf's own steps run.
float QuillobrantineAudioProcessor::resonatorTanh (float x) noexcept
{
    const auto magnitude = std::abs (x);

    if (! (magnitude <= 2.0f && magnitude >= 0x1p-25f))
        return inlinetanh::tanh (x);

    const auto v = (double) magnitude;
    const auto s = v * v;
    const auto s2 = s * s;
    const auto numerator = v * ((34459425.0 + 4729725.0 * s) + (135135.0 + 990.0 * s) * s2 + s2 * s2);
    const auto denominator = (34459425.0 + 16216200.0 * s) + (945945.0 + 13860.0 * s) * s2 + 45.0 * (s2 * s2);

    // With tanh |x| = n / d: expm1 (-2|x|) = -2n / (d + n), expm1 (2|x|) = 2n / (d - n).
    const auto large = magnitude >= 1.0f;
    const auto sign = large ? -1.0 : 1.0;
    const auto t = (float) (-2.0 * sign * numerator / (denominator + sign * numerator));

    // Selects rather than branches: with branches it measured slower.
    const auto q = (large ? 2.0f : -t) / (t + 2.0f);
    const auto z = large ? 1.0f - q : q;
    return x >= 0.0f ? z : -z;
}

// The four taps in the four lanes of one register: each lane takes exactly the
// steps of t = position * speed + offset (+ the second channel's shift of the
// span), wrapped into [0, span), then a read of the history at start + t as
// readHistory does; the lanes are added in the taps' order, so the sum is the
// one taken tap by tap. It measured 2 % off the heaviest setting's time.
float QuillobrantineAudioProcessor::resonatorTapSum (const float* history, int length, float position, float span, float start,
                                                     const std::array<float, 4>& speeds, const std::array<float, 4>& offsets,
                                                     bool shifted) noexcept
{
    const auto spanLanes = _mm_set1_ps (span);
    auto t = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (position), _mm_loadu_ps (speeds.data())), _mm_loadu_ps (offsets.data()));

    if (shifted)
    {
        // k * 0.012 + 0.016 for tap k, rounded as the float expression rounds.
        const auto shifts = _mm_setr_ps (0.0f * 0.012f + 0.016f, 1.0f * 0.012f + 0.016f,
                                         2.0f * 0.012f + 0.016f, 3.0f * 0.012f + 0.016f);
        t = _mm_add_ps (t, _mm_mul_ps (shifts, spanLanes));
    }

    t = wrapLanes (t, spanLanes);

    alignas (16) float value[4];
    _mm_store_ps (value, readHistoryLanes (history, length, _mm_add_ps (_mm_set1_ps (start), t)));
    return (((0.0f + value[0]) + value[1]) + value[2]) + value[3];
}

float QuillobrantineAudioProcessor::chooseGrainSpeed (float amount, bool allowOctave) noexcept
{
    amount = juce::jlimit (0.0f, 1.0f, amount);
    const auto r = random.nextFloat();

    if (r < 0.58f - 0.18f * amount)
        return 1.0f;

    if (r < 0.72f)
        return random.nextBool() ? 1.5f : 0.6666667f;

    if (r < 0.84f)
        return random.nextBool() ? 1.3333334f : 0.75f;

    if (allowOctave && amount > 0.45f && r < 0.96f)
        return random.nextBool() ? 2.0f : 0.5f;

    return 1.0f;
}

float QuillobrantineAudioProcessor::readHistory (int channel, float position) const noexcept
{
    const auto length = historyBuffer.getNumSamples();
    const auto size = (float) length;

    while (position < 0.0f)
        position += size;

    while (position >= size)
        position -= size;

    const auto* history = historyBuffer.getReadPointer (channel);
    const auto index = (int) position;
    const auto next = index + 1 < length ? index + 1 : 0;
    jassert (index >= 0 && index < length);

    return history[index] + (history[next] - history[index]) * (position - (float) index);
}

//==============================================================================
QuillobrantineAudioProcessor::TextureBlockValues
    QuillobrantineAudioProcessor::textureBlockValues (int numChannels, bool reverseOn, bool glitchOn, bool microOn,
                                                      float reverseAmount, float glitchAmount, float microAmount,
                                                      float effort, float motion) const noexcept
{
    const auto historyLength = historyBuffer.getNumSamples();

    TextureBlockValues block;
    block.reverseOn = reverseOn;
    block.glitchOn = glitchOn;
    block.microOn = microOn;
    block.numChannels = std::min (numChannels, 2);

    block.reverseCurved = amountCurve (juce::jlimit (0.0f, 1.0f, reverseAmount));
    block.glitchCurved = amountCurve (juce::jlimit (0.0f, 1.0f, glitchAmount));
    block.microCurved = amountCurve (juce::jlimit (0.0f, 1.0f, microAmount));

    block.fadeStep = textureFadeStep (currentSampleRate);
    block.reverseLength = reverseGrainLength (block.reverseCurved, motion, currentSampleRate, historyLength);
    block.beatLength = beatLengthFor (microAmount, hostBpm, currentSampleRate, historyLength);

    block.reverseBase = (effort * 0.56f + 0.18f) * block.reverseCurved;
    block.glitchBase = std::min ((effort * 0.68f + 0.2f) * block.glitchCurved, 0.78f);
    block.microBase = std::min ((effort * 0.72f + 0.24f) * block.microCurved, 0.82f);

    // The resonator only joins in above the lowest fifth of the curved amount.
    const auto resonance = juce::jlimit (0.0f, 1.0f, (block.microCurved - 0.18f) / 0.82f);
    block.resonatorBase = std::pow (resonance, 0.86f) * (effort * 0.66f + 0.28f);
    block.edgeWidth = std::max ((1.0f - block.microCurved) * 0.08f + 0.06f, 0.001f);

    const auto m = block.microCurved;
    block.halfLayerGain = 0.68f * smoothStep ((m - 0.24f) / 0.46f);
    block.doubleLayerGain = 0.62f * smoothStep ((m - 0.42f) / 0.4f);
    block.quadLayerGain = 0.42f * smoothStep ((m - 0.78f) / 0.22f);
    block.tapSmoothing = (1.0f - m) * 0.075f + 0.095f;
    block.resonatorCrossFeed = m * 0.11f + 0.08f;
    block.resonatorTapBlend = m * 0.18f + 0.42f;
    block.resonatorFeedback = m * 0.1f + 0.72f;

    return block;
}

void QuillobrantineAudioProcessor::processGrainEffects (juce::AudioBuffer<float>& buffer, bool reverseOn, bool glitchOn, bool microOn,
                                                        float reverseAmount, float glitchAmount, float microAmount,
                                                        float effort, float motion) noexcept
{
    if (historyBuffer.getNumSamples() <= 0 || buffer.getNumChannels() <= 0)
        return;

    const auto block = textureBlockValues (buffer.getNumChannels(), reverseOn, glitchOn, microOn,
                                           reverseAmount, glitchAmount, microAmount, effort, motion);

    // With every texture off and faded out, which is the usual case, a frame only
    // records its input; doing just that is much cheaper than the frame steps and
    // leaves the same output and, after finishTextureBlock, the same state.
    const auto idle = ! reverseOn && ! glitchOn && ! microOn
                      && reverseFade <= 0.0f && glitchFade <= 0.0f && microFade <= 0.0f;

    if (idle)
        recordIdleBlock (buffer, block);
    else
        for (int frame = 0; frame < buffer.getNumSamples(); ++frame)
            processTextureFrame (buffer, frame, block);

    finishTextureBlock (block);
}

void QuillobrantineAudioProcessor::recordIdleBlock (const juce::AudioBuffer<float>& buffer, const TextureBlockValues& block) noexcept
{
    const auto historyLength = historyBuffer.getNumSamples();
    const auto numSamples = buffer.getNumSamples();

    for (int done = 0; done < numSamples;)
    {
        const auto length = std::min (numSamples - done, historyLength - historyWritePos);

        for (int channel = 0; channel < block.numChannels; ++channel)
            historyBuffer.copyFrom (channel, historyWritePos, buffer, channel, done, length);

        done += length;
        historyWritePos += length;

        if (historyWritePos >= historyLength)
            historyWritePos = 0;
    }

    // What the frame steps of idle textures would have left. The loop, its
    // crossfade, the resonator and the tap smoother, which they would also have
    // moved, are cleared at the end of the block anyway.
    if (numSamples > 0)
    {
        glitchCountdown = 0;
        glitchIndex = 0;
        reverseCounter = 0.0f;
        loopPos = 0;
        loopPassCount = 0;
    }
}

void QuillobrantineAudioProcessor::processTextureFrame (juce::AudioBuffer<float>& buffer, int frame, const TextureBlockValues& block) noexcept
{
    const auto historyLength = historyBuffer.getNumSamples();

    reverseFade = slewFade (reverseFade, block.reverseOn, block.fadeStep);
    glitchFade = slewFade (glitchFade, block.glitchOn, block.fadeStep);
    microFade = slewFade (microFade, block.microOn, block.fadeStep);

    const auto microCurve = fadeCurve (microFade);
    const auto reverseGain = fadeCurve (reverseFade) * block.reverseBase;
    const auto glitchGain = fadeCurve (glitchFade) * block.glitchBase;
    const auto microGain = microCurve * block.microBase;
    const auto resonatorGain = microCurve * block.resonatorBase;

    const auto reverseActive = reverseFade > activeFadeThreshold;
    const auto glitchActive = glitchFade > activeFadeThreshold;
    const auto microActive = microFade > activeFadeThreshold;

    if (glitchActive)
    {
        if (glitchGain > audibleGainThreshold && glitchIndex <= 0)
        {
            --glitchCountdown;

            if (glitchCountdown <= 0)
                startGlitchGrain (block.glitchCurved);
        }
    }
    else
    {
        glitchCountdown = 0;
        glitchIndex = 0;
    }

    if (microActive && loopPos == 0 && loopPassCount == 0)
        chooseMicroLoop (block.microCurved, block.beatLength);

    const auto loopSpan = std::max (shortestLoop, loopLength > 0 ? loopLength : block.beatLength);

    const auto playReverse = reverseActive && reverseGain > audibleGainThreshold;
    const auto playGlitch = glitchActive && glitchGain > audibleGainThreshold && glitchIndex >= 1 && glitchIndex <= glitchLength;
    const auto playMicro = microActive && microGain > audibleGainThreshold;

    // The windows are the same for both channels, and wanted only by a texture that plays.
    const auto reverseWindow = playReverse ? 0.5f - 0.5f * std::cos (twoPi * reverseCounter / (float) (block.reverseLength - 1)) : 0.0f;
    const auto glitchWindow = playGlitch ? (0.5f - 0.5f * std::cos (twoPi * (float) (glitchIndex - 1) / (float) (glitchLength - 1))) * 0.82f + 0.18f : 0.0f;
    MicroLoopFrame loopFrame {};

    if (playMicro)
    {
        const auto loopPhase = (float) loopPos / (float) (loopSpan - 1);
        const auto edge = 0.58f + 0.42f * smoothStep (std::min (loopPhase, 1.0f - loopPhase) / block.edgeWidth);
        loopFrame = microLoopFrame (loopSpan, edge, microGain, resonatorGain, block);
    }

    for (int channel = 0; channel < block.numChannels; ++channel)
    {
        auto* history = historyBuffer.getWritePointer (channel);
        const auto x = buffer.getSample (channel, frame);
        const auto w = historyWritePos;

        history[w] = x;
        auto y = x;

        if (playReverse)
        {
            auto k = w - (int) reverseCounter - 1;

            while (k < 0)
                k += historyLength;

            jassert (k < historyLength);
            y = x + (history[k] - x) * (reverseWindow * 0.8f + 0.2f) * reverseGain;
        }

        if (playGlitch)
        {
            const auto g = readHistory (channel, (float) (glitchIndex - 1) * (float) glitchDirection * glitchSpeed + (float) glitchStart);
            y = y + glitchWindow * glitchGain * (g - y);
        }

        if (playMicro)
            y = microLoopSample (channel, y, loopFrame, block);

        buffer.setSample (channel, frame, y);

        // The loop feeds its own output back into the memory, so later grains and
        // loops pick up what it played.
        if (playMicro)
        {
            const auto v = block.microCurved * 0.22f + 0.06f;
            history[w] = (1.0f - v) * x + v * y;
        }
    }

    if (glitchActive && glitchIndex > 0)
        if (++glitchIndex > glitchLength)
            glitchIndex = 0;

    if (loopXfadeLength > 0 && loopXfadePos < loopXfadeLength)
        if (++loopXfadePos == loopXfadeLength)
            prevLoopLength = 0;

    if (reverseActive)
    {
        reverseCounter += 1.0f;

        // A grain shortened under a running counter restarts at once.
        if (reverseCounter >= (float) block.reverseLength)
            reverseCounter = 0.0f;
    }
    else
    {
        reverseCounter = 0.0f;
    }

    if (microActive)
    {
        if (++loopPos >= loopSpan)
        {
            loopPos = 0;

            if (++loopPassCount >= std::max (1, loopPasses))
                loopPassCount = 0;

            loopSilentFirstPass = false;
        }
    }
    else
    {
        loopPos = 0;
        loopPassCount = 0;
        loopLength = 0;

        for (auto& value : resonator)
            value *= 0.9965f;

        for (auto& value : tapSmooth)
            value *= 0.9965f;
    }

    if (++historyWritePos >= historyLength)
        historyWritePos = 0;
}

void QuillobrantineAudioProcessor::finishTextureBlock (const TextureBlockValues& block) noexcept
{
    if (block.microOn || microFade > activeFadeThreshold)
        return;

    loopLength = 0;
    prevLoopLength = 0;
    loopXfadePos = 0;
    loopXfadeLength = 0;
    resonator.fill (0.0f);
    tapSmooth.fill (0.0f);
}

//==============================================================================
void QuillobrantineAudioProcessor::startGlitchGrain (float glitchCurved) noexcept
{
    const auto historyLength = historyBuffer.getNumSamples();

    glitchLength = glitchGrainLength (random.nextFloat(), glitchCurved, currentSampleRate, historyLength);

    const auto span = glitchStartSpan (glitchCurved, currentSampleRate, historyLength, glitchLength);
    glitchStart = historyWritePos - random.nextInt (std::max (1, span)) - glitchLength;

    while (glitchStart < 0)
        glitchStart += historyLength;

    glitchDirection = random.nextFloat() < glitchCurved * 0.24f + 0.05f ? -1 : 1;
    glitchSpeed = chooseGrainSpeed (glitchCurved * 0.9f, glitchCurved > 0.7f);
    glitchIndex = 1;
    glitchCountdown = glitchPause (random.nextFloat(), glitchCurved, currentSampleRate);
}

void QuillobrantineAudioProcessor::chooseMicroLoop (float microCurved, int beatLength) noexcept
{
    const auto m = microCurved;
    const auto historyLength = historyBuffer.getNumSamples();

    if (loopLength > 0)
    {
        prevLoopStart = loopStart;
        prevLoopSpeed = loopSpeed;
        prevLoopReversed = loopReversed;
        prevLoopLength = loopLength;
        loopXfadeLength = microLoopCrossfadeLength (m, currentSampleRate);
        loopXfadePos = 0;
    }

    auto factor = 1.0f;
    const auto r = random.nextFloat();

    if (r < m * 0.16f + 0.06f)
        factor = 0.5f;
    else if (r > 0.96f - m * 0.1f)
        factor = 2.0f;
    else if (m > 0.9f)
        factor = random.nextFloat() < 0.05f ? 0.25f : 1.0f;

    // The loop is always the latest stretch of history.
    loopLength = microLoopLength (beatLength, factor, historyLength);
    loopStart = historyWritePos - loopLength;

    while (loopStart < 0)
        loopStart += historyLength;

    loopPasses = microLoopFewestPasses (m) + random.nextInt (std::max (1, microLoopPassChoices (m)));
    loopSpeed = chooseGrainSpeed (m, m > 0.58f);

    if (m > 0.94f && random.nextFloat() < 0.025f)
        loopSpeed = random.nextBool() ? 2.0f : 0.5f;

    // Each flag draws only when the amount is high enough for it to exist.
    loopReversed = m > 0.5f && random.nextFloat() < m * 0.12f + 0.025f;
    loopSilentFirstPass = m > 0.45f && random.nextFloat() < m * 0.075f + 0.025f;
    layerHalf = m > 0.3f && random.nextFloat() < m * 0.24f + 0.22f;
    layerDouble = m > 0.48f && random.nextFloat() < m * 0.24f + 0.12f;
    layerQuad = m > 0.86f && random.nextFloat() < m * 0.08f + 0.025f;

    stereoOffset = (2.0f * random.nextFloat() - 1.0f) * (m * 0.095f + 0.018f);

    for (size_t k = 0; k < tapOffset.size(); ++k)
    {
        tapOffset[k] = (random.nextFloat() * 0.24f + 0.1f) * (float) loopLength;
        tapSpeed[k] = chooseGrainSpeed (((float) k * 0.1f + 0.72f) * m, m > 0.72f);

        if (m > 0.9f && random.nextFloat() < 0.055f)
            tapSpeed[k] = -tapSpeed[k];
    }
}

QuillobrantineAudioProcessor::MicroLoopFrame
    QuillobrantineAudioProcessor::microLoopFrame (int loopSpan, float edge, float microGain, float resonatorGain,
                                                  const TextureBlockValues& block) const noexcept
{
    MicroLoopFrame f;
    f.span = (float) loopSpan;
    f.start = (float) loopStart;
    f.edge = edge;
    f.microGain = microGain;
    f.resonatorGain = resonatorGain;

    f.position = loopRemainder ((float) loopPos * loopSpeed, f.span);

    if (loopReversed)
        f.position = f.span - 1.0f - f.position;

    f.halfGain = layerHalf ? block.halfLayerGain : 0.0f;
    f.doubleGain = layerDouble ? block.doubleLayerGain : 0.0f;
    f.quadGain = layerQuad ? block.quadLayerGain : 0.0f;

    // A layer without gain adds exactly nothing, so its position is not needed.
    if (f.halfGain > 0.0f)
        f.halfPosition = f.start + loopRemainder (f.position * 0.5f, f.span);

    if (f.doubleGain > 0.0f)
        f.doublePosition = f.start + loopRemainder (f.position + f.position, f.span);

    if (f.quadGain > 0.0f)
        f.quadPosition = f.start + loopRemainder (f.position * 4.0f, f.span);

    if (block.numChannels == 2 && block.microCurved > 0.3f)
        f.stereoPosition = f.start + loopRemainder (f.span * stereoOffset + f.position + f.span, f.span);

    f.crossfading = loopXfadeLength > 0 && loopXfadePos < loopXfadeLength && prevLoopLength > 1;

    if (f.crossfading)
    {
        // The outgoing loop is read at the same relative point of its own length.
        const auto previousSpan = (float) prevLoopLength;
        auto q = loopRemainder ((float) loopPos / std::max (f.span, 1.0f) * previousSpan * prevLoopSpeed, previousSpan);

        if (prevLoopReversed)
            q = previousSpan - 1.0f - q;

        f.previousPosition = (float) prevLoopStart + q;

        const auto theta = juce::jlimit (0.0f, 1.0f, (float) loopXfadePos / (float) loopXfadeLength) * halfPi;
        f.previousGain = std::cos (theta);
        f.currentGain = std::sin (theta);
    }

    f.layers = (layerHalf ? 1 : 0) + (layerDouble ? 1 : 0) + (layerQuad ? 1 : 0);
    return f;
}

// Everything that is the same for both channels of the frame comes in with f.
float QuillobrantineAudioProcessor::microLoopSample (int channel, float y, const MicroLoopFrame& f,
                                                     const TextureBlockValues& block) noexcept
{
    const auto m = block.microCurved;
    const auto stereo = block.numChannels == 2;
    const auto span = f.span;
    const auto start = f.start;
    const auto position = f.position;

    auto layered = readHistory (channel, start + position);

    if (f.halfGain > 0.0f)
        layered += f.halfGain * readHistory (channel, f.halfPosition);

    if (f.doubleGain > 0.0f)
        layered += f.doubleGain * readHistory (channel, f.doublePosition);

    if (f.quadGain > 0.0f)
        layered += f.quadGain * readHistory (channel, f.quadPosition);

    auto s = layered / std::max (1.0f + f.halfGain + f.doubleGain + f.quadGain, 1.0f);

    if (stereo && channel == 1 && m > 0.3f)
        s = 0.26f * readHistory (1, f.stereoPosition) + 0.74f * s;

    if (f.crossfading)
        s = f.previousGain * readHistory (channel, f.previousPosition) + f.currentGain * s;

    // The second channel's taps sit slightly later, which widens the resonance.
    const auto tapAverage = resonatorTapSum (historyBuffer.getReadPointer (channel), historyBuffer.getNumSamples(),
                                             position, span, start, tapSpeed, tapOffset, stereo && channel == 1)
                            * 0.25f;
    const auto slot = (size_t) channel;

    tapSmooth[slot] += block.tapSmoothing * (tapAverage - tapSmooth[slot]);

    // In stereo each channel's resonator is fed by the other one, so the ringing
    // moves between the sides.
    const auto c = block.resonatorCrossFeed;
    const auto b = block.resonatorTapBlend;
    const auto other = stereo ? resonator[1 - slot] : resonator[slot];
    const auto drive = (c * other + (1.0f - c) * ((1.0f - b) * tapSmooth[slot] + b * tapAverage)) * 0.72f
                       + block.resonatorFeedback * resonator[slot];
    resonator[slot] = 1.62f * resonatorTanh (drive * 0.46f);

    const auto weight = loopSilentFirstPass ? 0.0f : (f.edge * 0.8f + 0.2f) * f.microGain;

    return y + (s - y) * weight
           + ((1.0f - f.edge) * 0.48f + 0.52f) * resonator[slot] * f.resonatorGain / (1.0f + 0.24f * (float) f.layers);
}
