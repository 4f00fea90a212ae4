// The two VST 2 bank structures that JUCE's VST 3 wrapper needs when it is
// built to replace a VST 2 version of a plug-in (JUCE_VST3_CAN_REPLACE_VST2).
// The wrapper includes this file inside its own namespace and uses only
// these layouts to write and read the 'CcnK' / 'FBCh' block of its state.
#pragma once

#include <cstddef>
#include <cstdint>

struct fxProgram
{
    int32_t chunkMagic;
    int32_t byteSize;
    int32_t fxMagic;
    int32_t version;
    int32_t fxID;
    int32_t fxVersion;
    int32_t numParams;
    char prgName[28];

    union
    {
        float params[1];

        struct
        {
            int32_t size;
            char chunk[1];
        } data;
    } content;
};

struct fxBank
{
    int32_t chunkMagic;
    int32_t byteSize;
    int32_t fxMagic;
    int32_t version;
    int32_t fxID;
    int32_t fxVersion;
    int32_t numPrograms;
    char future[128];

    union
    {
        fxProgram programs[1];

        struct
        {
            int32_t size;
            char chunk[1];
        } data;
    } content;
};

static_assert (offsetof (fxBank, content) == 156, "the bank header is 156 bytes long");
