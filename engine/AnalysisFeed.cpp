#include "Processor.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr int scopePoints = 96;
constexpr int framePoints = 128;
constexpr int spectrumRefreshInterval = 4;

// Evenly spaced picks from the first to the last sample, so that a block of
// any length fills the same number of points.
int pickIndex (int numSamples, int point, int lastPoint) noexcept
{
    // The truncated quotient in whole numbers, which the division of doubles
    // always gave too (its rounding error is far below the 1 / lastPoint that
    // separates a quotient from the next whole number), without 224 divisions
    // per block: lastPoint is a constant, so this becomes a multiplication.
    const auto index = (int) ((std::int64_t) (numSamples - 1) * point / lastPoint);
    return juce::jlimit (0, numSamples - 1, index);
}

constexpr int numBands = 32;

// A power curve, so that the low bands get more resolution than the high ones
// (the lowest bands even share a bin).
int bandBin (int band) noexcept
{
    const auto curve = std::pow ((float) band / 31.0f, 1.65f);
    return juce::jlimit (1, 63, (int) std::round (62.0f * curve) + 1);
}
} // namespace

int QuillobrantineAudioProcessor::spectrumBandBin (int band) noexcept
{
    return bandBin (band);
}

namespace
{
// The spectrum's window and the cosines and sines of its bands, which never
// change: worked out once when the program loads instead of 4096 times per
// refresh on the audio thread.
struct SpectrumBasis
{
    SpectrumBasis() noexcept
    {
        for (int i = 0; i < framePoints; ++i)
            window[(size_t) i] = 0.5f - 0.5f * std::cos ((float) i * 6.2831855f / (float) (framePoints - 1));

        for (int band = 0; band < numBands; ++band)
        {
            const auto binAngle = (double) bandBin (band) * 6.283185307179586;

            for (int j = 0; j < framePoints; ++j)
            {
                const auto angle = (double) j * binAngle * 0.0078125;
                cosine[(size_t) j][(size_t) band] = std::cos (angle);
                sine[(size_t) j][(size_t) band] = std::sin (angle);
            }
        }
    }

    std::array<float, framePoints> window {};
    std::array<std::array<double, numBands>, framePoints> cosine {}, sine {};
};

const SpectrumBasis spectrumBasis;
} // namespace

namespace analysisfeed
{
#if defined(__GNUC__)
using Double4 = double __attribute__ ((vector_size (32)));

// The sums of the spectrum's transform for every band, four bands at a time
// kept in registers over all the points; each band still adds its points one
// after the other, in the plain loop's order, so the sums are the same to the
// bit. One clone for processors with AVX2 (four doubles per instruction, no
// fused multiply-add), chosen once at load.
static_assert (numBands % 4 == 0);

__attribute__ ((target_clones ("avx2", "default"))) void spectrumSums (const double* frame, double* real, double* imaginary) noexcept
{
    for (size_t band = 0; band < (size_t) numBands; band += 4)
    {
        Double4 re {}, im {};

        for (size_t j = 0; j < (size_t) framePoints; ++j)
        {
            Double4 cosine, sine;
            std::memcpy (&cosine, &spectrumBasis.cosine[j][band], sizeof (cosine));
            std::memcpy (&sine, &spectrumBasis.sine[j][band], sizeof (sine));
            re += frame[j] * cosine;
            im -= frame[j] * sine;
        }

        std::memcpy (real + band, &re, sizeof (re));
        std::memcpy (imaginary + band, &im, sizeof (im));
    }
}
#else
// Other compilers: the plain loop, whose order the lanes above keep.
void spectrumSums (const double* frame, double* real, double* imaginary) noexcept
{
    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        auto re = 0.0, im = 0.0;

        for (size_t j = 0; j < (size_t) framePoints; ++j)
        {
            re += frame[j] * spectrumBasis.cosine[j][band];
            im -= frame[j] * spectrumBasis.sine[j][band];
        }

        real[band] = re;
        imaginary[band] = im;
    }
}
#endif
} // namespace analysisfeed

float QuillobrantineAudioProcessor::channelLevelDb (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    if (channel >= buffer.getNumChannels())
        return -60.0f;

    return meterLevelDb (buffer.getRMSLevel (channel, 0, buffer.getNumSamples()));
}

float QuillobrantineAudioProcessor::meterLevelDb (float rmsLevel) noexcept
{
    // The level's float squares overflow for samples beyond about 1e19; such a
    // level reads as the largest a float can have instead of infinity.
    if (! std::isfinite (rmsLevel))
        rmsLevel = std::numeric_limits<float>::max();

    return juce::Decibels::gainToDecibels (rmsLevel, -60.0f);
}

void QuillobrantineAudioProcessor::updateDisplayFeed (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    if (numSamples <= 0 || numChannels <= 0)
        return;

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (numChannels > 1 ? 1 : 0);

    // Each value stands alone (a display frame may mix old and new ones), so the
    // stores need no ordering; a sequentially consistent store costs a locked
    // instruction each, 192 of them per block.
    for (int i = 0; i < scopePoints; ++i)
    {
        const auto index = pickIndex (numSamples, i, scopePoints - 1);
        scopeLeft[(size_t) i].store (left[index], std::memory_order_relaxed);
        scopeRight[(size_t) i].store (right[index], std::memory_order_relaxed);
    }

    // The spectrum is the dearest part of the feed and the eye does not need
    // it at block rate.
    if (++displayBlockCounter % spectrumRefreshInterval != 0)
        return;

    std::array<double, framePoints> frame;

    for (int j = 0; j < framePoints; ++j)
    {
        const auto index = pickIndex (numSamples, j, framePoints - 1);
        const auto point = numChannels >= 2 ? (left[index] + right[index]) * 0.5f : left[index];
        frame[(size_t) j] = (double) (point * spectrumBasis.window[(size_t) j]);
    }

    std::array<double, numBands> real, imaginary;
    analysisfeed::spectrumSums (frame.data(), real.data(), imaginary.data());

    for (int band = 0; band < numBands; ++band)
    {
        const auto magnitude = std::sqrt (real[(size_t) band] * real[(size_t) band] + imaginary[(size_t) band] * imaginary[(size_t) band]);
        // Samples near the float's limit overflow the frame and can leave a
        // NaN here, which the smoothing would keep for good: a full band.
        const auto value = std::isfinite (magnitude) ? juce::jlimit (0.0f, 1.0f, (float) (magnitude / 9.0)) : 1.0f;
        auto& stored = spectrumBands[(size_t) band];
        stored.store (value * 0.28f + stored.load (std::memory_order_relaxed) * 0.72f, std::memory_order_relaxed);
    }
}
