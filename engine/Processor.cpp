/*
 * Builds the processor with a stereo input and output, the parameter tree from
 * createParameterLayout, and one entry per parameter recording its value at construction. The
 * other definitions answer the host's fixed questions: a 4 second tail, no MIDI, one unnamed
 * program, mono or stereo layouts, and a new editor on request. createPluginFilter makes an
 * instance.
 */
#include "Processor.h"

#include "Editor.h"

QuillobrantineAudioProcessor::QuillobrantineAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, ParamIDs::treeType, createParameterLayout())
{
    // Each parameter holds its default now, which the chain falls back on
    // until it reads a finite value.
    for (auto* parameter : getParameters())
    {
        // The reference cast throws std::bad_cast for any parameter that is not a
        // HostedAudioProcessorParameter, so every parameter in the layout must be one.
        const auto* raw = apvts.getRawParameterValue (dynamic_cast<juce::HostedAudioProcessorParameter&> (*parameter).getParameterID());
        lastFiniteValues.push_back ({ raw, raw->load() });
    }
}

QuillobrantineAudioProcessor::~QuillobrantineAudioProcessor() = default;

const juce::String QuillobrantineAudioProcessor::getName() const
{
    return "Quillobrantine";
}

void QuillobrantineAudioProcessor::releaseResources()
{
}

double QuillobrantineAudioProcessor::getTailLengthSeconds() const
{
    return 4.0;
}

bool QuillobrantineAudioProcessor::acceptsMidi() const
{
    return false;
}

bool QuillobrantineAudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* QuillobrantineAudioProcessor::createEditor()
{
    return new QuillobrantineAudioProcessorEditor (*this);
}

bool QuillobrantineAudioProcessor::hasEditor() const
{
    return true;
}

int QuillobrantineAudioProcessor::getNumPrograms()
{
    return 1;
}

int QuillobrantineAudioProcessor::getCurrentProgram()
{
    return 0;
}

void QuillobrantineAudioProcessor::setCurrentProgram (int)
{
}

const juce::String QuillobrantineAudioProcessor::getProgramName (int)
{
    return {};
}

void QuillobrantineAudioProcessor::changeProgramName (int, const juce::String&)
{
}

bool QuillobrantineAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOutput = layouts.getMainOutputChannelSet();

    // Only mono or stereo output passes; a 5.1 output, for example, is refused here.
    if (mainOutput != juce::AudioChannelSet::mono() && mainOutput != juce::AudioChannelSet::stereo())
        return false;

    // The input must match the output, so mono to mono passes while mono in with stereo out is
    // refused.
    return layouts.getMainInputChannelSet() == mainOutput;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuillobrantineAudioProcessor();
}
