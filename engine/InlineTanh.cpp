#include "InlineTanh.h"

// The lanes are written with GCC's vector extensions. Other compilers take the
// scalar form, which gives the same results one at a time; clang among them,
// which refuses the eight-float values in the clone without AVX.
#if defined(__GNUC__) && ! defined(__clang__)
#define QB_TANH_LANES 1
#endif

#ifdef QB_TANH_LANES

// The helpers below only ever run inlined into the function at the end, so the
// vector arguments that -Wpsabi warns about never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
// The scalar functions' steps in every lane at once: every branch is taken in
// all lanes and the right one kept per lane. Real audio sends neighbouring
// samples down different branches, which costs a branchy version its time in
// mispredictions. GCC's vector extensions apply each operator lane by lane,
// with the same IEEE rounding as the scalar code.
using Float8 = float __attribute__ ((vector_size (32)));
using Int8 = std::int32_t __attribute__ ((vector_size (32)));
using UInt8 = std::uint32_t __attribute__ ((vector_size (32)));

#define QB_LANES_INLINE inline __attribute__ ((always_inline))

QB_LANES_INLINE Float8 splat (float x) noexcept
{
    return Float8 {} + x;
}
QB_LANES_INLINE Int8 splat (std::int32_t x) noexcept { return Int8 {} + x; }

// inlinetanh::expm1 for the arguments tanh hands it: 2 <= a < 44 or -2 < a <= -2^-54.
QB_LANES_INLINE Float8 expm1ForTanh (const Float8& a) noexcept
{
    const auto one = splat (1.0f), zero = splat (0.0f);
    const auto ln2Hi = splat (6.9313812256e-01f), ln2Lo = splat (9.0580006145e-06f);

    const auto bits = (Int8) a;
    const auto hx = bits & 0x7fffffff;
    const auto negative = bits < 0;

    const auto reduced = hx > 0x3eb17218; // |a| > ln 2 / 2
    const auto nearLn2 = hx < 0x3f851592; // |a| < 1.5 ln 2
    const auto unchanged = hx < 0x33000000; // |a| < 2^-25

    // The lanes that keep this k have |a| < 44, so k stays within +-64 there;
    // the clamp only keeps the thrown-away lanes (huge, infinite or NaN
    // arguments: both comparisons fail for NaN) in the int's range.
    auto kBeforeRounding = 1.4426950216e+00f * a + (negative ? splat (-0.5f) : splat (0.5f));
    kBeforeRounding = kBeforeRounding > -200.0f ? kBeforeRounding : splat (-200.0f);
    kBeforeRounding = kBeforeRounding < 200.0f ? kBeforeRounding : splat (200.0f);
    const auto roundedK = __builtin_convertvector(kBeforeRounding, Int8);
    const auto kf = __builtin_convertvector(roundedK, Float8);
    const auto k = reduced ? (nearLn2 ? (negative ? splat (-1) : splat (1)) : roundedK) : splat (0);

    const auto hi = reduced ? (nearLn2 ? (negative ? a + ln2Hi : a - ln2Hi) : a - kf * ln2Hi) : a;
    const auto lo = reduced ? (nearLn2 ? (negative ? -ln2Lo : ln2Lo) : kf * ln2Lo) : zero;
    const auto x = reduced ? hi - lo : a;
    const auto c = reduced ? (hi - x) - lo : zero;

    const auto hfx = 0.5f * x;
    const auto hxs = x * hfx;
    const auto r1 = one + hxs * (-3.3333335072e-02f + hxs * (1.5873016091e-03f + hxs * (-7.9365076090e-05f + hxs * (4.0082177293e-06f + hxs * -2.0109921195e-07f))));
    const auto t = 3.0f - r1 * hfx;
    const auto e = hxs * ((r1 - t) / (6.0f - x * t));

    const auto whenZero = x - (x * e - hxs);
    const auto e2 = (x * (e - c) - c) - hxs;
    const auto whenMinusOne = 0.5f * (x - e2) - 0.5f;
    const auto whenOne = x < -0.25f ? -2.0f * (e2 - (x + 0.5f)) : one + 2.0f * (x - e2);

    // Bit tricks on the exponent in unsigned lanes: the lanes whose result is
    // thrown away shift and add out of a signed int's range, and unsigned
    // arithmetic wraps there to the same bits the kept lanes get anyway.
    const auto uk = (UInt8) k;
    const auto exponent = uk << 23;
    const auto twoToMinusK = (Float8) ((0x7fu - uk) << 23);
    const auto whenFar = (Float8) ((UInt8) (one - (e2 - x)) + exponent) - one;
    const auto whenSmallK = (Float8) ((UInt8) ((one - twoToMinusK) - (e2 - x)) + exponent);
    const auto whenLargeK = (Float8) ((UInt8) ((x - (e2 + twoToMinusK)) + one) + exponent);

    auto result = k < 23 ? whenSmallK : whenLargeK;
    result = ((k <= -2) | (k > 56)) ? whenFar : result;
    result = k == 1 ? whenOne : result;
    result = k == -1 ? whenMinusOne : result;
    result = k == 0 ? whenZero : result;
    return unchanged ? a : result;
}

QB_LANES_INLINE Float8 tanhLanes (const Float8& x) noexcept
{
    const auto one = splat (1.0f), two = splat (2.0f);

    const auto jx = (Int8) x;
    const auto ix = jx & 0x7fffffff;
    const auto magnitude = (Float8) ix;
    const auto large = ix >= 0x3f800000; // |x| >= 1

    const auto t = expm1ForTanh (large ? two * magnitude : -two * magnitude);
    auto z = large ? one - two / (t + two) : -t / (t + two);
    z = ix >= 0x41b00000 ? one - splat (1.0e-30f) : z; // |x| >= 22
    z = jx >= 0 ? z : -z;

    z = ix < 0x24000000 ? x * (one + x) : z; // |x| < 2^-55
    z = ix == 0 ? x : z;
    return ix >= 0x7f800000 ? (jx >= 0 ? one / x + one : one / x - one) : z;
}
} // namespace

#undef QB_LANES_INLINE

// One clone for processors with AVX2, chosen once when the program loads; AVX2
// brings no fused multiply-add, so both clones round every step alike.
__attribute__ ((target_clones ("avx2", "default")))
#endif
void inlinetanh::tanh (const float* in, float* out, int n) noexcept
{
    int i = 0;

#ifdef QB_TANH_LANES
    constexpr int lanes = 8;

    for (; i + lanes <= n; i += lanes)
    {
        Float8 x;
        std::memcpy (&x, in + i, sizeof (x));
        const auto y = tanhLanes (x);
        std::memcpy (out + i, &y, sizeof (y));
    }
#endif

    for (; i < n; ++i)
        out[i] = inlinetanh::tanh (in[i]);
}
