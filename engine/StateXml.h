#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Reading the parameter tree's XML where it comes from outside the program:
// a host's project, the standalone program's settings, a preset file that a
// user downloaded, shared or edited by hand. The state restore and the
// user presets read it the same way.
namespace StateXml
{
// Larger than any preset this effect writes (about 1.5 KB) by three orders
// of magnitude; anything bigger is not one.
constexpr juce::int64 maximumFileSize = 1 << 20;

// The most '<' that parse lets through in a text. Each element the
// framework's recursive parser opens takes one, so it also bounds the levels
// open at once: far more than this effect writes (two levels, 18 '<'), and
// far fewer than the 1,600 or so levels that fill the 512 KB stack of a
// host's secondary thread (1,000 in a Debug build).
constexpr int maximumNesting = 256;

// The document element of UTF-8 text, which ends at its first zero byte;
// nothing for text that the framework's parser cannot be trusted with.
std::unique_ptr<juce::XmlElement> parse (const char* text, int numBytes);

// The document element of a whole file, read as the framework's XmlDocument
// reads one (a UTF-8 byte-order mark skipped, UTF-16 converted); nothing for
// a file that is missing, unreadable, larger than maximumFileSize, or whose
// text parse refuses.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

// Makes the element the tree's state. Values are read as the state restore
// reads them, and every parameter that the element does not name keeps its
// current value, also in the next save.
void replaceState (juce::AudioProcessorValueTreeState& apvts, const juce::XmlElement& xml);
} // namespace StateXml
