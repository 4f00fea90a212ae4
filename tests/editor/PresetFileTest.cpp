/*
 * Tests user preset files: how a save names and writes them, how they load back, the exact bytes
 * of one known save, and which files a load refuses. Loads go through Access::loadUserPreset or a
 * selection in the box. Many tests put a "marker" property on the state tree before loading. An
 * accepted load replaces the tree and removes the marker. A refused load must leave the serialised
 * state identical, marker included. fileNamesIn, utf16 and xmlOfState turn folders, text and state
 * blobs into forms the tests can compare.
 */
#include "HiddenNesting.h"
#include "PresetFixture.h"
#include "StandardErrorCapture.h"
#include "StateXml.h"

#include <algorithm>
#include <string>

namespace
{
using namespace presets;
using PresetFile = PresetFixture;

// Lists files and folders directly inside the folder, not below it, sorted with case counting.
juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (file.getFileName());

    names.sort (false);
    return names;
}

// A file in UTF-16, little-endian, behind its byte-order mark.
std::string utf16 (const std::u16string& text)
{
    std::string bytes ("\xff\xfe", 2);

    for (const auto c : text)
    {
        // Low byte first. Each char16_t is written as it is, so a lone surrogate stays in the
        // bytes.
        bytes += (char) (c & 0xff);
        bytes += (char) (c >> 8);
    }

    return bytes;
}

std::unique_ptr<juce::XmlElement> xmlOfState (const juce::MemoryBlock& block)
{
    // Skips the eight-byte header that copyXmlToBinary puts before the text, and the terminating
    // zero byte after it.
    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9));
}

//==============================================================================
TEST_F (PresetFile, SavingNamesTheFileAfterTheTrimmedLegalNameAndSelectsItsItem)
{
    open();

    struct Case
    {
        const char* typed;
        const char* fileName;
        const char* storedName;
        const char* selected;
    };

    // Surrounding whitespace is trimmed. Slashes and colons are dropped, so "../../escape" cannot
    // leave the folder. The stored name keeps the typed text. The box selects by the file-derived
    // name, so an altered name finds no item and Default Blessing is shown. A name with nothing
    // legal left is saved under "My Preset".
    const Case cases[] = {
        { "My Preset", "My Preset.qbpreset.xml", "My Preset", "My Preset" },
        { "  Night Drive \t", "Night Drive.qbpreset.xml", "Night Drive", "Night Drive" },
        // Characters that may not stand in a file name are dropped from the
        // file name only; no item carries the typed text then.
        { "AC/DC: Live", "ACDC Live.qbpreset.xml", "AC/DC: Live", "Default Blessing" },
        { "../../escape", "....escape.qbpreset.xml", "../../escape", "Default Blessing" },
        { " /:? ", "My Preset.qbpreset.xml", "/:?", "Default Blessing" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Each case starts with no folder, so exactly one file is expected and the save must
        // create the folder.
        folder().deleteRecursively();
        setUnusualValues();
        const auto before = valuesOf (processor);
        // Selecting item 7 without applying it makes the box text after the save the save's own
        // doing.
        box().setSelectedId (7, juce::dontSendNotification);

        Access::savePreset (*editor, c.typed);

        EXPECT_EQ (fileNamesIn (folder()), juce::StringArray (c.fileName));
        const auto xml = juce::parseXML (folder().getChildFile (c.fileName));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("userPresetName"), c.storedName);

        EXPECT_EQ (box().getText(), c.selected);
        EXPECT_EQ (valuesOf (processor), before) << "selecting after a save applies nothing";
        // The name goes into the file only; the live state tree is not touched.
        EXPECT_FALSE (processor.apvts.state.hasProperty ("userPresetName")) << "the processor's own tree is not changed";
    }

    EXPECT_TRUE (home.getChildFile (".config/Drennvale Audio/Quillobrantine/Presets").isDirectory());
    // Nothing lands in the home directory, where the dots of "../../" would have led.
    EXPECT_FALSE (home.getChildFile ("escape.qbpreset.xml").exists());
}

TEST_F (PresetFile, ABlankNameSavesNothing)
{
    open();

    for (const auto* typed : { "", "   ", "\t\n" })
    {
        // Names that are empty after trimming write no file and create nothing in the folder.
        Access::savePreset (*editor, typed);
        EXPECT_TRUE (fileNamesIn (folder()).isEmpty()) << "'" << typed << "'";
    }
}

TEST_F (PresetFile, SavingTwiceUnderOneNameKeepsOneFileWithTheSecondState)
{
    open();
    setRaw (ParamIDs::effort, 0.2f);
    Access::savePreset (*editor, "Twice");
    setRaw (ParamIDs::effort, 0.7f);
    Access::savePreset (*editor, "Twice");

    EXPECT_EQ (fileNamesIn (folder()), juce::StringArray ("Twice.qbpreset.xml"));
    // Fourteen factory items and one user item: the second save replaced the first file rather
    // than adding one.
    EXPECT_EQ (box().getNumItems(), 15);

    setRaw (ParamIDs::effort, 0.1f);
    choose (idOfItemNamed ("Twice"));
    EXPECT_FLOAT_EQ (raw (ParamIDs::effort), 0.7f);
}

TEST_F (PresetFile, ASavedPresetLoadsBackTheSameValuesAndCarriesItsNameIntoTheNextState)
{
    open();
    setUnusualValues();
    const auto saved = valuesOf (processor);
    Access::savePreset (*editor, "Round Trip");

    QuillobrantineAudioProcessor other;
    // Restoring a fresh processor's state moves the values away from the saved ones before the
    // load.
    processor.setStateInformation (stateOf (other).getData(), (int) stateOf (other).getSize());
    ASSERT_NE (valuesOf (processor), saved);

    choose (idOfItemNamed ("Round Trip"));

    EXPECT_EQ (valuesOf (processor), saved);
    // A load leaves the file's name on the state tree, so the processor's next state carries it.
    EXPECT_EQ (processor.apvts.state.getProperty ("userPresetName").toString(), "Round Trip");

    const auto state = xmlOfState (stateOf (processor));
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("userPresetName"), "Round Trip");

    // The next save replaces the carried name with its own.
    Access::savePreset (*editor, "Renamed");
    const auto renamed = juce::parseXML (folder().getChildFile ("Renamed.qbpreset.xml"));
    ASSERT_NE (renamed, nullptr);
    EXPECT_EQ (renamed->getStringAttribute ("userPresetName"), "Renamed");
    // The root holds only the new name; the carried one is gone and no other attribute is added.
    EXPECT_EQ (renamed->getNumAttributes(), 1);
}

// A host may hand back its project with the root's name in other letters,
// which a restore accepts: presets saved before it and after it still load.
TEST_F (PresetFile, PresetsLoadAfterAHostRestoredARootInOtherLetters)
{
    open();
    setUnusualValues();
    const auto unusual = valuesOf (processor);
    Access::savePreset (*editor, "Before");

    QuillobrantineAudioProcessor other;
    // A normalised effort of 0.25 makes the host state differ from both the defaults and the
    // unusual values.
    other.apvts.getParameter (ParamIDs::effort)->setValueNotifyingHost (0.25f);
    const auto variant = xmlOfState (stateOf (other));
    ASSERT_NE (variant, nullptr);
    variant->setTagName ("parameters");
    juce::MemoryBlock variantState;
    // Rebuilds a binary state blob around the root renamed in lower case.
    juce::AudioProcessor::copyXmlToBinary (*variant, variantState);

    processor.setStateInformation (variantState.getData(), (int) variantState.getSize());
    const auto restored = valuesOf (processor);
    ASSERT_EQ (restored, valuesOf (other)) << "the host's state was not restored";
    Access::savePreset (*editor, "After");

    // Both presets load, although the processor's last restore came from a lower-case root.
    choose (idOfItemNamed ("Before"));
    EXPECT_EQ (valuesOf (processor), unusual);

    choose (idOfItemNamed ("After"));
    EXPECT_EQ (valuesOf (processor), restored);
}

//==============================================================================
// One known state, written byte for byte. The file lies beside this test; to
// write it anew after an intended change of the format, run
//   QB_REGENERATE_GOLDEN=1 build/tests/quillobrantine_tests --gtest_filter='PresetFile.TheFileIsWrittenByteForByte'
TEST_F (PresetFile, TheFileIsWrittenByteForByte)
{
    open();
    setRaw (ParamIDs::effort, 0.5f);
    setRaw (ParamIDs::width, 1.9f);
    setRaw (ParamIDs::output, -3.25f);
    setRaw (ParamIDs::character, 3.0f);
    setRaw (ParamIDs::glitch, 1.0f);

    // A carried root attribute long enough to push the name onto a line of its own.
    processor.apvts.state.setProperty ("note", "carried from a host's project, long enough to wrap the line", nullptr);

    // The name holds XML special characters and a non-ASCII letter. The file name keeps the
    // ampersand and the letter and drops the quotes and angle brackets, as the next line expects.
    Access::savePreset (*editor, juce::String::fromUTF8 ("Tom & \"Jerry\" <Live> caf\xc3\xa9"));

    const auto file = folder().getChildFile (juce::String::fromUTF8 ("Tom & Jerry Live caf\xc3\xa9.qbpreset.xml"));
    ASSERT_TRUE (file.existsAsFile()) << fileNamesIn (folder()).joinIntoString (", ");

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));

    const auto golden = juce::File (QB_TEST_DATA_DIR).getChildFile ("known-state.qbpreset.xml");

    // With the variable set, the golden file is rewritten from this run first, so the comparison
    // below passes by construction.
    if (juce::SystemStats::getEnvironmentVariable ("QB_REGENERATE_GOLDEN", {}).isNotEmpty())
    {
        ASSERT_TRUE (golden.replaceWithData (written.getData(), written.getSize()));
    }

    juce::MemoryBlock expected;
    ASSERT_TRUE (golden.loadFileAsData (expected)) << golden.getFullPathName();
    // The text comparison gives a readable difference; the byte comparison also catches anything
    // that text conversion hides.
    EXPECT_EQ (written.toString(), expected.toString());
    EXPECT_EQ (written, expected);

    // What the bytes must be whatever the golden file says.
    const auto text = written.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS"));
    EXPECT_NE ((juce::uint8) written[0], 0xef) << "no byte-order mark";
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends in CR LF";
    EXPECT_TRUE (text.endsWith ("</PARAMETERS>\r\n"));
    EXPECT_TRUE (text.contains ("userPresetName=\"Tom &amp; &quot;Jerry&quot; &lt;Live&gt; caf"));
}

//==============================================================================
TEST_F (PresetFile, HandEditedFilesLoadByTheRestoreRules)
{
    open();
    setUnusualValues();
    Access::savePreset (*editor, "Edited");
    const auto savedText = folder().getChildFile ("Edited.qbpreset.xml").loadFileAsString();

    // The glue element's text from its opening bracket through "/>", used below to remove or
    // replace it.
    const auto glueLine = savedText.fromFirstOccurrenceOf ("<PARAM id=\"glue\"", true, false).upToFirstOccurrenceOf ("/>", true, false);
    ASSERT_TRUE (glueLine.isNotEmpty());

    struct Case
    {
        const char* name;
        juce::String text;
        bool loads;
        float glue;
    };

    // The expected glue values show the rules. 0.121 is the saved value. A lower-case root is
    // refused, so 0.9 stays. With no glue entry, the value set before the load is kept. An entry
    // without a value gives 0.56. "nan" gives 0, and 7 clamps to 1. A byte-order mark and stray
    // text do not stop the load.
    const Case cases[] = {
        { "as saved", savedText, true, 0.121f },
        { "a lower-case root", savedText.replace ("PARAMETERS", "parameters"), false, 0.9f },
        { "no glue entry", savedText.replace (glueLine, ""), true, 0.9f },
        { "a glue entry without value", savedText.replace (glueLine, "<PARAM id=\"glue\"/>"), true, 0.56f },
        { "a glue value that is no number", savedText.replace (glueLine, "<PARAM id=\"glue\" value=\"nan\"/>"), true, 0.0f },
        { "a glue value out of range", savedText.replace (glueLine, "<PARAM id=\"glue\" value=\"7\"/>"), true, 1.0f },
        { "a byte-order mark", juce::String::fromUTF8 ("\xef\xbb\xbf") + savedText, true, 0.121f },
        { "text content", savedText.replace (glueLine, glueLine + "hello"), true, 0.121f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeFile ("Edited.qbpreset.xml", c.text);

        setRaw (ParamIDs::effort, 0.444f);
        setRaw (ParamIDs::glue, 0.9f);
        // An accepted load replaces the whole tree, which removes this property; a refused one
        // must keep it.
        processor.apvts.state.setProperty ("marker", "unchanged", nullptr);
        const auto before = stateOf (processor);

        choose (idOfItemNamed ("Edited"));

        if (c.loads)
        {
            EXPECT_FALSE (processor.apvts.state.hasProperty ("marker"));
            // 0.811 is the effort saved from the unusual values, so the rest of the file loaded
            // too.
            EXPECT_FLOAT_EQ (raw (ParamIDs::effort), 0.811f);
        }
        else
        {
            EXPECT_EQ (stateOf (processor), before);
        }

        EXPECT_FLOAT_EQ (raw (ParamIDs::glue), c.glue);

        // Every parameter has its value in the next save, also one the file did not name.
        const auto state = xmlOfState (stateOf (processor));
        ASSERT_NE (state, nullptr);

        // After any load, accepted or not, the next state names a value for every parameter child.
        for (auto* param : state->getChildIterator())
            EXPECT_TRUE (param->hasAttribute ("value")) << param->getStringAttribute ("id");
    }
}

//==============================================================================
// Files the framework's parser cannot be trusted with, and others that are no
// preset: each leaves the state exactly as it was.
TEST_F (PresetFile, RefusedFilesChangeNothing)
{
    open();
    Access::savePreset (*editor, "Base");
    const auto valid = folder().getChildFile ("Base.qbpreset.xml").loadFileAsString().toStdString();
    // Insertion point just before the effort element, inside the root, for the cases that damage a
    // valid file.
    const auto effortAt = valid.find ("<PARAM id=\"effort\"");
    ASSERT_NE (effortAt, std::string::npos);

    auto insertAt = [&valid] (size_t at, const std::string& what)
    {
        auto text = valid;
        return text.insert (at, what);
    };

    // Appends spaces, so the size given must be at least the valid file's size.
    auto padTo = [&valid] (size_t size)
    {
        // Spaces after the root element: well-formed XML of the given size.
        return valid + std::string (size - valid.size(), ' ');
    };

    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

    // A saved preset holds 18 '<': the declaration's, the root's two tags and
    // one for each of the fifteen parameters.
    const auto limit = StateXml::maximumNesting;
    const auto angleBracketsSaved = (int) std::count (valid.begin(), valid.end(), '<');
    // The limit arithmetic in the cases below relies on this count of 18.
    ASSERT_EQ (angleBracketsSaved, 18);

    auto repeated = [] (const char* what, int times)
    {
        return juce::String::repeatedString (what, times).toStdString();
    };

    struct Case
    {
        const char* name;
        std::string bytes;
        bool loads;
    };

    // Each "<a/>" adds one '<', so limit + 1 - 18 of them puts the file one past the limit. The
    // nested case uses pairs of two '<' each, so half the spare count of each. The size limit is 1
    // << 20 bytes, 1,048,576, and one more byte is refused.
    const Case cases[] = {
        { "an empty file", "", false },
        { "text that is no XML", "effort = 0.5", false },
        { "an unclosed root", valid.substr (0, valid.rfind ("</")), false },
        { "a root with another name", declaration + "<PRESET><PARAM id=\"effort\" value=\"0.5\"/></PRESET>", false },
        { "a document type with recursive entities", declaration + "<!DOCTYPE PARAMETERS [<!ENTITY x \"&x;\">]><PARAMETERS a=\"&x;\"/>", false },
        { "a document type naming another file", declaration + "<!DOCTYPE PARAMETERS SYSTEM \"/etc/passwd\"><PARAMETERS/>", false },
        { "nesting deep enough to exhaust the stack", declaration + "<PARAMETERS>" + juce::String::repeatedString ("<a>", 100000).toStdString(), false },
        { "nesting past the limit", declaration + "<PARAMETERS>" + juce::String::repeatedString ("<a>", 300).toStdString() + juce::String::repeatedString ("</a>", 300).toStdString() + "</PARAMETERS>", false },
        { "nesting past the limit behind a quote in an end tag", hiddenNesting::textOf (hiddenNesting::cases[0], 300), false },
        { "nesting deep enough to exhaust the stack behind a quote in an end tag", hiddenNesting::textOf (hiddenNesting::cases[0], 5000), false },
        { "a processing instruction followed by text", insertAt (effortAt, "<?pi?>text"), false },
        { "a character reference cut off by the end", insertAt (effortAt, std::string ("&#x41\0", 6)), false },
        { "a zero byte inside the root", insertAt (effortAt, std::string ("\0", 1)), false },
        { "an overlong UTF-8 form", insertAt (effortAt + 1, "\xc0\xad"), false },
        { "a UTF-8 surrogate", insertAt (effortAt, "<!-- \xed\xa0\x80 -->"), false },
        { "broken UTF-8", insertAt (effortAt, "<!-- \xf0 -->"), false },
        { "UTF-16 with a lone surrogate", utf16 (u"<PARAMETERS a=\"\xd800\"/>"), false },
        { "one '<' past the limit, none nested", insertAt (effortAt, repeated ("<a/>", limit + 1 - angleBracketsSaved)), false },
        { "markup in an entity's name", insertAt (effortAt, "&<a/>;"), false },
        { "markup in an entity's name in a value", insertAt (effortAt + 7, "a=\"&<a/>;\" "), false },
        { "one byte over the size limit", padTo ((1 << 20) + 1), false },
        // The limits themselves still load.
        { "exactly the size limit", padTo (1 << 20), true },
        { "the limit of '<', none nested", insertAt (effortAt, repeated ("<a/>", limit - angleBracketsSaved)), true },
        { "the limit of '<', nested as deep as they go", insertAt (effortAt, repeated ("<a>", (limit - angleBracketsSaved) / 2) + repeated ("</a>", (limit - angleBracketsSaved) / 2)), true },
        { "UTF-16 with a byte-order mark", utf16 (u"<PARAMETERS a=\"\x00e9\"/>"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder().getChildFile ("Case.qbpreset.xml");
        file.deleteFile();
        // An empty case creates an empty file; every other case writes its bytes over the file.
        ASSERT_TRUE (c.bytes.empty() ? file.create().wasOk() : file.replaceWithData (c.bytes.data(), c.bytes.size()));
        // The refresh must select "Case", so the load below has an item id for the file.
        Access::refreshPresetList (*editor, "Case");
        ASSERT_EQ (box().getText(), "Case");

        setUnusualValues();
        processor.apvts.state.setProperty ("marker", "unchanged", nullptr);
        const auto values = valuesOf (processor);
        const auto state = stateOf (processor);

        Access::loadUserPreset (*editor, box().getSelectedId());

        if (c.loads)
        {
            EXPECT_FALSE (processor.apvts.state.hasProperty ("marker"));
        }
        else
        {
            EXPECT_EQ (valuesOf (processor), values);
            EXPECT_EQ (stateOf (processor), state);
        }
    }

    // Identifiers without a file, and a file that has become a folder.
    const auto values = valuesOf (processor);

    // 999 lies below the user ids, 1000 plus the file count is one past the last, and 5000 is far
    // out. None of these ids has a file.
    for (const auto id : { 999, 1000 + Access::userPresetFiles (*editor).size(), 5000 })
        Access::loadUserPreset (*editor, id);

    ASSERT_TRUE (folder().getChildFile ("Case.qbpreset.xml").deleteFile());
    // The item still exists but its path is now a directory, and loading it must change nothing.
    ASSERT_TRUE (folder().getChildFile ("Case.qbpreset.xml").createDirectory());
    Access::loadUserPreset (*editor, idOfItemNamed ("Case"));
    EXPECT_EQ (valuesOf (processor), values);
}

// Nesting that hides from any reader judging where the parser ends a tag is
// refused all the same, also far past the limit.
TEST_F (PresetFile, HiddenNestingPastTheLimitIsRefusedHoweverTheTagsAreWritten)
{
    open();
    const auto file = folder().getChildFile ("Nested.qbpreset.xml");

    for (const auto& c : hiddenNesting::cases)
    {
        // Each way of writing the tags is tried at the limit's level count and far past it.
        for (const auto levels : { StateXml::maximumNesting, 5000 })
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + juce::String (levels) + " levels");
            const auto text = hiddenNesting::textOf (c, levels);
            ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
            Access::refreshPresetList (*editor, "Nested");

            setUnusualValues();
            processor.apvts.state.setProperty ("marker", "unchanged", nullptr);
            const auto values = valuesOf (processor);
            const auto state = stateOf (processor);

            Access::loadUserPreset (*editor, idOfItemNamed ("Nested"));
            EXPECT_EQ (valuesOf (processor), values);
            EXPECT_EQ (stateOf (processor), state);
        }
    }
}

// A downloaded preset whose nesting would overflow the stack many times over
// if the parser were let at it, reached with one click on an arrow.
TEST_F (PresetFile, TheArrowsStepOntoAFileThatHidesDeepNestingAndChangeNothing)
{
    open();
    auto text = hiddenNesting::textOf (hiddenNesting::cases[0], 43000);
    ASSERT_GT (text.size(), 300000u);
    // The file stays under the size limit, so only the nesting check can refuse it.
    ASSERT_LT ((juce::int64) text.size(), StateXml::maximumFileSize);
    writeFile ("Downloaded.qbpreset.xml", juce::String::fromUTF8 (text.c_str()));
    // The refresh lists the new file, the only user item, as the last item.
    Access::refreshPresetList (*editor, "Default Blessing");

    setUnusualValues();
    processor.apvts.state.setProperty ("marker", "unchanged", nullptr);
    const auto state = stateOf (processor);

    // From the first item, "<" wraps round to the last, the user preset.
    box().setSelectedId (1, juce::dontSendNotification);
    Access::previousPresetButton (*editor).triggerClick();
    deliverPendingMessages();

    EXPECT_EQ (box().getText(), "Downloaded");
    EXPECT_EQ (stateOf (processor), state);
}

// Damaged copies of a real preset file: whatever the parser makes of them,
// nothing crashes, a refused file changes nothing and an accepted one keeps
// every parameter in its range.
TEST_F (PresetFile, DamagedFilesNeverCrashAndChangeNothingWhenRefused)
{
    open();
    setUnusualValues();
    Access::savePreset (*editor, "Damaged");
    const auto file = folder().getChildFile ("Damaged.qbpreset.xml");
    juce::MemoryBlock valid;
    ASSERT_TRUE (file.loadFileAsData (valid));
    const auto itemId = idOfItemNamed ("Damaged");

    // A fixed seed makes every run damage the file in the same way.
    juce::Random random (20261216);
    int accepted = 0, refused = 0;

    // A load is judged refused if the marker survived, and then the state must be unchanged. An
    // accepted load must leave every parameter inside its range.
    auto check = [&] (const juce::MemoryBlock& bytes, const juce::String& what)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        // Effort is reset each time, so an accepted load shows as a change even when the damaged
        // file carries the same value.
        setRaw (ParamIDs::effort, 0.5f);
        processor.apvts.state.setProperty ("marker", "unchanged", nullptr);
        const auto before = stateOf (processor);

        Access::loadUserPreset (*editor, itemId);

        if (processor.apvts.state.hasProperty ("marker"))
        {
            ++refused;
            ASSERT_EQ (stateOf (processor), before) << what;
            return;
        }

        ++accepted;

        for (auto* id : allIds)
        {
            const auto& range = processor.apvts.getParameter (id)->getNormalisableRange();
            const auto value = raw (id);
            ASSERT_TRUE (value >= range.start && value <= range.end) << what << ": " << id << " = " << value;
        }
    };

    // Captures standard error for the whole run, so that assertion notes printed during loads can
    // be checked at the end.
    const ScopedStandardErrorCapture capture;

    for (int round = 0; round < 1500; ++round)
    {
        auto bytes = valid;
        auto* data = static_cast<juce::uint8*> (bytes.getData());

        // One to eight single-bit flips at random positions.
        for (int i = 1 + random.nextInt (8); --i >= 0;)
            data[random.nextInt ((int) bytes.getSize())] ^= (juce::uint8) (1 << random.nextInt (8));

        check (bytes, "bit flips, round " + juce::String (round));
    }

    const juce::uint8 specials[] = { '<', '>', '/', '"', '\'', '&', ';', '=', '!', '?', '[', ']', '-', '#', 'x', 0, 0xc3, 0xf0, 0x80 };

    for (int round = 0; round < 1500; ++round)
    {
        auto bytes = valid;
        auto* data = static_cast<juce::uint8*> (bytes.getData());

        // One to four random bytes replaced by entries from the specials table.
        for (int i = 1 + random.nextInt (4); --i >= 0;)
            data[random.nextInt ((int) bytes.getSize())] = specials[random.nextInt ((int) std::size (specials))];

        check (bytes, "markup characters, round " + juce::String (round));
    }

    // Cuts of the valid file every seven bytes, starting with the empty file.
    for (size_t size = 0; size < valid.getSize(); size += 7)
        check (juce::MemoryBlock (valid.getData(), size), "cut to " + juce::String (size));

    // Both outcomes must occur, otherwise one branch of the check would never have been tested.
    EXPECT_GT (accepted, 0);
    EXPECT_GT (refused, 0);

    // Names such as "6alue" that the parser accepts are flagged by the
    // element class in debug builds only; that note is all that may show.
    EXPECT_EQ (capture.assertionsNotFrom ("juce_XmlElement.cpp").joinIntoString ("\n"), "");
}
} // namespace
