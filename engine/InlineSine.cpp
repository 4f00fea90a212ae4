#include "InlineSine.h"

#include <cmath>

// The lanes follow one C library's sinf with GCC's and clang's vector
// extensions; with any other compiler the library's own sine does the work.
#if defined(__GNUC__)
#include <cstdint>
#include <cstring>
#include <immintrin.h>

// The helpers below only ever run inlined into the function that loops over
// the block, so the vector arguments that -Wpsabi warns about never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
// On a processor with FMA and AVX2 the library's sinf is its FMA build of the
// generic float sine: the argument widened to double, reduced by the nearest
// multiple of pi/2 when |x| >= 0.75 (and only when |x| < 120; beyond that it
// reduces with a long 2/pi), then a short sine or cosine polynomial. In that
// build the compiler fused every multiply-add, so the steps below fuse exactly
// those and round every plain product on its own; this file is compiled with
// -ffp-contract=off so that the compiler adds no fusing of its own. (Of those
// fusings only the reduction's decides a result, for a handful of floats near
// multiples of pi/2; the polynomials' run in double far below a float's step.)
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = std::int32_t __attribute__ ((vector_size (16)));
using UInt4 = std::uint32_t __attribute__ ((vector_size (16)));
using Double4 = double __attribute__ ((vector_size (32)));

// The library's table, its second row differing only in the cosine's sign,
// which the last step applies instead.
constexpr double invHalfPiScaled = 0x1.45f306dc9c883p+23; // 2^24 * 2 / pi
constexpr double halfPi = 0x1.921fb54442d18p+0;
constexpr double c0 = 1.0, c1 = -0x1.ffffffd0c621cp-2, c2 = 0x1.55553e1068f19p-5,
                 c3 = -0x1.6c087e89a359dp-10, c4 = 0x1.99343027bf8c3p-16;
constexpr double s1 = -0x1.555545995a603p-3, s2 = 0x1.1107605230bc4p-7, s3 = -0x1.994eb3774cf24p-13;

// The library decides its paths on the top 12 bits of |x|.
constexpr std::int32_t tinyTop = 0x398; // |x| < 2^-12: sinf (x) is x
constexpr std::int32_t farTop = 0x42f; // |x| >= 120, infinite or NaN

#define QB_LANES_INLINE inline __attribute__ ((always_inline, target ("avx2,fma")))

QB_LANES_INLINE Double4 splat (double x) noexcept
{
    return Double4 {} + x;
}

QB_LANES_INLINE Double4 fma (Double4 a, Double4 b, Double4 c) noexcept
{
    return _mm256_fmadd_pd (a, b, c);
}

// Every lane goes the reduction's way: below 0.75 it picks quadrant 0 and
// leaves x as it is, which is the library's own unreduced path.
QB_LANES_INLINE Float4 sinLanes (Float4 y) noexcept
{
    // GCC 12 splits __builtin_convertvector between these widths into halves.
    const auto x = (Double4) _mm256_cvtps_pd ((__m128) y);

    // The quadrant, rounded to nearest through the scaled truncation the
    // library uses, then x less that many pi/2 in one rounding. The far lanes
    // overflow here harmlessly: their results are thrown away.
    const auto scaled = (Int4) _mm256_cvttpd_epi32 (x * invHalfPiScaled);
    const auto quadrant = (Int4) ((UInt4) scaled + 0x800000u) >> 24;
    const auto r = (Double4) _mm256_fnmadd_pd (_mm256_cvtepi32_pd ((__m128i) quadrant), splat (halfPi), x);

    const auto r2 = r * r;

    const auto r3 = r * r2;
    const auto sine = fma (fma (r2, splat (s3), splat (s2)), r3 * r2, fma (r3, splat (s1), r));

    const auto r4 = r2 * r2;
    const auto cosine = fma (fma (r2, splat (c4), splat (c3)), r2 * r4, fma (r4, splat (c2), fma (r2, splat (c1), splat (c0))));

    // Rounding to float first lets the choice be made on 32-bit lanes.
    const auto result = (quadrant & 1) != 0 ? __builtin_convertvector(cosine, Float4) : __builtin_convertvector(sine, Float4);
    const auto negated = (Float4) ((UInt4) result ^ ((UInt4) (quadrant & 2) << 30)); // quadrants 2 and 3

    const auto top = ((Int4) y >> 20) & 0x7ff;
    return top < tinyTop ? y : negated;
}

__attribute__ ((target ("avx2,fma"))) void sinWithFma (const float* in, float* out, int n) noexcept
{
    constexpr int lanes = 4;
    int i = 0;

    for (; i + lanes <= n; i += lanes)
    {
        Float4 x;
        std::memcpy (&x, in + i, sizeof (x));
        auto y = sinLanes (x);

        const auto far = (((Int4) x >> 20) & 0x7ff) >= farTop;

        if (_mm_movemask_ps ((__m128) far) != 0)
            for (int j = 0; j < lanes; ++j)
                if (far[j] != 0)
                    y[j] = std::sin (x[j]);

        std::memcpy (out + i, &y, sizeof (y));
    }

    for (; i < n; ++i)
        out[i] = std::sin (in[i]);
}

#undef QB_LANES_INLINE

// The same test the library makes when it picks its FMA build; without FMA
// it runs another build whose roundings the lanes do not follow. Made when
// the module loads, so the audio thread never meets a first-call guard.
const bool libraryUsesFma = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("avx2");
}();
} // namespace
#endif

void inlinesine::sin (const float* in, float* out, int n) noexcept
{
#if defined(__GNUC__)
    if (libraryUsesFma)
    {
        sinWithFma (in, out, n);
        return;
    }
#endif

    for (int i = 0; i < n; ++i)
        out[i] = std::sin (in[i]);
}
