/*
 * Builds the host's parameter layout from Parameters::table, adding one parameter per row in table
 * order as a float range, a choice or a switch according to its kind.
 */
#include "Processor.h"

juce::AudioProcessorValueTreeState::ParameterLayout QuillobrantineAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& p : Parameters::table)
    {
        const juce::ParameterID id { p.id, 0 };

        switch (p.kind)
        {
            case Parameters::Kind::continuous:
                layout.add (std::make_unique<juce::AudioParameterFloat> (id, p.name, juce::NormalisableRange<float> (p.start, p.end, p.step), p.defaultValue));
                break;

            case Parameters::Kind::choice:
                // A choice's end is its last index, so the name count is end + 1: Character's end
                // of 5 reads six names.
                layout.add (std::make_unique<juce::AudioParameterChoice> (id, p.name, juce::StringArray (p.choiceNames, (int) p.end + 1), (int) p.defaultValue));
                break;

            case Parameters::Kind::toggle:
                // A switch's default turns on only above 0.5.
                layout.add (std::make_unique<juce::AudioParameterBool> (id, p.name, p.defaultValue > 0.5f));
                break;
        }
    }

    return layout;
}
