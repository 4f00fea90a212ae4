#pragma once

#include <array>
#include <string_view>

// The parameters' permanent identities. Hosts, saved states and preset files
// address the parameters by these strings, so they never change; the engine
// and the editor spell them only through these constants.
namespace ParamIDs
{
inline constexpr const char* effort = "effort";
inline constexpr const char* motion = "motion";
inline constexpr const char* space = "space";
inline constexpr const char* glue = "glue";
inline constexpr const char* width = "width";
inline constexpr const char* output = "output";
inline constexpr const char* character = "character";
inline constexpr const char* focus = "focus";
inline constexpr const char* mix = "mix";
inline constexpr const char* reverseGrain = "reverseGrain";
inline constexpr const char* reverseAmount = "reverseAmount";
inline constexpr const char* glitch = "glitch";
inline constexpr const char* glitchAmount = "glitchAmount";
inline constexpr const char* microLoop = "microLoop";
inline constexpr const char* microAmount = "microAmount";

// The parameter tree's type, the root element of every saved state and
// preset file. Restores compare against this constant rather than the live
// tree's type, which a restore on another thread may be replacing.
inline constexpr const char* treeType = "PARAMETERS";
} // namespace ParamIDs

namespace CharacterIndex
{
enum
{
    warm = 0,
    wide,
    deep,
    alive,
    dusty,
    strange
};
} // namespace CharacterIndex

namespace FocusIndex
{
enum
{
    transient = 0,
    body,
    air,
    full
};
} // namespace FocusIndex

// The fifteen parameters as hosts see them, in the order in which they are
// created and listed. The layout, the engine's smoothed start values and the
// editor's defaults all read their values here, so a default is changed in
// one row.
namespace Parameters
{
enum class Kind
{
    continuous,
    choice,
    toggle
};

inline constexpr const char* characterNames[] = { "Warm", "Wide", "Deep", "Alive", "Dusty", "Strange" };
inline constexpr const char* focusNames[] = { "Transient", "Body", "Air", "Full" };

// A choice's range ends at its last index, so its texts alone say how many there are.
template <size_t numChoices>
constexpr float lastIndexOf (const char* const (&)[numChoices])
{
    return (float) (numChoices - 1);
}

struct Definition
{
    const char* id;
    const char* name;
    Kind kind;
    // In the parameter's own units: a choice's range and default are indices,
    // a switch's are 0 and 1.
    float start, end, step;
    float defaultValue;
    const char* const* choiceNames = nullptr;
};

// clang-format off
inline constexpr std::array<Definition, 15> table { {
    { ParamIDs::effort,        "Effort",               Kind::continuous,   0.0f,  1.0f, 0.001f, 0.37f },
    { ParamIDs::motion,        "Motion",               Kind::continuous,   0.0f,  1.0f, 0.001f, 0.42f },
    { ParamIDs::space,         "Space",                Kind::continuous,   0.0f,  1.0f, 0.001f, 0.28f },
    { ParamIDs::glue,          "Glue",                 Kind::continuous,   0.0f,  1.0f, 0.001f, 0.56f },
    { ParamIDs::width,         "Width",                Kind::continuous,   0.0f,  2.0f, 0.001f, 1.18f },
    { ParamIDs::output,        "Output",               Kind::continuous, -24.0f, 24.0f, 0.01f,  0.0f },
    { ParamIDs::character,     "Character",            Kind::choice,       0.0f,  lastIndexOf (characterNames), 1.0f, CharacterIndex::warm, characterNames },
    { ParamIDs::focus,         "Focus",                Kind::choice,       0.0f,  lastIndexOf (focusNames), 1.0f, FocusIndex::body, focusNames },
    { ParamIDs::mix,           "Mix",                  Kind::continuous,   0.0f,  1.0f, 0.001f, 1.0f },
    { ParamIDs::reverseGrain,  "Reverse Grain",        Kind::toggle,       0.0f,  1.0f, 1.0f,   0.0f },
    { ParamIDs::reverseAmount, "Reverse Grain Amount", Kind::continuous,   0.0f,  1.0f, 0.001f, 0.26f },
    { ParamIDs::glitch,        "Glitch",               Kind::toggle,       0.0f,  1.0f, 1.0f,   0.0f },
    { ParamIDs::glitchAmount,  "Glitch Amount",        Kind::continuous,   0.0f,  1.0f, 0.001f, 0.18f },
    { ParamIDs::microLoop,     "Micro Loop",           Kind::toggle,       0.0f,  1.0f, 1.0f,   0.0f },
    { ParamIDs::microAmount,   "Micro Loop Amount",    Kind::continuous,   0.0f,  1.0f, 0.001f, 0.24f },
} };
// clang-format on

// The row of the parameter with this identifier. Only ever evaluated while
// compiling (see defaultOf), where an identifier that the table does not hold
// stops the build.
constexpr const Definition& definitionOf (std::string_view id)
{
    for (const auto& definition : table)
        if (id == definition.id)
            return definition;

    throw "no such parameter";
}

// A parameter's default in its own units, for example
// Parameters::defaultOf<ParamIDs::effort>.
template <const char* const& id>
inline constexpr float defaultOf = definitionOf (id).defaultValue;
} // namespace Parameters
