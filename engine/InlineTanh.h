#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// tanh for float, computed step for step as Debian 12's C library computes
// tanhf (glibc 2.36, whose float tanh and expm1 come from the freely
// redistributable fdlibm of Sun Microsystems), so that every result is the
// same to the bit. It exists only for speed: the shaper spends much of its
// time in tanhf, and the block form below runs it on several samples at once.
// InlineTanhTest compares both forms with std::tanh on a wide sweep of inputs;
// every one of the 2^32 patterns was compared once by hand.
namespace inlinetanh
{
inline std::int32_t bitsOf (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

inline float floatOf (std::int32_t bits) noexcept
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

inline float expm1 (float x) noexcept
{
    constexpr float one = 1.0f, huge = 1.0e+30f, tiny = 1.0e-30f;
    constexpr float oThreshold = 8.8721679688e+01f;
    constexpr float ln2Hi = 6.9313812256e-01f, ln2Lo = 9.0580006145e-06f, invLn2 = 1.4426950216e+00f;
    constexpr float q1 = -3.3333335072e-02f, q2 = 1.5873016091e-03f, q3 = -7.9365076090e-05f,
                    q4 = 4.0082177293e-06f, q5 = -2.0109921195e-07f;

    auto hx = (std::uint32_t) bitsOf (x);
    const auto negative = (hx & 0x80000000u) != 0;
    hx &= 0x7fffffffu;

    if (hx >= 0x4195b844u) // |x| >= 27 ln 2
    {
        if (hx >= 0x42b17218u) // |x| >= 88.72
        {
            if (hx > 0x7f800000u)
                return x + x;

            if (hx == 0x7f800000u)
                return negative ? -1.0f : x;

            if (x > oThreshold)
                return huge * huge;
        }

        if (negative)
            return tiny - one;
    }

    float c = 0.0f;
    int k = 0;

    if (hx > 0x3eb17218u) // |x| > ln 2 / 2
    {
        float hi, lo;

        if (hx < 0x3f851592u) // |x| < 1.5 ln 2
        {
            hi = negative ? x + ln2Hi : x - ln2Hi;
            lo = negative ? -ln2Lo : ln2Lo;
            k = negative ? -1 : 1;
        }
        else
        {
            k = (int) (invLn2 * x + (negative ? -0.5f : 0.5f));
            const auto t = (float) k;
            hi = x - t * ln2Hi;
            lo = t * ln2Lo;
        }

        x = hi - lo;
        c = (hi - x) - lo;
    }
    else if (hx < 0x33000000u) // |x| < 2^-25
    {
        const auto t = huge + x;
        return x - (t - (huge + x));
    }

    const auto hfx = 0.5f * x;
    const auto hxs = x * hfx;
    const auto r1 = one + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
    auto t = 3.0f - r1 * hfx;
    auto e = hxs * ((r1 - t) / (6.0f - x * t));

    if (k == 0)
        return x - (x * e - hxs);

    e = (x * (e - c) - c);
    e -= hxs;

    if (k == -1)
        return 0.5f * (x - e) - 0.5f;

    if (k == 1)
        return x < -0.25f ? -2.0f * (e - (x + 0.5f)) : one + 2.0f * (x - e);

    if (k <= -2 || k > 56)
    {
        auto y = one - (e - x);

        if (k == 128)
            y = y * 2.0f * 0x1p127f;
        else
            y = floatOf (bitsOf (y) + (std::int32_t) ((std::uint32_t) k << 23)); // k may be negative

        return y - one;
    }

    float y;

    if (k < 23)
    {
        t = floatOf (0x3f800000 - (0x1000000 >> k)); // 1 - 2^-k
        y = t - (e - x);
    }
    else
    {
        t = floatOf ((0x7f - k) << 23); // 2^-k
        y = x - (e + t);
        y += one;
    }

    return floatOf (bitsOf (y) + (k << 23));
}

inline float tanh (float x) noexcept
{
    constexpr float one = 1.0f, two = 2.0f, tiny = 1.0e-30f;

    const auto jx = bitsOf (x);
    const auto ix = jx & 0x7fffffff;

    if (ix >= 0x7f800000)
        return jx >= 0 ? one / x + one : one / x - one;

    float z;

    if (ix < 0x41b00000) // |x| < 22
    {
        if (ix == 0)
            return x;

        if (ix < 0x24000000) // |x| < 2^-55
            return x * (one + x);

        if (ix >= 0x3f800000) // |x| >= 1
        {
            const auto t = inlinetanh::expm1 (two * std::fabs (x));
            z = one - two / (t + two);
        }
        else
        {
            const auto t = inlinetanh::expm1 (-two * std::fabs (x));
            z = -t / (t + two);
        }
    }
    else
    {
        z = one - tiny;
    }

    return jx >= 0 ? z : -z;
}

// out[i] = tanh (in[i]) for n values, bit for bit as above; in and out may be
// the same. Several lanes at a time (InlineTanh.cpp).
void tanh (const float* in, float* out, int n) noexcept;
} // namespace inlinetanh
