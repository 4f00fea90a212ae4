#include "StateXml.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace
{
const juce::Identifier parameterType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// The framework's parser recurses once per element it opens, and each one it
// opens takes a '<' of the text, also one in an entity's name that it reads as
// elements, which is a piece of the same text. With no document type nothing
// it reads adds a '<', so their count bounds its depth however the tags are
// written or damaged.
bool mayNestTooDeeply (std::string_view text) noexcept
{
    return std::count (text.begin(), text.end(), '<') > StateXml::maximumNesting;
}

// An entity whose name begins with '<' the parser reads as elements, from a
// copy of the name, and it may step past the end of that copy. The
// framework's writer escapes every '&', so no save holds one.
bool hasMarkupAsEntityName (std::string_view text) noexcept
{
    return text.find ("&<") != std::string_view::npos;
}

// Processing instructions other than the XML declaration: the framework's
// parser loops for ever on one that is followed by text inside an element.
bool hasProcessingInstruction (const juce::String& text)
{
    auto from = 0;

    if (text.trimStart().startsWith ("<?xml"))
        from = text.indexOf ("<?") + 2;

    return text.indexOf (from, "<?") >= 0;
}

// A hexadecimal character reference ("&#x41") cut off by the end of the text:
// the parser steps over the character that ends the digits, which is then
// the text's terminating zero.
bool endsInHexReference (const juce::String& text)
{
    const auto start = text.lastIndexOf ("&#");

    if (start < 0)
        return false;

    const auto rest = text.substring (start + 2);

    return (rest.startsWithChar ('x') || rest.startsWithChar ('X'))
           && rest.length() <= 9
           && rest.substring (1).containsOnly ("0123456789abcdefABCDEF");
}

// UTF-8 in its one valid form. The framework's own check lets overlong forms
// through, and the framework copies them by bytes in one place and by
// characters in another, so names holding them shrink at every save.
bool isValidUtf8 (const char* text, int length) noexcept
{
    for (int i = 0; i < length;)
    {
        const auto lead = (juce::uint8) text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        juce::uint8 secondLow = 0x80, secondHigh = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead == 0xe0)
        {
            extra = 2;
            secondLow = 0xa0;
        }
        else if (lead == 0xed)
        {
            extra = 2;
            secondHigh = 0x9f;
        }
        else if (lead >= 0xe1 && lead <= 0xef)
            extra = 2;
        else if (lead == 0xf0)
        {
            extra = 3;
            secondLow = 0x90;
        }
        else if (lead >= 0xf1 && lead <= 0xf3)
            extra = 3;
        else if (lead == 0xf4)
        {
            extra = 3;
            secondHigh = 0x8f;
        }
        else
            return false;

        if (length - i <= extra)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto next = (juce::uint8) text[i + k];

            if (next < (k == 1 ? secondLow : 0x80) || next > (k == 1 ? secondHigh : 0xbf))
                return false;
        }

        i += extra + 1;
    }

    return true;
}

// As juce::ValueTree::fromXml, except that text content, which a tree cannot
// hold, is left out, and a repeated attribute keeps its last value, which is
// what the next save would write.
juce::ValueTree treeFromXml (const juce::XmlElement& xml)
{
    juce::ValueTree tree (xml.getTagName());

    for (int i = 0; i < xml.getNumAttributes(); ++i)
    {
        const auto& name = xml.getAttributeName (i);
        const auto& text = xml.getAttributeValue (i);
        juce::MemoryBlock binary;

        if (name.startsWith ("base64:") && name.length() > 7 && binary.fromBase64Encoding (text))
            tree.setProperty (name.substring (7), binary, nullptr);
        else
            tree.setProperty (name, text, nullptr);
    }

    for (auto* child : xml.getChildIterator())
        if (! child->isTextElement())
            tree.appendChild (treeFromXml (*child), nullptr);

    return tree;
}

bool beginsWithNumber (juce::String::CharPointerType text) noexcept
{
    text.incrementToEndOfWhitespace();

    if (*text == '+' || *text == '-')
        ++text;

    if (*text == '.')
        ++text;

    return juce::CharacterFunctions::isDigit (*text);
}

// The framework reads "nan", "inf" and the like as numbers too; NaN would
// slip past every clamp into the audio.
void makeValueReadable (juce::ValueTree& child)
{
    const auto* value = child.getPropertyPointer (valueProperty);

    if (value == nullptr)
        return;

    const auto number = (double) *value;

    if (std::isnan (number)
        || (value->isString() && ! juce::exactlyEqual (number, 0.0) && ! beginsWithNumber (value->toString().getCharPointer())))
        child.setProperty (valueProperty, 0.0, nullptr);
}
} // namespace

namespace StateXml
{
std::unique_ptr<juce::XmlElement> parse (const char* text, int numBytes)
{
    if (text == nullptr || numBytes <= 0)
        return {};

    const auto textLength = (int) (std::find (text, text + numBytes, '\0') - text);

    // The framework's parser trusts its text: a broken multi-byte sequence, a
    // cut-off character reference or markup as an entity's name lets it step
    // past the end of the text, the entities of a document type are expanded
    // with no limit on their recursion (and may name other files to read),
    // and deep nesting or a stray processing instruction stops it with no
    // stack or no end. None of these is ever written by this effect.
    const std::string_view bytes (text, (size_t) textLength);

    if (! isValidUtf8 (text, textLength) || mayNestTooDeeply (bytes) || hasMarkupAsEntityName (bytes))
        return {};

    const auto xmlText = juce::String::fromUTF8 (text, textLength);

    if (xmlText.contains ("<!DOCTYPE") || hasProcessingInstruction (xmlText) || endsInHexReference (xmlText))
        return {};

    return juce::parseXML (xmlText);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    // Checked before reading, so that a huge file is never loaded at all.
    if (! file.existsAsFile() || file.getSize() > maximumFileSize)
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    // The file may have grown since its size was taken.
    juce::MemoryBlock data;

    if ((juce::int64) in.readIntoMemoryBlock (data, (juce::pointer_sized_int) (maximumFileSize + 1)) > maximumFileSize)
        return {};

    const auto* bytes = static_cast<const char*> (data.getData());
    const auto size = (int) data.getSize();

    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
    {
        const auto converted = juce::String::createStringFromData (bytes, size);
        return parse (converted.toRawUTF8(), (int) converted.getNumBytesAsUTF8());
    }

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
        return parse (bytes + 3, size - 3);

    return parse (bytes, size);
}

void replaceState (juce::AudioProcessorValueTreeState& apvts, const juce::XmlElement& xml)
{
    auto tree = treeFromXml (xml);
    juce::StringArray named;

    for (auto child : tree)
    {
        const auto id = child.getProperty (idProperty).toString();

        if (apvts.getParameter (id) != nullptr)
        {
            makeValueReadable (child);
            named.addIfNotAlreadyThere (id);
        }
    }

    // A parameter that the element does not name keeps its value. Writing
    // that value into its new element now, rather than when it next changes,
    // keeps the next save from storing it without one, which would restore
    // as the default.
    juce::StringArray missing;

    for (auto* parameter : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! named.contains (ranged->paramID))
                missing.add (ranged->paramID);

    missing.sort (false);

    for (const auto& id : missing)
    {
        juce::ValueTree child (parameterType);
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, apvts.getRawParameterValue (id)->load(), nullptr);
        tree.appendChild (child, nullptr);
    }

    apvts.replaceState (tree);
}
} // namespace StateXml
