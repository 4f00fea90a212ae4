/*
 * Loads the built VST 3 bundle through the hosted helpers, as a host would, and checks what it
 * reports about itself: its description, its processing properties, its parameters with their
 * default texts, which bus layouts it accepts, that a fully dry Mix leaves audio bit-exact, and
 * its editor's size. Each test loads its own instance. ASSERTs guard every pointer before it is
 * used, so a missing bundle ends a test cleanly instead of crashing.
 */
#include <gtest/gtest.h>

#include "HostedPlugin.h"

namespace
{
TEST (HostedPlugin, DescribesItselfAsAnEffectFromItsMaker)
{
    const auto description = hosted::findDescription();
    // ASSERT rather than EXPECT stops the test here, so the dereferences below never touch a null
    // description.
    ASSERT_NE (description, nullptr) << "no plug-in found in " << hosted::bundlePath();

    EXPECT_EQ (description->name, "Quillobrantine");
    EXPECT_EQ (description->manufacturerName, "Drennvale Audio");
    EXPECT_EQ (description->version, "2.12.7");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->category, "Fx");
    EXPECT_FALSE (description->isInstrument);

    // The module's description carries no channel counts: the instance tells.
    auto instance = hosted::load();
    ASSERT_NE (instance, nullptr);
    // Two inputs and two outputs are the totals over all buses of the loaded instance's default
    // layout.
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
}

TEST (HostedPlugin, ReportsNoLatencyAFourSecondTailAndNoMidi)
{
    auto instance = hosted::load();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "Quillobrantine");
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 4.0);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_FALSE (instance->supportsDoublePrecisionProcessing());
}

TEST (HostedPlugin, ShowsTheFifteenParametersAndTheWrappersBypass)
{
    auto instance = hosted::load();
    ASSERT_NE (instance, nullptr);

    struct Expected
    {
        const char* name;
        const char* defaultText;
    };

    // In creation order; the default texts are the framework's own, since
    // the parameters bring no text conversion of their own.
    const Expected expected[] = {
        { "Effort", "0.370" },
        { "Motion", "0.420" },
        { "Space", "0.280" },
        { "Glue", "0.560" },
        { "Width", "1.180" },
        { "Output", "0.00" },
        { "Character", "Warm" },
        { "Focus", "Body" },
        { "Mix", "1.000" },
        { "Reverse Grain", "Off" },
        { "Reverse Grain Amount", "0.260" },
        { "Glitch", "Off" },
        { "Glitch Amount", "0.180" },
        { "Micro Loop", "Off" },
        { "Micro Loop Amount", "0.240" },
        { "Bypass", "Off" },
    };

    const auto& parameters = instance->getParameters();
    // Fifteen plug-in parameters plus the wrapper's bypass give sixteen entries. Checking the size
    // first keeps the loop's expected[i] inside the array.
    ASSERT_EQ (parameters.size(), (int) std::size (expected));

    for (int i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        auto* parameter = parameters[i];
        EXPECT_EQ (parameter->getName (100), expected[i].name);
        // The default value is turned into text by the parameter itself. Any change to a range, a
        // default or a choice list changes these strings.
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 100), expected[i].defaultText);
        // A freshly loaded instance must start with every parameter at its default.
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue());
    }

    // The bypass parameter the wrapper adds is required to be the final entry in the list.
    EXPECT_EQ (instance->getBypassParameter(), parameters.getLast());
}

TEST (HostedPlugin, AcceptsMatchingMonoOrStereoLayoutsOnly)
{
    auto instance = hosted::load();
    ASSERT_NE (instance, nullptr);

    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set input, output;
        bool accepted;
    };

    // Only matching channel counts are accepted: mono in with stereo out, and the reverse, must
    // both be refused.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.input.getDescription() + " -> " + c.output.getDescription()).toStdString());

        // Each layout has exactly one input bus and one output bus.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted);
    }
}

TEST (HostedPlugin, PassesTheInputThroughUnchangedWithMixAtZero)
{
    constexpr int blockSize = 256;
    auto instance = hosted::load (48000.0, blockSize);
    ASSERT_NE (instance, nullptr);

    auto* mix = hosted::findParameter (*instance, "Mix");
    ASSERT_NE (mix, nullptr);
    // Mix is set in normalised form, where 0 is the bottom of its range. It is set before
    // prepareToPlay, so the first block already runs fully dry.
    mix->setValueNotifyingHost (0.0f);

    instance->prepareToPlay (48000.0, blockSize);

    // A fixed seed makes the noise, and any failure it shows, the same on every run.
    juce::Random random (7);
    juce::MidiBuffer midi;

    for (int block = 0; block < 20; ++block)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, random.nextFloat() - 0.5f);

        // A copy of the input is kept for the comparison, because processBlock works in place.
        juce::AudioBuffer<float> input (buffer);
        instance->processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i))
                    << "block " << block << ", channel " << channel << ", sample " << i;
    }

    instance->releaseResources();
}
} // namespace

namespace
{
TEST (HostedPlugin, CreatesItsOwnEditorAtTheDesignSize)
{
    auto instance = hosted::load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    // The unique_ptr owns the editor the instance created.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getWidth(), 1448);
    EXPECT_EQ (editor->getHeight(), 1051);

    // The processor is told before the editor is destroyed at scope end. The editor local is
    // declared after the instance, so it is destroyed first and the instance still exists when
    // that happens.
    instance->editorBeingDeleted (editor.get());
}
} // namespace
