#include <gtest/gtest.h>

#include "InlineSine.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// The Strange character's sine must give exactly what the C library's sinf
// gives, or the chain's output would drift from its golden recording. The
// sweep reaches every path the lanes take (tiny, unreduced below 0.75, each
// quadrant of the reduction up to 120) and those left to the library (120 and
// beyond, infinities, NaN); the run of every 2^32 pattern is too long for a
// test and was done by hand.
namespace
{
std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

float floatOf (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

bool sameBits (float a, float b)
{
    if (std::isnan (a) && std::isnan (b))
        return true;

    return bitsOf (a) == bitsOf (b);
}

void addBothSigns (std::vector<float>& inputs, float x)
{
    inputs.push_back (x);
    inputs.push_back (-x);
}

TEST (InlineSine, EqualsTheLibraryBitForBitAcrossTheFloats)
{
    std::vector<float> inputs;

    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 4093)
        inputs.push_back (floatOf ((std::uint32_t) bits));

    // Densely through the range the lanes compute, where the Strange
    // character's arguments lie.
    for (auto x = 1.0e-4f; x < 130.0f; x *= 1.00003f)
        addBothSigns (inputs, x);

    // Each side of every change of path: 2^-12, 0.75, the odd multiples of
    // pi/4 where the quadrant turns, the multiples of pi/2, and 120.
    std::vector<float> edges { 0x1p-12f, 0.75f, 120.0f };

    for (int i = 1; i <= 152; ++i)
        edges.push_back ((float) (i * 0.78539816339744831));

    for (const auto edge : edges)
    {
        auto x = edge;

        for (int step = 0; step < 40; ++step)
            x = std::nextafter (x, 0.0f);

        for (int step = 0; step < 80; ++step, x = std::nextafter (x, INFINITY))
            addBothSigns (inputs, x);
    }

    // Near multiples of pi/2 the one rounding of x - n pi/2 decides the last
    // bit; of all the floats these alone come out otherwise when it rounds twice.
    for (const auto x : { 0x1.52e6cp+6f, 0x1.9eb0a8p+6f, 0x1.d0f4aap+6f, 0x1.ab6152p+5f, 0x1.46b80ep+6f, 0x1.46ba88p+6f })
        addBothSigns (inputs, x);

    for (const auto x : { 0.0f, 1.0e-30f, 0x1p-126f, 0x1p-149f, 1.0e10f, 3.0e38f, INFINITY, NAN })
        addBothSigns (inputs, x);

    std::vector<float> block (inputs.size());
    inlinesine::sin (inputs.data(), block.data(), (int) inputs.size());

    int mismatches = 0;

    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const auto expected = std::sin (inputs[i]);

        if (! sameBits (block[i], expected))
            if (++mismatches <= 5)
                ADD_FAILURE() << std::hexfloat << inputs[i] << ": library " << expected << ", block " << block[i];
    }

    EXPECT_EQ (mismatches, 0);
}

// Every length runs the lanes and the remainder, in place as the character
// stage uses it and into another array, with values from every path so that
// the lanes left to the library land in every position.
TEST (InlineSine, BlocksOfEveryLengthInPlaceAndApart)
{
    const float pattern[] = { 0.3f, -2.5f, 200.0f, 7.1f, -0.0f, 1.0e-5f, NAN, -11.0f, 1.0e9f };
    constexpr auto patternLength = sizeof (pattern) / sizeof (pattern[0]);

    for (int length = 0; length <= 17; ++length)
    {
        std::vector<float> values ((size_t) length), inPlace ((size_t) length), apart ((size_t) length);

        for (size_t i = 0; i < values.size(); ++i)
            values[i] = pattern[(i + (size_t) length) % patternLength] + (float) i * 0.01f;

        inPlace = values;
        inlinesine::sin (inPlace.data(), inPlace.data(), length);
        inlinesine::sin (values.data(), apart.data(), length);

        for (size_t i = 0; i < values.size(); ++i)
        {
            EXPECT_TRUE (sameBits (inPlace[i], std::sin (values[i]))) << length << ", " << i;
            EXPECT_TRUE (sameBits (apart[i], std::sin (values[i]))) << length << ", " << i;
        }
    }
}
} // namespace
