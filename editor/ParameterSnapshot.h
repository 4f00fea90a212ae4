#pragma once

#include <array>

#include "Parameters.h"

// One value for each of the fifteen parameters, in the parameters' own units.
// The defaults are the parameters' own, read from their table. The choice
// indices are not limited here: whoever turns them back into parameter values
// limits or maps them.
struct ParameterSnapshot
{
    float effort = Parameters::defaultOf<ParamIDs::effort>;
    float motion = Parameters::defaultOf<ParamIDs::motion>;
    float space = Parameters::defaultOf<ParamIDs::space>;
    float glue = Parameters::defaultOf<ParamIDs::glue>;
    float width = Parameters::defaultOf<ParamIDs::width>;
    float output = Parameters::defaultOf<ParamIDs::output>;
    float mix = Parameters::defaultOf<ParamIDs::mix>;
    float reverseAmount = Parameters::defaultOf<ParamIDs::reverseAmount>;
    float glitchAmount = Parameters::defaultOf<ParamIDs::glitchAmount>;
    float microAmount = Parameters::defaultOf<ParamIDs::microAmount>;
    int character = (int) Parameters::defaultOf<ParamIDs::character>;
    int focus = (int) Parameters::defaultOf<ParamIDs::focus>;
    bool reverseGrain = Parameters::defaultOf<ParamIDs::reverseGrain> > 0.5f;
    bool glitch = Parameters::defaultOf<ParamIDs::glitch> > 0.5f;
    bool microLoop = Parameters::defaultOf<ParamIDs::microLoop> > 0.5f;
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
