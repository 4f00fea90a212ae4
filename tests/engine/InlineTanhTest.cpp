#include <gtest/gtest.h>

#include "InlineTanh.h"

#include <cmath>
#include <vector>

// The shaper's own tanh must give exactly what the C library's tanhf gives, or
// the chain's output would drift from its golden recording. A sweep over the
// bit patterns reaches every branch (both signs, tiny, below and above 1, the
// far range, 22 and beyond, infinities and NaN); the run of every 2^32 pattern
// is too long for a test and was done by hand.
namespace
{
bool sameBits (float a, float b)
{
    if (std::isnan (a) && std::isnan (b))
        return true;

    return inlinetanh::bitsOf (a) == inlinetanh::bitsOf (b);
}

TEST (InlineTanh, EqualsTheLibraryBitForBitAcrossTheFloats)
{
    std::vector<float> inputs;

    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 4093)
        inputs.push_back (inlinetanh::floatOf ((std::int32_t) (std::uint32_t) bits));

    for (const auto x : { 0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.17328f, 0.5198f, 0.99999994f, 9.35f, 9.36f,
                          11.5f, 22.0f, -22.0f, 21.999998f, 1.0e-20f, 0x1p-55f, 0x1p-56f,
                          INFINITY, -INFINITY, NAN })
        inputs.push_back (x);

    std::vector<float> block (inputs.size());
    inlinetanh::tanh (inputs.data(), block.data(), (int) inputs.size());

    int mismatches = 0;

    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const auto expected = std::tanh (inputs[i]);

        if (! sameBits (inlinetanh::tanh (inputs[i]), expected) || ! sameBits (block[i], expected))
            if (++mismatches <= 5)
                ADD_FAILURE() << std::hexfloat << inputs[i] << ": library " << expected << ", scalar "
                              << inlinetanh::tanh (inputs[i]) << ", block " << block[i];
    }

    EXPECT_EQ (mismatches, 0);
}

// Every length runs the lanes and the remainder, in place as the shaper uses it.
TEST (InlineTanh, BlocksOfEveryLengthInPlace)
{
    for (int length = 0; length <= 19; ++length)
    {
        std::vector<float> values ((size_t) length);

        for (int i = 0; i < length; ++i)
            values[(size_t) i] = (float) i * 0.37f - 3.0f;

        inlinetanh::tanh (values.data(), values.data(), length);

        for (int i = 0; i < length; ++i)
            EXPECT_TRUE (sameBits (values[(size_t) i], std::tanh ((float) i * 0.37f - 3.0f))) << length << ", " << i;
    }
}
} // namespace
