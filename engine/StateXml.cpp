#include "StateXml.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
const juce::Identifier parameterType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// Walks the text step by step as the framework's XmlDocument reads it (the
// same tests on the same characters, so that both agree on where every tag,
// quoted value, comment and CDATA section ends, also in damaged text) and
// counts the elements it is inside at once; nothing is built. The parser
// recurses once per open element, so this count is the depth of its stack.
// Once the parser has run out of text it opens no more elements, and after
// the document element it reads nothing, so the walk ends there too. It
// follows the parser of JUCE 8.0.6 (juce_XmlDocument.cpp): another version's
// parser must be compared with it, step by step. A document type, whose
// entities may expand to any markup, is refused before the walk.
class ParserWalk
{
public:
    explicit ParserWalk (juce::String::CharPointerType text) noexcept
        : input (text)
    {
    }

    // True when the parser would be inside more than the limit of elements at
    // once, or would go where this walk does not follow it.
    bool nestsTooDeeply() noexcept
    {
        skipNextWhiteSpace();

        if (outOfData)
            return false;

        int depth = 1;
        auto tag = readStartTag();

        if (tag != Tag::withChildren)
            return tag == Tag::refused;

        // Reading the children of the innermost open element.
        for (;;)
        {
            const auto beforeWhiteSpace = input;
            skipNextWhiteSpace();

            if (outOfData)
                return false;

            if (*input != '<')
            {
                // Text, read from before the white space that was skipped.
                input = beforeWhiteSpace;
                const auto step = readText();

                if (step != Step::carryOn)
                    return step == Step::refused;

                // Text that begins with a processing instruction: the parser
                // skips it as white space, steps back and reads it again for ever.
                if (input == beforeWhiteSpace)
                    return true;

                continue;
            }

            if (input[1] == '/')
            {
                // An end tag ends at its first '>', quotes or not. With none
                // left, every open element ends at this one.
                const auto close = input.indexOf ((juce::juce_wchar) '>');

                if (close < 0)
                    return false;

                input += close + 1;

                if (--depth == 0)
                    return false;

                continue;
            }

            if (input[1] == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
            {
                input += 9;
                const auto close = input.indexOf (juce::CharPointer_ASCII ("]]>"));

                if (close < 0)
                    return false;

                input += close + 3;
                continue;
            }

            if (++depth > StateXml::maximumNesting)
                return true;

            switch (readStartTag())
            {
                case Tag::withChildren:
                    break;

                case Tag::childless:
                    --depth;
                    break;

                // No element: the parser gives up on the children of the
                // element around it, which ends there.
                case Tag::none:
                    depth -= 2;

                    if (depth == 0)
                        return false;

                    break;

                case Tag::outOfData:
                    return false;

                case Tag::refused:
                    return true;
            }
        }
    }

private:
    enum class Step
    {
        carryOn,
        outOfData,
        refused
    };

    enum class Tag
    {
        withChildren,
        childless,
        none,
        outOfData,
        refused
    };

    // The parser's own test for the characters of names.
    static bool isIdentifierChar (juce::juce_wchar c) noexcept
    {
        static constexpr juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

        if ((int) c < (int) std::size (legalChars) * 32)
            return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;

        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static juce::String::CharPointerType endOfName (juce::String::CharPointerType p) noexcept
    {
        while (isIdentifierChar (*p))
            ++p;

        return p;
    }

    juce::juce_wchar readNextChar() noexcept
    {
        const auto c = input.getAndAdvance();

        if (c == 0)
        {
            outOfData = true;
            --input;
        }

        return c;
    }

    // White space, comments and processing instructions.
    void skipNextWhiteSpace() noexcept
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                return;
            }

            if (*input != '<')
                return;

            const char* end = nullptr;

            if (input[1] == '!' && input[2] == '-' && input[3] == '-')
            {
                input += 4;
                end = "-->";
            }
            else if (input[1] == '?')
            {
                input += 2;
                end = "?>";
            }
            else
            {
                return;
            }

            const auto close = input.indexOf (juce::CharPointer_ASCII (end));

            if (close < 0)
            {
                outOfData = true;
                return;
            }

            input += close + (int) std::strlen (end);
        }
    }

    // From '&' to where the parser's reading of an entity leaves off.
    Step readEntity (bool inText) noexcept
    {
        ++input;

        for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (name);

            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
            {
                input += length;
                return Step::carryOn;
            }
        }

        if (*input == '#')
        {
            ++input;

            if (*input == 'x' || *input == 'X')
            {
                ++input;

                for (int numChars = 0; input[0] != ';'; ++input)
                {
                    if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++numChars > 8)
                    {
                        // The parser steps over the character that stops the
                        // digits, also over the end of the text.
                        if (input[0] == 0)
                            return Step::refused;

                        break;
                    }
                }

                ++input;
            }
            else if (input[0] >= '0' && input[0] <= '9')
            {
                // Any characters count as digits here, quotes and '<' too.
                for (int numChars = 0;; ++input)
                {
                    if (input[0] == 0)
                        return Step::carryOn;

                    if (input[0] == ';' || ++numChars > 12)
                        break;
                }

                ++input;
            }

            return Step::carryOn;
        }

        const auto close = input.indexOf ((juce::juce_wchar) ';');

        if (close < 0)
        {
            outOfData = true;
            return Step::outOfData;
        }

        // With no document type, an unknown entity stands for its own name;
        // in text, one that begins with '<' is parsed as elements, from a copy
        // of the name, which this walk does not follow.
        if (inText && *input == '<')
            return Step::refused;

        input += close + 1;
        return Step::carryOn;
    }

    // From the opening quote to after the closing one.
    Step readQuotedString() noexcept
    {
        const auto quote = readNextChar();

        for (;;)
        {
            const auto c = readNextChar();

            if (outOfData)
                return Step::outOfData;

            if (c == quote)
                return Step::carryOn;

            --input;

            if (c == '&')
            {
                const auto step = readEntity (false);

                if (step != Step::carryOn)
                    return step;

                continue;
            }

            for (;; ++input)
            {
                const auto character = *input;

                if (character == quote)
                {
                    ++input;
                    return Step::carryOn;
                }

                if (character == '&')
                    break;

                if (character == 0)
                {
                    outOfData = true;
                    return Step::outOfData;
                }
            }
        }
    }

    // An element's start tag, up to where the parser either reads its
    // children or leaves it without.
    Tag readStartTag() noexcept
    {
        skipNextWhiteSpace();

        if (outOfData)
            return Tag::outOfData;

        if (*input != '<')
            return Tag::none;

        ++input;
        auto end = endOfName (input);

        if (end == input)
        {
            skipNextWhiteSpace();

            if (outOfData)
                return Tag::outOfData;

            end = endOfName (input);

            if (end == input)
                return Tag::none;
        }

        input = end;

        // Attributes; anything that is none ends the element there, without children.
        for (;;)
        {
            skipNextWhiteSpace();

            if (outOfData)
                return Tag::outOfData;

            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return Tag::childless;
            }

            if (c == '>')
            {
                ++input;
                return Tag::withChildren;
            }

            if (! isIdentifierChar (c))
                return Tag::childless;

            input = endOfName (input);
            skipNextWhiteSpace();

            if (outOfData)
                return Tag::outOfData;

            if (readNextChar() != '=')
                return outOfData ? Tag::outOfData : Tag::childless;

            skipNextWhiteSpace();

            if (outOfData)
                return Tag::outOfData;

            if (*input != '"' && *input != '\'')
                return Tag::childless;

            const auto step = readQuotedString();

            if (step == Step::outOfData)
                return Tag::outOfData;

            if (step == Step::refused)
                return Tag::refused;
        }
    }

    // Text between tags, up to the next '<' that begins no comment.
    Step readText() noexcept
    {
        for (;;)
        {
            const auto c = *input;

            if (c == 0)
            {
                outOfData = true;
                return Step::outOfData;
            }

            if (c == '<')
            {
                if (! (input[1] == '!' && input[2] == '-' && input[3] == '-'))
                    return Step::carryOn;

                input += 4;
                const auto close = input.indexOf (juce::CharPointer_ASCII ("-->"));

                if (close < 0)
                {
                    outOfData = true;
                    return Step::outOfData;
                }

                input += close + 3;
                continue;
            }

            if (c == '&')
            {
                const auto step = readEntity (true);

                if (step != Step::carryOn)
                    return step;

                continue;
            }

            while (*input != '<' && *input != '&' && *input != 0)
                ++input;
        }
    }

    juce::String::CharPointerType input;
    bool outOfData = false;
};

bool nestsTooDeeply (juce::String::CharPointerType text) noexcept
{
    return ParserWalk (text).nestsTooDeeply();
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

    // The framework's parser trusts its text: a broken multi-byte sequence or
    // a cut-off character reference lets it step past the end of the text,
    // the entities of a document type are expanded with no limit on their
    // recursion (and may name other files to read), and deep nesting or a
    // stray processing instruction stops it with no stack or no end. None of
    // these is ever written by this effect.
    if (! isValidUtf8 (text, textLength))
        return {};

    const auto xmlText = juce::String::fromUTF8 (text, textLength);

    if (xmlText.contains ("<!DOCTYPE") || hasProcessingInstruction (xmlText) || endsInHexReference (xmlText)
        || nestsTooDeeply (xmlText.getCharPointer()))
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
