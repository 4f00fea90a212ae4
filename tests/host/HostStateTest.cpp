/*
 * Checks how a hosted instance's state is saved and restored: from one instance to another, from a
 * stored file written by an earlier build, and in the byte layout the wrapper writes.
 * componentStateOf unwraps the component's state from the host blob, and the endian helpers read
 * 32-bit fields from it at given offsets. The layout is a 16-byte VstW header, a VST 2 bank header
 * up to offset 176, the processor's length-prefixed XML text, and a trailer ending in a private
 * value tree and its marker.
 */
#include <gtest/gtest.h>

#include "HostedPlugin.h"

namespace
{
// The component's own state inside the hosting side's wrapper blob, which
// JUCE keeps as base64 text in its element "IComponent".
juce::MemoryBlock componentStateOf (juce::AudioPluginInstance& instance)
{
    // The host blob is JUCE's binary XML; if it does not parse, or has no IComponent element, the
    // result is an empty block.
    juce::MemoryBlock hostBlob;
    instance.getStateInformation (hostBlob);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());

    if (xml == nullptr)
        return {};

    juce::MemoryBlock state;

    if (auto* component = xml->getChildByName ("IComponent"))
        state.fromBase64Encoding (component->getAllSubText());

    return state;
}

// Reads four bytes at offset as a big-endian 32-bit value; it does not check the block's size.
juce::uint32 bigEndianAt (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::bigEndianInt (static_cast<const char*> (block.getData()) + offset);
}

juce::uint32 littleEndianAt (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}

TEST (HostedState, AStateSavedByOneInstanceRestoresEveryParameterInAnother)
{
    auto first = hosted::load();
    auto second = hosted::load();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Away from every default, and on each parameter's step.
    const std::pair<const char*, float> values[] = {
        { "Effort", 0.81f },
        { "Motion", 0.12f },
        { "Space", 0.93f },
        { "Glue", 0.05f },
        { "Width", 0.875f },
        { "Output", 0.25f },
        { "Character", 0.8f },
        { "Focus", 1.0f },
        { "Mix", 0.66f },
        { "Reverse Grain", 1.0f },
        { "Reverse Grain Amount", 0.7f },
        { "Glitch", 1.0f },
        { "Glitch Amount", 0.44f },
        { "Micro Loop", 1.0f },
        { "Micro Loop Amount", 0.91f },
    };

    for (const auto& [name, value] : values)
    {
        auto* parameter = hosted::findParameter (*first, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
    }

    juce::MemoryBlock blob;
    first->getStateInformation (blob);
    // The whole host blob is passed on, so both the wrapper's part and the component's part are
    // restored.
    second->setStateInformation (blob.getData(), (int) blob.getSize());

    for (const auto& [name, value] : values)
    {
        SCOPED_TRACE (name);
        auto* restored = hosted::findParameter (*second, name);
        auto* saved = hosted::findParameter (*first, name);
        // The first check confirms the value was stored on its step as set, within 1e-3; the next
        // two compare the restored instance with the saved one, as a number and as displayed text.
        EXPECT_NEAR (saved->getValue(), value, 1.0e-3f);
        EXPECT_FLOAT_EQ (restored->getValue(), saved->getValue());
        EXPECT_EQ (restored->getCurrentValueAsText(), saved->getCurrentValueAsText());
    }

    // Byte equality shows that the second instance would now save exactly what the first one
    // saved.
    EXPECT_EQ (componentStateOf (*second), componentStateOf (*first));
}

// Written by version 2.12.7 when it was built on JUCE 7.0.5, with every
// parameter away from its default; it cannot be made again, which is its point.
TEST (HostedState, AStateSavedByTheEarlierBuildRestoresUnchanged)
{
    juce::MemoryBlock saved;
    ASSERT_TRUE (juce::File (QB_TEST_DATA_DIR).getChildFile ("host-state-2.12.7-juce7.bin").loadFileAsData (saved));

    auto instance = hosted::load();
    ASSERT_NE (instance, nullptr);
    instance->setStateInformation (saved.getData(), (int) saved.getSize());

    // Compared as displayed text rather than as normalised values, so a changed range or choice
    // list in this build would show up here.
    const std::pair<const char*, const char*> texts[] = {
        { "Effort", "0.810" },
        { "Motion", "0.120" },
        { "Space", "0.930" },
        { "Glue", "0.050" },
        { "Width", "1.750" },
        { "Output", "-12.00" },
        { "Character", "Dusty" },
        { "Focus", "Full" },
        { "Mix", "0.660" },
        { "Reverse Grain", "On" },
        { "Reverse Grain Amount", "0.700" },
        { "Glitch", "On" },
        { "Glitch Amount", "0.440" },
        { "Micro Loop", "On" },
        { "Micro Loop Amount", "0.910" },
        { "Bypass", "Off" },
    };

    for (const auto& [name, text] : texts)
    {
        auto* parameter = hosted::findParameter (*instance, name);
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String (text)) << name;
    }

    // The processor's own block comes back byte for byte, from offset 176 of
    // the component's state to the end of its text.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock before;
    before.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    const auto after = componentStateOf (*instance);

    constexpr size_t blockStart = 176;
    ASSERT_GT (before.getSize(), blockStart + 8);
    // Block length is 8 bytes of magic and length field, the text length read at offset 180, and
    // one terminating zero byte: a text of 1000 bytes gives a block of 1009 bytes from offset 176.
    const auto blockSize = 8 + (size_t) littleEndianAt (before, blockStart + 4) + 1;
    ASSERT_GE (after.getSize(), blockStart + blockSize);
    // Compared only up to the end of the text, so the bytes after it may differ from the stored
    // file.
    EXPECT_EQ (juce::MemoryBlock (static_cast<const char*> (after.getData()) + blockStart, blockSize),
               juce::MemoryBlock (static_cast<const char*> (before.getData()) + blockStart, blockSize));
}

TEST (HostedState, TheWrapperFramesTheProcessorsBlockInItsVst2BankAndItsOwnTrailer)
{
    auto instance = hosted::load();
    ASSERT_NE (instance, nullptr);

    for (const auto bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "not bypassed");
        // The bypass parameter is changed and the state read twice in one instance, so both the
        // header flag and the trailer's Bypass property must follow each change.
        instance->getBypassParameter()->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);

        const auto state = componentStateOf (*instance);
        ASSERT_GT (state.getSize(), (size_t) 176);

        // 'VstW' header: its size, its version and the bypass flag, big-endian.
        EXPECT_EQ (bigEndianAt (state, 0), juce::ByteOrder::bigEndianInt ("VstW"));
        EXPECT_EQ (bigEndianAt (state, 4), 8u);
        EXPECT_EQ (bigEndianAt (state, 8), 1u);
        EXPECT_EQ (bigEndianAt (state, 12), bypassed ? 1u : 0u);

        // The VST 2 bank of chunk type, 160 bytes from offset 16.
        const auto chunkSize = (juce::uint32) state.getSize() - 176;
        EXPECT_EQ (bigEndianAt (state, 16), juce::ByteOrder::bigEndianInt ("CcnK"));
        EXPECT_EQ (bigEndianAt (state, 20), 152 + chunkSize) << "byte size";
        EXPECT_EQ (bigEndianAt (state, 24), juce::ByteOrder::bigEndianInt ("FBCh"));
        EXPECT_EQ (bigEndianAt (state, 28), 2u) << "version";
        EXPECT_EQ (bigEndianAt (state, 32), juce::ByteOrder::bigEndianInt ("QlBr")) << "fxID";
        EXPECT_EQ (bigEndianAt (state, 36), 0x020C07u) << "fxVersion";
        // The chunk size at offset 172 is the last field of the 160-byte bank header.
        EXPECT_EQ (bigEndianAt (state, 172), chunkSize) << "chunk size";

        // The processor's own block.
        constexpr size_t blockStart = 176;
        // The chunk starts with a four-byte little-endian magic, followed by the text length at
        // offset 180; the text is the processor's parameters as XML.
        EXPECT_EQ (littleEndianAt (state, blockStart), 0x21324356u);
        const auto textLength = littleEndianAt (state, blockStart + 4);
        const auto* bytes = static_cast<const char*> (state.getData());
        const auto text = juce::String::fromUTF8 (bytes + blockStart + 8, (int) textLength);
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PARAM id=\"character\""));
        EXPECT_TRUE (text.endsWith ("<PARAM id=\"width\" value=\"1.180000066757202\"/></PARAMETERS>"));
        // The block ends after magic and length (8 bytes), the text and one zero byte, which is
        // checked at blockEnd - 1; the assert keeps the 8-byte read at blockEnd inside the state.
        const auto blockEnd = blockStart + 8 + textLength + 1;
        ASSERT_LT (blockEnd + 8, state.getSize());
        EXPECT_EQ (bytes[blockEnd - 1], 0);

        // JUCE's trailer: eight zero bytes, its private tree with "Bypass",
        // that tree's size and the marker.
        EXPECT_EQ (juce::ByteOrder::littleEndianInt64 (bytes + blockEnd), 0u);

        const juce::String marker ("JUCEPrivateData");
        // The marker is the last 15 bytes of the state, and the tree's 64-bit size sits in the 8
        // bytes before it.
        const auto markerStart = state.getSize() - (size_t) marker.length();
        EXPECT_EQ (juce::String (bytes + markerStart, (size_t) marker.length()), marker);

        const auto treeSize = juce::ByteOrder::littleEndianInt64 (bytes + markerStart - 8);
        // The tree must exactly fill the gap between the eight zero bytes after blockEnd and the
        // size field: blockEnd 1000 and markerStart 1200 give 1200 - 8 - 1008 = 184 bytes.
        EXPECT_EQ ((size_t) treeSize, markerStart - 8 - (blockEnd + 8));

        // The tree is parsed from that gap; its type must be the marker name, and its Bypass
        // property must match the value set above.
        const auto tree = juce::ValueTree::readFromData (bytes + blockEnd + 8, (size_t) treeSize);
        EXPECT_EQ (tree.getType().toString(), marker);
        EXPECT_EQ ((bool) tree.getProperty ("Bypass"), bypassed);
    }
}
} // namespace
