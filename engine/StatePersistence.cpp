#include "Processor.h"
#include "StateXml.h"

#include <algorithm>

namespace
{
constexpr juce::uint32 stateMagicNumber = 0x21324356;

// The text of a state block, or nothing when the block is not one.
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagicNumber)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength <= 0)
        return {};

    return StateXml::parse (bytes + 8, std::min (declaredLength, sizeInBytes - 8));
}
} // namespace

void QuillobrantineAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void QuillobrantineAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlock (data, sizeInBytes);

    // A block from any other source, or a damaged one, leaves the sound as it is.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (ParamIDs::treeType))
        return;

    StateXml::replaceState (apvts, *xml);
}
