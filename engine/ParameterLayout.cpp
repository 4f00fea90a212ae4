#include "Processor.h"

juce::AudioProcessorValueTreeState::ParameterLayout QuillobrantineAudioProcessor::createParameterLayout()
{
    using Float = juce::AudioParameterFloat;

    const auto unitRange = juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f);

    auto makeUnitParameter = [unitRange] (const juce::String& identifier, const juce::String& name, float defaultValue)
    {
        return std::make_unique<Float> (juce::ParameterID { identifier, 0 }, name, unitRange, defaultValue);
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<Float> (juce::ParameterID { ParamIDs::effort, 0 }, "Effort", unitRange, 0.37f));
    layout.add (std::make_unique<Float> (juce::ParameterID { ParamIDs::motion, 0 }, "Motion", unitRange, 0.42f));
    layout.add (std::make_unique<Float> (juce::ParameterID { ParamIDs::space, 0 }, "Space", unitRange, 0.28f));
    layout.add (makeUnitParameter (ParamIDs::glue, "Glue", 0.56f));
    layout.add (std::make_unique<Float> (juce::ParameterID { ParamIDs::width, 0 },
                                         "Width",
                                         juce::NormalisableRange<float> (0.0f, 2.0f, 0.001f),
                                         1.18f));
    layout.add (std::make_unique<Float> (juce::ParameterID { ParamIDs::output, 0 },
                                         "Output",
                                         juce::NormalisableRange<float> (-24.0f, 24.0f, 0.01f),
                                         0.0f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { ParamIDs::character, 0 },
        "Character",
        juce::StringArray { "Warm", "Wide", "Deep", "Alive", "Dusty", "Strange" },
        CharacterIndex::warm));
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { ParamIDs::focus, 0 },
        "Focus",
        juce::StringArray { "Transient", "Body", "Air", "Full" },
        FocusIndex::body));
    layout.add (makeUnitParameter (ParamIDs::mix, "Mix", 1.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::reverseGrain, 0 }, "Reverse Grain", false));
    layout.add (makeUnitParameter (ParamIDs::reverseAmount, "Reverse Grain Amount", 0.26f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::glitch, 0 }, "Glitch", false));
    layout.add (makeUnitParameter (ParamIDs::glitchAmount, "Glitch Amount", 0.18f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::microLoop, 0 }, "Micro Loop", false));
    layout.add (makeUnitParameter (ParamIDs::microAmount, "Micro Loop Amount", 0.24f));

    return layout;
}
