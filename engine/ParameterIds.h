#pragma once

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
