/*
 * Editor methods that read and write the processor's parameters through its value tree state.
 * Reads go through getRawValue, which returns the raw value, or 0 for an unknown ID. Writes take a
 * denormalised value, a normalised one clamped to 0..1, or a choice index, and each write notifies
 * the host. captureSnapshot fills every ParameterSnapshot field by walking the shared
 * continuous-field table, then reads the choice and switch fields by hand. selectChoice wraps a
 * choice write between invalidatePair and syncModeButtons.
 */
#include "Editor.h"

float QuillobrantineAudioProcessorEditor::getRawValue (juce::StringRef parameterID) const
{
    // Every caller names one of the fifteen parameters; an unknown one reads 0
    // rather than crashing the window.
    if (const auto* value = audioProcessor.apvts.getRawParameterValue (parameterID))
        return value->load();

    return 0.0f;
}

void QuillobrantineAudioProcessorEditor::setParameterDenormalised (juce::StringRef parameterID, float value)
{
    if (auto* parameter = audioProcessor.apvts.getParameter (parameterID))
        // Snaps to the parameter's step and limits to its range on the way.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void QuillobrantineAudioProcessorEditor::setParameterNormalised (juce::StringRef parameterID, float value)
{
    // A value below 0 writes 0 and one above 1 writes 1, so -0.2 gives 0.0 and 1.3 gives 1.0.
    if (auto* parameter = audioProcessor.apvts.getParameter (parameterID))
        parameter->setValueNotifyingHost (value < 0.0f ? 0.0f : juce::jmin (value, 1.0f));
}

void QuillobrantineAudioProcessorEditor::setChoiceParameter (juce::StringRef parameterID, int index, int lastIndex)
{
    if (auto* parameter = audioProcessor.apvts.getParameter (parameterID))
        parameter->setValueNotifyingHost ((float) index / (float) lastIndex);
}

ParameterSnapshot QuillobrantineAudioProcessorEditor::captureSnapshot() const
{
    ParameterSnapshot snapshot;

    // Each table entry pairs an ID with a member pointer, so one loop fills all ten continuous
    // fields.
    for (const auto& [parameterID, field] : continuousSnapshotFields)
        snapshot.*field = getRawValue (parameterID);

    // The raw value of a choice parameter is its index as a float; the cast truncates, so 2.0
    // gives index 2.
    snapshot.character = (int) getRawValue (ParamIDs::character);
    snapshot.focus = (int) getRawValue (ParamIDs::focus);
    // Each switch counts as on only above the halfway point of its 0..1 raw value.
    snapshot.reverseGrain = getRawValue (ParamIDs::reverseGrain) > 0.5f;
    snapshot.glitch = getRawValue (ParamIDs::glitch) > 0.5f;
    snapshot.microLoop = getRawValue (ParamIDs::microLoop) > 0.5f;
    return snapshot;
}

void QuillobrantineAudioProcessorEditor::syncModeButtons()
{
    // The mode buttons carry no state of their own: their light always
    // comes from the parameters.
    const auto character = (int) getRawValue (ParamIDs::character);
    const auto focus = (int) getRawValue (ParamIDs::focus);

    // At most one button per group is lit: the one whose position equals the parameter's index.
    for (size_t i = 0; i < characterButtons.size(); ++i)
        characterButtons[i].setToggleState ((int) i == character, juce::dontSendNotification);

    for (size_t i = 0; i < focusButtons.size(); ++i)
        focusButtons[i].setToggleState ((int) i == focus, juce::dontSendNotification);
}

void QuillobrantineAudioProcessorEditor::selectChoice (juce::StringRef parameterID, int index, int lastIndex)
{
    invalidatePair();
    // The lights are synced after the write, so they show the new choice.
    setChoiceParameter (parameterID, index, lastIndex);
    syncModeButtons();
}
