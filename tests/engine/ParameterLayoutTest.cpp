/*
 * Checks the processor's public face against values written out here: the fifteen parameters' ids,
 * order, ranges, steps, defaults and texts, the snapping of set values to their steps, the bus
 * layouts it accepts, its answers to the framework's questions, its one program, the independence
 * of instances, and the factory. Each test builds its own processor and reads the parameters
 * through the framework's parameter classes, reached by dynamic_cast from the value tree, and
 * through the signals helpers for the raw values the chain reads.
 */
#include <gtest/gtest.h>

#include "Processor.h"
#include "Signals.h"

namespace
{
// One expected float parameter: start and end are the range's ends, step its interval, and
// defaultValue is in the parameter's own units, not normalised, since it is compared with get().
struct FloatParameterCase
{
    const char* id;
    const char* name;
    float start, end, step, defaultValue;
};

// One expected choice parameter; the choices must match in order, and defaultIndex is also the raw
// value the tree holds, as a float.
struct ChoiceParameterCase
{
    const char* id;
    const char* name;
    juce::StringArray choices;
    int defaultIndex;
};

// Written out here rather than read from the parameters' table, so that a
// change there that hosts and saved states would see fails this test.
const FloatParameterCase floatCases[] = {
    { "effort", "Effort", 0.0f, 1.0f, 0.001f, 0.37f },
    { "motion", "Motion", 0.0f, 1.0f, 0.001f, 0.42f },
    { "space", "Space", 0.0f, 1.0f, 0.001f, 0.28f },
    { "glue", "Glue", 0.0f, 1.0f, 0.001f, 0.56f },
    { "width", "Width", 0.0f, 2.0f, 0.001f, 1.18f },
    { "output", "Output", -24.0f, 24.0f, 0.01f, 0.0f },
    { "mix", "Mix", 0.0f, 1.0f, 0.001f, 1.0f },
    { "reverseAmount", "Reverse Grain Amount", 0.0f, 1.0f, 0.001f, 0.26f },
    { "glitchAmount", "Glitch Amount", 0.0f, 1.0f, 0.001f, 0.18f },
    { "microAmount", "Micro Loop Amount", 0.0f, 1.0f, 0.001f, 0.24f },
};

// Fifteen is the ten float cases, the two choices and the three switches; the order is that of
// getParameters, by which a host indexes them.
TEST (ParameterLayout, ListsTheFifteenParametersInCreationOrder)
{
    QuillobrantineAudioProcessor processor;

    const juce::StringArray expectedIds { "effort", "motion", "space", "glue", "width", "output", "character", "focus", "mix", "reverseGrain", "reverseAmount", "glitch", "glitchAmount", "microLoop", "microAmount" };

    const auto& parameters = processor.getParameters();
    // Asserted first so that the loop never indexes past expectedIds.
    ASSERT_EQ (parameters.size(), expectedIds.size());

    for (int i = 0; i < parameters.size(); ++i)
    {
        // Every parameter must carry an id; ASSERT_NE ends the test before a null pointer is used.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), expectedIds[i]);
        EXPECT_EQ (withId->getVersionHint(), 0);
        EXPECT_EQ (withId->getLabel(), "");
        EXPECT_EQ (withId->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_FALSE (withId->isOrientationInverted());
    }
}

TEST (ParameterLayout, FloatParametersHaveTheirRangesStepsAndDefaults)
{
    QuillobrantineAudioProcessor processor;

    for (const auto& c : floatCases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (processor.apvts.getParameter (c.id));
        ASSERT_NE (parameter, nullptr);

        // A limit of 100 characters keeps the name from being shortened before the compare.
        EXPECT_EQ (parameter->getName (100), c.name);
        // Exact comparisons: the range's constants must be these floats to the bit, such as 0.001f
        // for the step.
        EXPECT_EQ (parameter->range.start, c.start);
        EXPECT_EQ (parameter->range.end, c.end);
        EXPECT_EQ (parameter->range.interval, c.step);
        // A skew of 1 with no symmetric skew is a linear mapping between normalised and real
        // values.
        EXPECT_EQ (parameter->range.skew, 1.0f);
        EXPECT_FALSE (parameter->range.symmetricSkew);
        EXPECT_EQ (parameter->get(), c.defaultValue);
        // The tree holds the default snapped to the step, within a rounding of it.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (parameter)->getDefaultValue()), c.defaultValue);
        // The raw value the chain reads starts at the default too, within four units in the last
        // place.
        EXPECT_FLOAT_EQ (signals::raw (processor, c.id), c.defaultValue);
    }
}

TEST (ParameterLayout, ChoicesAndSwitchesHaveTheirTextsAndDefaults)
{
    QuillobrantineAudioProcessor processor;

    const ChoiceParameterCase choiceCases[] = {
        { "character", "Character", { "Warm", "Wide", "Deep", "Alive", "Dusty", "Strange" }, 0 },
        { "focus", "Focus", { "Transient", "Body", "Air", "Full" }, 1 },
    };

    for (const auto& c : choiceCases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (c.id));
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (100), c.name);
        EXPECT_EQ (parameter->choices, c.choices);
        EXPECT_EQ (parameter->getIndex(), c.defaultIndex);
        // A choice's raw value is its index, so Focus at Body reads 1.0.
        EXPECT_EQ (signals::raw (processor, c.id), (float) c.defaultIndex);
    }

    // The current text is the name of the default choice.
    EXPECT_EQ (processor.apvts.getParameter ("character")->getCurrentValueAsText(), "Warm");
    EXPECT_EQ (processor.apvts.getParameter ("focus")->getCurrentValueAsText(), "Body");

    const std::pair<const char*, const char*> switches[] = {
        { "reverseGrain", "Reverse Grain" },
        { "glitch", "Glitch" },
        { "microLoop", "Micro Loop" },
    };

    // Each switch is a bool that starts off, with a raw value of 0.
    for (const auto& [id, name] : switches)
    {
        SCOPED_TRACE (id);
        auto* parameter = dynamic_cast<juce::AudioParameterBool*> (processor.apvts.getParameter (id));
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (100), name);
        EXPECT_FALSE (parameter->get());
        EXPECT_EQ (signals::raw (processor, id), 0.0f);
    }
}

// Set values land on the nearest step: Effort, stepped by 0.001, takes 0.12345 to 0.123, and
// Output, stepped by 0.01, takes -3.333 to -3.33; the tolerances allow for neither being exact in
// a float.
TEST (ParameterLayout, ValuesAreSnappedToTheirSteps)
{
    QuillobrantineAudioProcessor processor;

    signals::setParameter (processor, ParamIDs::effort, 0.12345f);
    signals::setParameter (processor, ParamIDs::output, -3.333f);

    EXPECT_NEAR (signals::raw (processor, ParamIDs::effort), 0.123f, 1.0e-6f);
    EXPECT_NEAR (signals::raw (processor, ParamIDs::output), -3.33f, 1.0e-5f);
}

// Input and output must be the same set, and only mono or stereo; a disabled bus or 5.1 on either
// side is refused.
TEST (Processor, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    QuillobrantineAudioProcessor processor;

    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* what;
        Set input, output;
        bool accepted;
    };

    const Case cases[] = {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "disabled input", Set::disabled(), Set::stereo(), false },
        { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false },
        { "stereo to 5.1", Set::stereo(), Set::create5point1(), false },
        { "disabled output", Set::disabled(), Set::disabled(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
    }

    // A layout with no buses at all, or with an output and no input, is refused as well.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noBuses));

    juce::AudioProcessor::BusesLayout outputOnly;
    outputOnly.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (outputOnly));
}

// One stereo bus each way, enabled, and the host may neither add nor remove buses.
TEST (Processor, DeclaresStereoInputAndOutputBuses)
{
    QuillobrantineAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_FALSE (processor.canAddBus (true));
    EXPECT_FALSE (processor.canRemoveBus (false));
}

TEST (Processor, AnswersTheFrameworksQuestions)
{
    QuillobrantineAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Quillobrantine");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    // The tail stays at four seconds even with Space and Micro Loop at their most, as the second
    // check shows.
    EXPECT_EQ (processor.getTailLengthSeconds(), 4.0);

    signals::setParameter (processor, ParamIDs::space, 1.0f);
    signals::setParameter (processor, ParamIDs::microLoop, 1.0f);
    EXPECT_EQ (processor.getTailLengthSeconds(), 4.0);
}

// Changing or renaming the program is ignored, and every index, even -1 or 5, past the one
// program, names an empty string.
TEST (Processor, HasOneUnnamedProgramThatCannotBeChanged)
{
    QuillobrantineAudioProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");

    EXPECT_EQ (processor.getCurrentProgram(), 0);

    for (const auto index : { -1, 0, 1, 5 })
        EXPECT_EQ (processor.getProgramName (index), "") << "index " << index;
}

// Setting Effort on one instance leaves the other at its default of 0.37.
TEST (Processor, InstancesShareNoParameterState)
{
    QuillobrantineAudioProcessor first;
    QuillobrantineAudioProcessor second;

    signals::setParameter (first, ParamIDs::effort, 0.9f);

    EXPECT_NEAR (signals::raw (first, ParamIDs::effort), 0.9f, 1.0e-6f);
    EXPECT_FLOAT_EQ (signals::raw (second, ParamIDs::effort), 0.37f);
}

TEST (Processor, FactoryReturnsANewProcessorOwnedByTheCaller)
{
    // createPluginFilter hands back a bare pointer; the unique_ptr takes it so that the processor
    // is deleted at the test's end.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    ASSERT_NE (dynamic_cast<QuillobrantineAudioProcessor*> (processor.get()), nullptr);
    EXPECT_EQ (processor->getParameters().size(), 15);
}
} // namespace
