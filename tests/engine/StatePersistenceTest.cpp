/*
 * Checks how the processor writes and reads its state block: an 8-byte header holding a magic
 * number and a text length, XML text with a PARAMETERS root and one PARAM child per parameter,
 * then a zero byte. Helpers frame arbitrary text as such a block, save and restore through
 * getStateInformation and setStateInformation, and compare every parameter's raw value at once.
 * The cases cover the exact saved bytes, round trips, blocks that must be refused without any
 * change, the '<' limit from StateXml, the clamping and parsing of values, unknown content carried
 * into the next save, and a fuzz run over malformed blocks. A stored block from the test data
 * directory must restore and then save byte for byte.
 */
#include <gtest/gtest.h>

#include "HiddenNesting.h"
#include "Signals.h"
#include "StandardErrorCapture.h"
#include "StateXml.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

namespace
{
// All fifteen parameter ids in ascending order, the order in which a fresh processor saves them.
const char* const allIds[] = { ParamIDs::character, ParamIDs::effort, ParamIDs::focus, ParamIDs::glitch,
                               ParamIDs::glitchAmount, ParamIDs::glue, ParamIDs::microAmount, ParamIDs::microLoop,
                               ParamIDs::mix, ParamIDs::motion, ParamIDs::output, ParamIDs::reverseAmount,
                               ParamIDs::reverseGrain, ParamIDs::space, ParamIDs::width };

// The declaration as the saved text begins, including the space before the root element.
const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// A state block as the processor writes it, around any text, with the
// text's own length unless another is given.
juce::MemoryBlock blockOf (const std::string& text, std::optional<juce::uint32> declaredLength = {})
{
    // Writes the magic number, the length as a 32-bit little-endian integer, the text bytes and
    // then one zero byte that the length does not count.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    // declaredLength lets a case write any length, passed through as the same 32 bits, negative or
    // oversized ones included.
    out.writeInt ((int) declaredLength.value_or ((juce::uint32) text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return block;
}

juce::MemoryBlock blockOf (const juce::String& text, std::optional<juce::uint32> declaredLength = {})
{
    return blockOf (text.toStdString(), declaredLength);
}

// Builds a block byte by byte with no header written for it, for blocks that blockOf would never
// produce.
juce::MemoryBlock bytesOf (std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;

    for (auto b : bytes)
        block.append (&b, 1);

    return block;
}

juce::MemoryBlock save (QuillobrantineAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (QuillobrantineAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

juce::String textOf (const juce::MemoryBlock& block)
{
    // Skips the 8 header bytes and leaves out the trailing zero, hence size - 9; this only fits
    // blocks that end in that zero.
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::parseXML (textOf (block));
}

// Raw values keyed by id, so two processors, or one processor at two moments, compare with a
// single map equality.
std::map<juce::String, float> valuesOf (const QuillobrantineAudioProcessor& p)
{
    std::map<juce::String, float> values;

    for (auto* id : allIds)
        values[id] = signals::raw (p, id);

    return values;
}

// Values go into the text unescaped, so a case can pass any text as a value; root lets a case give
// the root element another name.
juce::String paramsXml (std::initializer_list<std::pair<const char*, const char*>> params, const juce::String& root = "PARAMETERS")
{
    juce::String text;
    text << declaration << "<" << root << ">";

    for (const auto& [id, value] : params)
        text << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";

    return text << "</" << root << ">";
}

// A processor whose every parameter is away from its default, so that a
// restore that touches a parameter shows.
struct StateFixture : ::testing::Test
{
    StateFixture()
    {
        // Every parameter is set away from its default, e.g. effort 0.81 against 0.37 and width
        // 1.75 against 1.18.
        const std::pair<const char*, float> values[] = {
            { ParamIDs::effort, 0.81f },
            { ParamIDs::motion, 0.12f },
            { ParamIDs::space, 0.93f },
            { ParamIDs::glue, 0.05f },
            { ParamIDs::width, 1.75f },
            { ParamIDs::output, -7.5f },
            { ParamIDs::character, 4.0f },
            { ParamIDs::focus, 3.0f },
            { ParamIDs::mix, 0.66f },
            { ParamIDs::reverseGrain, 1.0f },
            { ParamIDs::reverseAmount, 0.7f },
            { ParamIDs::glitch, 1.0f },
            { ParamIDs::glitchAmount, 0.44f },
            { ParamIDs::microLoop, 1.0f },
            { ParamIDs::microAmount, 0.91f },
        };

        for (const auto& [id, value] : values)
            signals::setParameter (processor, id, value);
    }

    QuillobrantineAudioProcessor processor;
};

TEST (StatePersistence, AFreshProcessorSavesItsDefaultsInAscendingIdentifierOrder)
{
    QuillobrantineAudioProcessor p;
    const auto block = save (p);

    // The values are the defaults as floats widened to double, in the
    // framework's text for doubles; print textOf (block) to regenerate.
    const juce::String expectedText = juce::String (declaration)
                                      + "<PARAMETERS>"
                                        "<PARAM id=\"character\" value=\"0.0\"/>"
                                        "<PARAM id=\"effort\" value=\"0.3700000047683716\"/>"
                                        "<PARAM id=\"focus\" value=\"1.0\"/>"
                                        "<PARAM id=\"glitch\" value=\"0.0\"/>"
                                        "<PARAM id=\"glitchAmount\" value=\"0.1800000071525574\"/>"
                                        "<PARAM id=\"glue\" value=\"0.5600000023841858\"/>"
                                        "<PARAM id=\"microAmount\" value=\"0.2400000095367432\"/>"
                                        "<PARAM id=\"microLoop\" value=\"0.0\"/>"
                                        "<PARAM id=\"mix\" value=\"1.0\"/>"
                                        "<PARAM id=\"motion\" value=\"0.4200000166893005\"/>"
                                        "<PARAM id=\"output\" value=\"0.0\"/>"
                                        "<PARAM id=\"reverseAmount\" value=\"0.2600000202655792\"/>"
                                        "<PARAM id=\"reverseGrain\" value=\"0.0\"/>"
                                        "<PARAM id=\"space\" value=\"0.2800000011920929\"/>"
                                        "<PARAM id=\"width\" value=\"1.180000066757202\"/>"
                                        "</PARAMETERS>";

    // The saved block must equal the expected text framed by blockOf, header and zero byte
    // included.
    EXPECT_EQ (block, blockOf (expectedText));

    // The header is also checked as single bytes, which pins the byte order independently of the
    // machine.
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The declared length counts only the text: the total size less the 8 header bytes and the
    // final zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The destination's old contents go.
    juce::MemoryBlock destination (5000, true);
    p.getStateInformation (destination);
    EXPECT_EQ (destination, block);
}

TEST_F (StateFixture, ARestoreBringsBackEverySavedValueAndSavesTheSameBlockAgain)
{
    const auto saved = save (processor);
    const auto savedValues = valuesOf (processor);

    QuillobrantineAudioProcessor defaults;
    // Every parameter is reset to a fresh processor's raw value, and the ASSERT_NE that follows
    // guards that this really changed something.
    for (auto* id : allIds)
        signals::setParameter (processor, id, signals::raw (defaults, id));

    ASSERT_NE (valuesOf (processor), savedValues);

    restore (processor, saved);
    EXPECT_EQ (valuesOf (processor), savedValues);
    // A second save yields the identical block, so a restore keeps everything the save wrote.
    EXPECT_EQ (save (processor), saved);

    // The same block restored into an untouched processor gives the same values and the same
    // bytes.
    QuillobrantineAudioProcessor other;
    restore (other, saved);
    EXPECT_EQ (valuesOf (other), savedValues);
    EXPECT_EQ (save (other), saved);
}

TEST_F (StateFixture, BlocksThatAreNoStateChangeNothing)
{
    // Something beyond the parameters, so that a replaced tree would show.
    restore (processor, blockOf (textOf (save (processor)).replace ("<PARAMETERS>", "<PARAMETERS userPresetName=\"Kept\">")));

    // Well-formed text that most cases below damage in one way.
    const auto valid = paramsXml ({ { ParamIDs::width, "0.25" }, { ParamIDs::effort, "0.5" } });
    auto wrongMagic = blockOf (valid);
    // Changing one header byte breaks the magic number while the text stays valid.
    static_cast<char*> (wrongMagic.getData())[3] = 0x22;

    juce::String deep (declaration);
    // 100000 unclosed levels, deep enough to exhaust the stack of a parser that recurses per
    // level.
    deep << "<PARAMETERS>" << juce::String::repeatedString ("<a>", 100000);

    // Two shapes from the shared hidden-nesting list, one taken by position and one found by its
    // name.
    const auto& quoteInEndTag = hiddenNesting::cases[0];
    const auto& swallowedEndTag = *std::find_if (std::begin (hiddenNesting::cases), std::end (hiddenNesting::cases), [] (const auto& c)
                                                 { return juce::String (c.name).contains ("end tag swallowed"); });

    // Text with 5000 properly closed levels behind an opening the case gives, such as a comment or
    // a CDATA section that never closes.
    auto unclosedBefore = [] (const char* what)
    {
        return blockOf (std::string (declaration) + "<PARAMETERS>" + what + juce::String::repeatedString ("<a>", 5000).toStdString()
                        + juce::String::repeatedString ("</a>", 5000).toStdString() + "</PARAMETERS>");
    };

    juce::String billionLaughs (declaration);
    // A document type declaring an entity that refers to another entity, used in a root attribute.
    billionLaughs << "<!DOCTYPE PARAMETERS [<!ENTITY x \"&ax;\">]><PARAMETERS userPresetName=\"&x;\"/>";

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        // How many bytes setStateInformation is told about; -1 stands for the block's full size.
        int size;
    };

    // Every block here must leave the processor as it was: sizes 0 and 8 give no text, lengths of
    // zero, negative or with the top bit set are refused, and 60 ends the text inside the first
    // PARAM element; the rest break the magic number, the UTF-8, the XML, the root name or the
    // nesting limit.
    const Case cases[] = {
        { "size 0", blockOf (valid), 0 },
        { "size 8", blockOf (valid), 8 },
        { "wrong magic number", wrongMagic, -1 },
        { "length 0", blockOf (valid, 0), -1 },
        { "negative length", blockOf (valid, (juce::uint32) -5), -1 },
        { "length with the top bit set", blockOf (valid, 0x80000000u), -1 },
        { "length that cuts the text short", blockOf (valid, 60), -1 },
        { "no text", blockOf (std::string()), -1 },
        { "text that is no XML", blockOf (std::string ("width=0.25")), -1 },
        { "a zero byte inside the root element", blockOf (valid.toStdString().insert ((size_t) valid.indexOf ("<PARAM id=\"effort\""), 1, '\0')), -1 },
        { "root with another name", blockOf (paramsXml ({ { ParamIDs::width, "0.25" } }, "PRESET")), -1 },
        { "root with a longer name", blockOf (paramsXml ({ { ParamIDs::width, "0.25" } }, "PARAMETERSX")), -1 },
        { "unclosed root", blockOf (valid.upToLastOccurrenceOf ("</", false, false)), -1 },
        { "an overlong UTF-8 form", blockOf (valid.toStdString().insert ((size_t) valid.indexOf ("PARAM id=\"effort\"") + 1, "\xc0\xad")), -1 },
        { "a UTF-8 surrogate", blockOf (valid.toStdString().insert ((size_t) valid.indexOf ("0.25"), "\xed\xa0\x80")), -1 },
        { "broken UTF-8", blockOf (valid.toStdString().insert ((size_t) valid.indexOf ("0.25"), "\xf0")), -1 },
        { "nesting deep enough to exhaust the stack", blockOf (deep), -1 },
        { "nesting past the limit behind a quote in an end tag", blockOf (hiddenNesting::textOf (quoteInEndTag, 300)), -1 },
        { "nesting deep enough to exhaust the stack behind a quote in an end tag", blockOf (hiddenNesting::textOf (quoteInEndTag, 5000)), -1 },
        { "nesting deep enough to exhaust the stack behind end tags that references swallow", blockOf (hiddenNesting::textOf (swallowedEndTag, 5000)), -1 },
        { "deep nesting after a comment that never closes", unclosedBefore ("<!-- "), -1 },
        { "deep nesting after a CDATA section that never closes", unclosedBefore ("<![CDATA["), -1 },
        { "deep nesting after a CDATA section that never closes, opened in a start tag", unclosedBefore ("<y <![CDATA[>"), -1 },
        { "markup in an entity's name, with a character reference cut off by its end", blockOf (paramsXml ({ { ParamIDs::width, "0.25" } }).replace ("</PARAMETERS>", "&<a>&#x41;</PARAMETERS>")), -1 },
        { "markup in an entity's name", blockOf (valid.replace ("<PARAM id=\"effort\"", "&<a/>;<PARAM id=\"effort\"")), -1 },
        { "markup in an entity's name in a value", blockOf (valid.replace ("<PARAMETERS>", "<PARAMETERS userPresetName=\"&<a/>;\">")), -1 },
        { "a document type with recursive entities", blockOf (billionLaughs), -1 },
        { "a character reference cut off by the end", blockOf (valid.toStdString().insert ((size_t) valid.indexOf ("<PARAM id=\"effort\""), std::string ("&#x41\0", 6))), -1 },
        { "a processing instruction followed by text", blockOf (valid.replace ("<PARAM id=\"effort\"", "<?pi?>text<PARAM id=\"effort\"")), -1 },
        { "bare bytes", bytesOf ({ 0x56, 0x43, 0x32, 0x21, 3, 0, 0, 0, '<', 'a', '>' }), -1 },
    };

    const auto valuesBefore = valuesOf (processor);
    const auto blockBefore = save (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from the same state, since no refused block may change it.
        processor.setStateInformation (c.block.getData(), c.size < 0 ? (int) c.block.getSize() : c.size);
        EXPECT_EQ (valuesOf (processor), valuesBefore);
        // Comparing the saved bytes also catches changes beyond the parameters, such as a lost
        // root attribute.
        EXPECT_EQ (save (processor), blockBefore);
    }

    // The same text, properly delimited, is accepted.
    restore (processor, blockOf (valid));
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::width), 0.25f);
}

// Nesting that hides from any reader judging where the parser ends a tag is
// refused all the same, also far past the limit on the stack of a thread that
// a host may restore from.
TEST_F (StateFixture, HiddenNestingPastTheLimitIsRefusedHoweverTheTagsAreWritten)
{
    for (const auto& c : hiddenNesting::cases)
    {
        SCOPED_TRACE (c.name);

        // A marker property on the state tree survives only if the restore leaves the tree alone.
        processor.apvts.state.setProperty ("marker", "unchanged", nullptr);
        const auto valuesBefore = valuesOf (processor);
        const auto blockBefore = save (processor);

        // Even at maximumNesting levels this text is past the limit, so it must be refused with
        // values and saved bytes unchanged.
        restore (processor, blockOf (hiddenNesting::textOf (c, StateXml::maximumNesting)));
        EXPECT_EQ (valuesOf (processor), valuesBefore);
        EXPECT_EQ (save (processor), blockBefore);

        // 5000 levels restored on a secondary thread's stack, as a host may restore from such a
        // thread, must be refused the same way.
        hiddenNesting::runWithSecondaryThreadStack ([&]
                                                    { restore (processor, blockOf (hiddenNesting::textOf (c, 5000))); });
        EXPECT_EQ (valuesOf (processor), valuesBefore);
        EXPECT_EQ (save (processor), blockBefore);
    }
}

// The limit is on the '<' in the text, nested or not.
TEST_F (StateFixture, TextIsReadUpToTheLimitOfItsAngleBrackets)
{
    const auto limit = StateXml::maximumNesting;

    // The declaration, the root's two tags and one value hold four '<'.
    const auto withWidth = paramsXml ({ { ParamIDs::width, "0.25" } });

    // siblings(count) pads with empty <a/> elements to exactly count '<' in all, four of them
    // already in withWidth.
    auto siblings = [&] (int count)
    {
        return withWidth.replace ("</PARAMETERS>", juce::String::repeatedString ("<a/>", count - 4) + "</PARAMETERS>");
    };

    // nested(levels) adds two '<' per level, so (limit - 4) / 2 levels plus the four fixed ones
    // reach the limit.
    auto nested = [&] (int levels)
    {
        return withWidth.replace ("</PARAMETERS>", juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels) + "</PARAMETERS>");
    };

    struct Case
    {
        const char* name;
        juce::String text;
        int angleBrackets;
        bool reads;
    };

    const Case cases[] = {
        { "the limit, none nested", siblings (limit), limit, true },
        { "one past the limit, none nested", siblings (limit + 1), limit + 1, false },
        { "the limit, nested as deep as they go", nested ((limit - 4) / 2), limit, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Guards that each text really holds the intended number of '<'.
        ASSERT_EQ (c.text.retainCharacters ("<").length(), c.angleBrackets);

        processor.apvts.state.setProperty ("marker", "unchanged", nullptr);
        const auto valuesBefore = valuesOf (processor);
        const auto blockBefore = save (processor);

        restore (processor, blockOf (c.text));

        // After a read, width goes back to the fixture's 1.75 so that the next case can tell its
        // own restore from this one.
        if (c.reads)
        {
            // The marker's absence shows the tree was replaced by the restored one.
            EXPECT_FALSE (processor.apvts.state.hasProperty ("marker"));
            EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::width), 0.25f);
            signals::setParameter (processor, ParamIDs::width, 1.75f);
        }
        else
        {
            EXPECT_EQ (valuesOf (processor), valuesBefore);
            EXPECT_EQ (save (processor), blockBefore);
        }
    }
}

TEST_F (StateFixture, TheLengthIsCutToTheBytesPresentAndTheTextEndsAtAZeroByte)
{
    const auto text = paramsXml ({ { ParamIDs::width, "0.25" } });

    // A length far beyond the block is cut to the bytes present, so the text still reads.
    restore (processor, blockOf (text, 0x7fffffff));
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::width), 0.25f);

    // Without the terminating zero, too.
    auto unterminated = blockOf (paramsXml ({ { ParamIDs::width, "0.5" } }));
    // Drops only the trailing zero, leaving the text intact.
    unterminated.setSize (unterminated.getSize() - 1);
    restore (processor, unterminated);
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::width), 0.5f);

    // Whatever follows an early zero byte is not read, however long the length says the text is.
    auto trailed = blockOf (paramsXml ({ { ParamIDs::width, "0.75" } }));
    // 34 bytes after the zero: a PARAM for effort, then two bytes that are not valid UTF-8.
    trailed.append ("<PARAM id=\"effort\" value=\"0.1\"/>\xff\xfe", 34);
    // Patches the length field at byte offset 4 to cover everything after the header, the zero and
    // the trailer included.
    static_cast<juce::uint32*> (trailed.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) trailed.getSize() - 8);
    const auto effortBefore = signals::raw (processor, ParamIDs::effort);
    restore (processor, trailed);
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::width), 0.75f);
    // Effort keeps its value, so the text ended at the first zero byte.
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::effort), effortBefore);
}

TEST_F (StateFixture, TheRootNameIsComparedWithoutRegardToCaseAndKeptAsWritten)
{
    restore (processor, blockOf (paramsXml ({ { ParamIDs::width, "0.25" } }, "parameters")));
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::width), 0.25f);
    // The next save keeps the root name in the case the restored block used.
    EXPECT_EQ (xmlOf (save (processor))->getTagName(), "parameters");

    restore (processor, blockOf (paramsXml ({ { ParamIDs::width, "0.5" } }, "PaRaMeTeRs")));
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::width), 0.5f);
    EXPECT_EQ (xmlOf (save (processor))->getTagName(), "PaRaMeTeRs");

    restore (processor, blockOf (paramsXml ({ { ParamIDs::width, "0.75" } })));
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::width), 0.75f);
    EXPECT_EQ (xmlOf (save (processor))->getTagName(), "PARAMETERS");
}

TEST_F (StateFixture, RestoredValuesAreClampedSnappedAndReadAsNumbers)
{
    struct Case
    {
        const char* id;
        const char* text;
        float expected;
    };

    // Width clamps to 0 to 2, output down to -24 and to steps of 0.01, effort to steps of 0.001,
    // character to whole numbers up to 5, focus from 0 up, and the two switches round at 0.5; a
    // leading space and a trailing unit are tolerated, and text that does not begin with a number,
    // spellings of nan and inf included, reads as 0.
    const Case cases[] = {
        { ParamIDs::width, "9", 2.0f },
        { ParamIDs::width, "-3", 0.0f },
        { ParamIDs::output, "-30", -24.0f },
        { ParamIDs::output, "3.456", 3.46f },
        { ParamIDs::effort, "0.12345", 0.123f },
        { ParamIDs::character, "2.4", 2.0f },
        { ParamIDs::character, "5.6", 5.0f },
        { ParamIDs::focus, "-1", 0.0f },
        { ParamIDs::reverseGrain, "0.6", 1.0f },
        { ParamIDs::glitch, "0.4", 0.0f },
        { ParamIDs::width, " 1.5", 1.5f },
        { ParamIDs::width, "1.25dB", 1.25f },
        { ParamIDs::width, "1e999", 2.0f },
        // Texts that do not begin with a number read as 0.
        { ParamIDs::width, "wide", 0.0f },
        { ParamIDs::output, "loud", 0.0f },
        { ParamIDs::character, "Deep", 0.0f },
        { ParamIDs::width, "", 0.0f },
        { ParamIDs::width, "nan", 0.0f },
        { ParamIDs::width, "-nan", 0.0f },
        { ParamIDs::output, "inf", 0.0f },
        { ParamIDs::output, "-Infinity", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " \"" + c.text + "\"");
        restore (processor, blockOf (paramsXml ({ { c.id, c.text } })));
        EXPECT_FLOAT_EQ (signals::raw (processor, c.id), c.expected);
        // The normalised value converts back to the same number, so the parameter's stored value
        // agrees with the raw one.
        EXPECT_FLOAT_EQ (processor.apvts.getParameter (c.id)->convertFrom0to1 (processor.apvts.getParameter (c.id)->getValue()), c.expected);
    }
}

TEST_F (StateFixture, AChildWithoutValueResetsItsParameterToTheDefault)
{
    juce::String text (declaration);
    text << "<PARAMETERS><PARAM id=\"width\"/><PARAM id=\"character\"/><PARAM id=\"output\" value=\"5\"/></PARAMETERS>";
    restore (processor, blockOf (text));

    // 1.18 and 0 are the defaults of width and character, while output takes the given 5.
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::width), 1.18f);
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::character), 0.0f);
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::output), 5.0f);

    // Saved and restored elsewhere, the default survives.
    QuillobrantineAudioProcessor other;
    signals::setParameter (other, ParamIDs::width, 0.3f);
    // other starts with width at 0.3, so matching values show that the save wrote the default
    // explicitly.
    restore (other, save (processor));
    EXPECT_EQ (valuesOf (other), valuesOf (processor));
}

TEST_F (StateFixture, APartialBlockChangesOnlyWhatItNamesAndTheNextSaveHoldsEveryParameter)
{
    auto before = valuesOf (processor);
    restore (processor, blockOf (paramsXml ({ { ParamIDs::width, "0.25" }, { ParamIDs::effort, "0.5" } })));

    auto expected = before;
    expected[ParamIDs::width] = 0.25f;
    expected[ParamIDs::effort] = 0.5f;
    EXPECT_EQ (valuesOf (processor), expected);

    const auto saved = save (processor);
    const auto xml = xmlOf (saved);
    ASSERT_NE (xml, nullptr);

    juce::StringArray order;

    // Collects the saved children's ids in order to compare the sequence as one string.
    for (auto* child : xml->getChildIterator())
    {
        order.add (child->getStringAttribute ("id"));
        EXPECT_EQ (child->getTagName(), "PARAM");
        // Every child carries a value, those the restore did not name included.
        EXPECT_TRUE (child->hasAttribute ("value")) << child->toString();
    }

    // Entries the restored block named come first, in its order, and the missing parameters follow
    // in ascending id order.
    EXPECT_EQ (order.joinIntoString (" "),
               "width effort character focus glitch glitchAmount glue microAmount microLoop mix motion output "
               "reverseAmount reverseGrain space");

    // The parameters the block left alone keep their values through a save
    // and a restore, also into a processor that had other values.
    QuillobrantineAudioProcessor other;
    restore (other, saved);
    EXPECT_EQ (valuesOf (other), expected);
}

TEST_F (StateFixture, UnknownEntriesAndRootAttributesAreCarriedIntoTheNextSave)
{
    juce::String text (declaration);
    // An unknown id, an unknown element with a nested child naming effort, and a PARAM without an
    // id, around one real width entry.
    text << "<PARAMETERS userPresetName=\"Night &amp; Day\" flavour=\"x\">"
            "<PARAM id=\"sparkle\" value=\"3\"/>"
            "<PARAM id=\"width\" value=\"0.5\"/>"
            "<EXTRA note=\"kept\"><DEEP id=\"effort\" value=\"0.9\"/></EXTRA>"
            "<PARAM value=\"1\"/>"
            "</PARAMETERS>";

    const auto effortBefore = signals::raw (processor, ParamIDs::effort);
    restore (processor, blockOf (text));
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::width), 0.5f);
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::effort), effortBefore) << "descendants of children name no parameter";

    // The saved text starts with the restored root and children verbatim and in order, and the
    // missing parameters follow from character on.
    const auto savedText = textOf (save (processor));
    EXPECT_TRUE (savedText.startsWith (juce::String (declaration)
                                       + "<PARAMETERS userPresetName=\"Night &amp; Day\" flavour=\"x\">"
                                         "<PARAM id=\"sparkle\" value=\"3\"/>"
                                         "<PARAM id=\"width\" value=\"0.5\"/>"
                                         "<EXTRA note=\"kept\"><DEEP id=\"effort\" value=\"0.9\"/></EXTRA>"
                                         "<PARAM value=\"1\"/>"
                                         "<PARAM id=\"character\""))
        << savedText;

    // The escaped ampersand is decoded in the state tree and escaped again on save.
    EXPECT_EQ (processor.apvts.state.getProperty ("userPresetName").toString(), "Night & Day");
}

TEST_F (StateFixture, TextBeyondAsciiIsReadAndCarried)
{
    // A preset name with characters beyond ASCII, written as raw UTF-8.
    const std::string name = "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5";
    const std::string text = std::string (declaration) + "<PARAMETERS userPresetName=\"" + name
                             + "\"><PARAM id=\"width\" value=\"0.5\"/></PARAMETERS>";

    restore (processor, blockOf (text));
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::width), 0.5f);

    // The stored property equals the name read as UTF-8.
    EXPECT_EQ (processor.apvts.state.getProperty ("userPresetName").toString(), juce::String::fromUTF8 (name.c_str()));

    // The framework's writer escapes everything beyond ASCII in attribute values.
    EXPECT_TRUE (textOf (save (processor)).contains ("userPresetName=\"Caf&#233; &#8364; &#127925;\""));
}

TEST_F (StateFixture, TheLaterOfTwoEntriesForAParameterDecides)
{
    juce::String text (declaration);
    // Two entries for width, an element of another name carrying output's id, and an element that
    // repeats its value attribute.
    text << "<PARAMETERS>"
            "<PARAM id=\"width\" value=\"0.25\"/>"
            "<OTHER id=\"output\" value=\"-3\"/>"
            "<PARAM id=\"width\" value=\"1.5\"/>"
            "<PARAM id=\"effort\" value=\"0.2\" value=\"0.6\"/>"
            "</PARAMETERS>";

    restore (processor, blockOf (text));
    // The later width entry wins.
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::width), 1.5f);
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::output), -3.0f) << "whatever the element's name";
    // The later of the two value attributes decides as well.
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::effort), 0.6f);

    // What is saved restores to the same values.
    const auto values = valuesOf (processor);
    QuillobrantineAudioProcessor other;
    // Whatever the save keeps of the duplicates, it restores to the same values.
    restore (other, save (processor));
    EXPECT_EQ (valuesOf (other), values);
}

TEST_F (StateFixture, TextContentIsLeftOut)
{
    juce::String text (declaration);
    // Text both directly in the root and inside a PARAM element.
    text << "<PARAMETERS>hello<PARAM id=\"width\" value=\"0.5\">inner</PARAM></PARAMETERS>";

    restore (processor, blockOf (text));
    EXPECT_FLOAT_EQ (signals::raw (processor, ParamIDs::width), 0.5f);
    // The text is dropped on save, while the value still applies.
    EXPECT_FALSE (textOf (save (processor)).contains ("hello"));
}

//==============================================================================
TEST (StatePersistence, MalformedBlocksNeverCrashAndChangeNothingWhenRejected)
{
    QuillobrantineAudioProcessor p;
    const auto valid = save (p);

    // A root attribute that no variant of the valid block carries: it stays
    // exactly when the restore ignored the block.
    auto markedText = textOf (valid).replace ("<PARAMETERS>", "<PARAMETERS marker=\"unchanged\">");
    signals::setParameter (p, ParamIDs::width, 0.4f);
    signals::setParameter (p, ParamIDs::character, 3.0f);
    const auto markedValues = valuesOf (p);
    // Width and character change in the processor and in the marked text alike, so the marked
    // block differs from the valid one in values as well as in its marker.
    markedText = markedText.replace ("value=\"1.180000066757202\"", "value=\"0.4\"").replace ("id=\"character\" value=\"0.0\"", "id=\"character\" value=\"3\"");
    const auto marked = blockOf (markedText);
    restore (p, marked);
    // Guards that the marked block itself restores as intended before it serves as the baseline.
    ASSERT_EQ (valuesOf (p), markedValues);
    const auto markedSave = save (p);

    juce::Random random (20261216);
    int accepted = 0, rejected = 0;

    // Each probe starts from the marked state; if the marker survives, the block was refused and
    // nothing may have changed, otherwise the new root must be named PARAMETERS in any case and
    // every parameter must lie in its range.
    auto check = [&] (const juce::MemoryBlock& block, const juce::String& what)
    {
        restore (p, marked);
        p.setStateInformation (block.getData(), (int) block.getSize());

        if (p.apvts.state.hasProperty ("marker"))
        {
            ++rejected;
            ASSERT_EQ (valuesOf (p), markedValues) << what;
            ASSERT_EQ (save (p), markedSave) << what;
        }
        else
        {
            ++accepted;
            ASSERT_TRUE (p.apvts.state.getType().toString().equalsIgnoreCase ("PARAMETERS")) << what;

            for (auto* id : allIds)
            {
                auto* parameter = p.apvts.getParameter (id);
                const auto value = signals::raw (p, id);
                const auto& range = parameter->getNormalisableRange();
                ASSERT_TRUE (value >= range.start && value <= range.end) << what << ": " << id << " = " << value;
            }
        }
    };

    // Captures standard error so that framework assertions raised during the run can be checked at
    // the end.
    const ScopedStandardErrorCapture capture;

    // Every truncation of the valid block.
    for (size_t size = 0; size < valid.getSize(); ++size)
        check (juce::MemoryBlock (valid.getData(), size), "truncated to " + juce::String (size));

    // Overwrites the 32-bit length at byte offset 4, kept little-endian on any machine.
    auto withLength = [] (juce::MemoryBlock block, juce::uint32 length)
    {
        static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return block;
    };

    // The largest positive length, the top bit alone, all bits set, a large positive length and
    // the whole block's size.
    for (const juce::uint32 length : { 0x7fffffffu, 0x80000000u, 0xffffffffu, 0x10000000u, (juce::uint32) valid.getSize() })
        check (withLength (valid, length), "declared length " + juce::String::toHexString ((juce::int64) length));

    // Flipped bits, one to eight at a time, anywhere in the block.
    for (int round = 0; round < 3000; ++round)
    {
        auto block = valid;
        auto* bytes = static_cast<juce::uint8*> (block.getData());
        // Between 1 and 8 flips, each at a random byte and bit, possibly the same bit twice.
        const auto flips = 1 + random.nextInt (8);

        for (int i = 0; i < flips; ++i)
            bytes[random.nextInt ((int) block.getSize())] ^= (juce::uint8) (1 << random.nextInt (8));

        check (block, "bit flips, round " + juce::String (round));
    }

    // Markup characters dropped into the text, which reach the parser's corners.
    const juce::uint8 specials[] = { '<', '>', '/', '"', '\'', '&', ';', '=', '!', '?', '[', ']', '-', 0, 0xc3, 0xf0, 0x80 };

    for (int round = 0; round < 2000; ++round)
    {
        auto block = valid;
        auto* bytes = static_cast<juce::uint8*> (block.getData());
        const auto changes = 1 + random.nextInt (4);

        // Offsets start at 8, so the header stays intact and only the text or its trailing zero is
        // hit.
        for (int i = 0; i < changes; ++i)
            bytes[8 + random.nextInt ((int) block.getSize() - 8)] = specials[random.nextInt ((int) std::size (specials))];

        check (block, "markup characters, round " + juce::String (round));
    }

    // Random bytes, bare or behind a valid header.
    for (int round = 0; round < 2000; ++round)
    {
        // 0 to 95 random bytes; on even rounds the valid header is copied over the first 8, so the
        // random text behind it reaches the parser.
        juce::MemoryBlock block ((size_t) random.nextInt (96));
        random.fillBitsRandomly (block.getData(), block.getSize());

        if (round % 2 == 0 && block.getSize() >= 8)
            block.copyFrom (valid.getData(), 0, 8);

        check (block, "random bytes, round " + juce::String (round));
    }

    // Both outcomes occurred, so both branches of the check ran.
    EXPECT_GT (accepted, 0);
    EXPECT_GT (rejected, 0);

    // The framework's parser accepts names such as "6alue" that its element
    // class then flags, in debug builds only, as no valid XML names. That is
    // a note to the framework's user, not a failure of the restore; anything
    // else the framework asserts is.
    EXPECT_EQ (capture.assertionsNotFrom ("juce_XmlElement.cpp").joinIntoString ("\n"), "");
}
// Written by version 2.12.7 when it was built on JUCE 7.0.5: the projects that
// hosts kept from that build must open exactly as they were saved.
TEST (StatePersistence, AStateSavedByTheEarlierBuildRestoresAndSavesAgainByteForByte)
{
    juce::MemoryBlock earlier;
    // Loads the stored block from the test data directory; nothing else can be checked without it.
    ASSERT_TRUE (juce::File (QB_TEST_DATA_DIR).getChildFile ("processor-block-2.12.7-juce7.bin").loadFileAsData (earlier));

    QuillobrantineAudioProcessor p;
    restore (p, earlier);

    // The same values as the fixture's, except output at -12.
    const std::map<juce::String, float> expected = {
        { ParamIDs::character, 4.0f },
        { ParamIDs::effort, 0.81f },
        { ParamIDs::focus, 3.0f },
        { ParamIDs::glitch, 1.0f },
        { ParamIDs::glitchAmount, 0.44f },
        { ParamIDs::glue, 0.05f },
        { ParamIDs::microAmount, 0.91f },
        { ParamIDs::microLoop, 1.0f },
        { ParamIDs::mix, 0.66f },
        { ParamIDs::motion, 0.12f },
        { ParamIDs::output, -12.0f },
        { ParamIDs::reverseAmount, 0.7f },
        { ParamIDs::reverseGrain, 1.0f },
        { ParamIDs::space, 0.93f },
        { ParamIDs::width, 1.75f },
    };

    // valuesOf covers every id, so a parameter left at its default would also fail here.
    for (const auto& [id, value] : valuesOf (p))
        EXPECT_NEAR (value, expected.at (id), 1.0e-6f) << id;

    // Saving again must reproduce the stored block byte for byte.
    EXPECT_EQ (save (p), earlier);
}
} // namespace
