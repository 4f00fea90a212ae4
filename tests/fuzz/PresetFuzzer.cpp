// libFuzzer target for user preset files: any bytes a downloaded, shared or
// hand-edited file could hold, loaded the way the editor loads a pick from
// its preset box. Besides memory errors it stops on any framework assertion
// that is more than a note about names, on a parameter outside its range, on
// a loaded tree deeper than the reader's limit, on a refused file that
// changed the state, and on a loaded state that does not survive a save and
// a restore unchanged.

#include "FuzzSupport.h"
#include "TestAccess.h"

#include <cstdint>

namespace
{
// The editor lives in a home folder of its own, so that its preset folder is
// a scratch folder and the machine's own presets stay untouched.
struct Harness
{
    Harness()
        : home (juce::File::createTempFile ("preset-fuzz-home"))
    {
        juce::Logger::setCurrentLogger (&logger);
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        editor.reset (dynamic_cast<QuillobrantineAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        file = QuillobrantineTestAccess::presetFolder().getChildFile ("Fuzzed.qbpreset.xml");
        baseline = fuzz::saveState (processor);
    }

    ~Harness()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        home.deleteRecursively();
        juce::Logger::setCurrentLogger (nullptr);
    }

    fuzz::AbortOnAssertionLogger logger;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home;
    QuillobrantineAudioProcessor processor;
    std::unique_ptr<QuillobrantineAudioProcessorEditor> editor;
    juce::File file;
    juce::MemoryBlock baseline;
};

Harness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness = fuzz::makeHarness<Harness>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = harness->processor;
    auto& editor = *harness->editor;
    processor.setStateInformation (harness->baseline.getData(), (int) harness->baseline.getSize());

    {
        juce::FileOutputStream out (harness->file);

        if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed() || ! out.write (data, size))
            std::abort();
    }

    auto& files = QuillobrantineTestAccess::userPresetFiles (editor);
    files.clearQuick();
    files.add (harness->file);
    // A loaded file puts a tree of its own in place; a refused one leaves the old.
    const auto before = processor.apvts.state;
    QuillobrantineTestAccess::loadUserPreset (editor, 1000);

    if (processor.apvts.state == before)
    {
        if (fuzz::saveState (processor) != harness->baseline)
            std::abort();

        return 0;
    }

    fuzz::checkState (processor);
    return 0;
}
