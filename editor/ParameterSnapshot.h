#pragma once

#include <array>

#include "ParameterIds.h"

// One value for each of the fifteen parameters, in the parameters' own units.
// The defaults are the parameters' own. The choice indices are not limited
// here: whoever turns them back into parameter values limits or maps them.
struct ParameterSnapshot
{
    float effort = 0.37f;
    float motion = 0.42f;
    float space = 0.28f;
    float glue = 0.56f;
    float width = 1.18f;
    float output = 0.0f;
    float mix = 1.0f;
    float reverseAmount = 0.26f;
    float glitchAmount = 0.18f;
    float microAmount = 0.24f;
    int character = 0;
    int focus = 1;
    bool reverseGrain = false;
    bool glitch = false;
    bool microLoop = false;
};

// The ten continuous fields with their parameters, in the order in which
// they are read and written.
struct ContinuousSnapshotField
{
    const char* parameterID;
    float ParameterSnapshot::*field;
};

inline constexpr std::array<ContinuousSnapshotField, 10> continuousSnapshotFields { {
    { ParamIDs::effort, &ParameterSnapshot::effort },
    { ParamIDs::motion, &ParameterSnapshot::motion },
    { ParamIDs::space, &ParameterSnapshot::space },
    { ParamIDs::glue, &ParameterSnapshot::glue },
    { ParamIDs::width, &ParameterSnapshot::width },
    { ParamIDs::output, &ParameterSnapshot::output },
    { ParamIDs::mix, &ParameterSnapshot::mix },
    { ParamIDs::reverseAmount, &ParameterSnapshot::reverseAmount },
    { ParamIDs::glitchAmount, &ParameterSnapshot::glitchAmount },
    { ParamIDs::microAmount, &ParameterSnapshot::microAmount },
} };
