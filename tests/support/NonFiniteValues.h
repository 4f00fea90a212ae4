#pragma once

#include <limits>

// What a bad day upstream or in a host's automation hands the effect.
namespace nonfinite
{
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();

struct BadValue
{
    const char* name;
    float value;
};

inline constexpr BadValue badValues[] = { { "NaN", nan }, { "+inf", infinity }, { "-inf", -infinity } };
} // namespace nonfinite
