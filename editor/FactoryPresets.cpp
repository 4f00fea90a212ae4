/*
 * Holds a table of fourteen factory presets and runs the preset box. refreshPresetList lists the
 * factory presets as items 1–14, then the user presets from firstUserPresetId upward, and selects
 * an item by name without applying it. A user's choice reaches presetBoxChanged, which applies a
 * factory or user preset and resyncs the mode buttons. The arrow buttons go through stepPreset,
 * which wraps around the list and selects synchronously. The refreshingPresets flag keeps a
 * rebuild from applying anything.
 */
#include "Editor.h"

namespace
{
// Width uses the width knob's 0–2 scale. Character and focus are choice indices.
struct FactoryPreset
{
    const char* name;
    float effort, motion, space, glue, width;
    int character, focus;
    bool reverseGrainOn, microLoopOn;
};

// Item identifiers 1 to 14 in this order. No preset touches the three
// effect amounts: they stay as the user set them.
constexpr FactoryPreset factoryPresets[] = {
    { "Default Blessing", 0.37f, 0.42f, 0.28f, 0.56f, 1.18f, CharacterIndex::warm, FocusIndex::body, false, false },
    { "Make It Bigger", 0.68f, 0.32f, 0.22f, 0.64f, 1.42f, CharacterIndex::wide, FocusIndex::full, false, false },
    { "Warm & Wide", 0.48f, 0.28f, 0.34f, 0.52f, 1.52f, CharacterIndex::warm, FocusIndex::body, false, false },
    { "Dust Memory", 0.73f, 0.18f, 0.24f, 0.42f, 0.98f, CharacterIndex::dusty, FocusIndex::body, false, false },
    { "Strange Bloom", 0.66f, 0.46f, 0.42f, 0.40f, 1.28f, CharacterIndex::strange, FocusIndex::air, false, false },
    { "Warm Glue", 0.52f, 0.10f, 0.16f, 0.78f, 1.05f, CharacterIndex::warm, FocusIndex::body, false, false },
    { "Cinematic Deep", 0.66f, 0.20f, 0.62f, 0.48f, 1.10f, CharacterIndex::deep, FocusIndex::body, false, false },
    { "Alive Motion", 0.61f, 0.76f, 0.24f, 0.35f, 1.28f, CharacterIndex::alive, FocusIndex::transient, false, false },
    { "Air Lift", 0.44f, 0.18f, 0.16f, 0.30f, 1.24f, CharacterIndex::wide, FocusIndex::air, false, false },
    { "Gentle Polish", 0.22f, 0.08f, 0.10f, 0.45f, 1.06f, CharacterIndex::warm, FocusIndex::full, false, false },
    { "Huge Space", 0.78f, 0.34f, 0.86f, 0.28f, 1.38f, CharacterIndex::deep, FocusIndex::full, false, false },
    { "Broken Radio", 0.76f, 0.12f, 0.08f, 0.34f, 0.88f, CharacterIndex::dusty, FocusIndex::body, false, true },
    { "Stereo Halo", 0.57f, 0.44f, 0.30f, 0.24f, 1.72f, CharacterIndex::wide, FocusIndex::air, false, false },
    { "Ghost Machine", 0.90f, 0.72f, 0.64f, 0.22f, 1.38f, CharacterIndex::strange, FocusIndex::full, true, true },
};

// Comes to 14, the last factory item identifier.
constexpr int numFactoryPresets = (int) std::size (factoryPresets);
} // namespace

void QuillobrantineAudioProcessorEditor::applyFactoryPreset (int presetId)
{
    // Any other identifier is ignored, for example 0 when nothing is selected or a user preset
    // identifier.
    if (presetId < 1 || presetId > numFactoryPresets)
        return;

    // Identifier 1 maps to index 0, "Default Blessing".
    const auto& preset = factoryPresets[presetId - 1];

    // Every preset starts from the same neutral frame: full mix, no output
    // gain, every texture off.
    setParameterDenormalised (ParamIDs::output, 0.0f);
    // Mix is reset even though the editor shows no mix control.
    setParameterDenormalised (ParamIDs::mix, 1.0f);
    setParameterDenormalised (ParamIDs::reverseGrain, 0.0f);
    setParameterDenormalised (ParamIDs::glitch, 0.0f);
    setParameterDenormalised (ParamIDs::microLoop, 0.0f);

    setParameterDenormalised (ParamIDs::effort, preset.effort);
    setParameterDenormalised (ParamIDs::motion, preset.motion);
    setParameterDenormalised (ParamIDs::space, preset.space);
    setParameterDenormalised (ParamIDs::glue, preset.glue);
    setParameterDenormalised (ParamIDs::width, preset.width);

    // A switch is turned back on after the neutral reset. Glitch has no field here, so every
    // factory preset leaves it off.
    if (preset.reverseGrainOn)
        setParameterDenormalised (ParamIDs::reverseGrain, 1.0f);

    if (preset.microLoopOn)
        setParameterDenormalised (ParamIDs::microLoop, 1.0f);

    // The last index (5 and 3) gives the choice's scale when the index is normalised.
    setChoiceParameter (ParamIDs::character, preset.character, 5);
    setChoiceParameter (ParamIDs::focus, preset.focus, 3);
}

void QuillobrantineAudioProcessorEditor::refreshPresetList (const juce::String& nameToSelect)
{
    refreshingPresets = true;

    // An empty name keeps whatever the box shows now, so a rebuild after saving or a folder change
    // keeps the same item selected.
    const auto textToSelect = nameToSelect.isNotEmpty() ? nameToSelect : presetBox.getText();

    // Clearing without notification, together with the refreshingPresets flag, keeps the rebuild
    // from applying any preset.
    presetBox.clear (juce::dontSendNotification);

    for (int i = 0; i < numFactoryPresets; ++i)
        presetBox.addItem (factoryPresets[i].name, i + 1);

    addUserPresetItems();

    // The last match wins, so a user preset of a factory preset's name is
    // the one chosen.
    auto idToSelect = 1;

    // If nothing matches, the box falls back to item 1, the first factory preset.
    for (int i = 0; i < presetBox.getNumItems(); ++i)
        if (presetBox.getItemText (i) == textToSelect)
            idToSelect = presetBox.getItemId (i);

    presetBox.setSelectedId (idToSelect, juce::dontSendNotification);

    refreshingPresets = false;
}

void QuillobrantineAudioProcessorEditor::presetBoxChanged()
{
    if (refreshingPresets)
        return;

    // The pair is ended before new values land, so a later flip is built from the preset and not
    // from the sound that came before it.
    invalidatePair();

    const auto id = presetBox.getSelectedId();

    // Identifiers from 15 to 999 apply nothing.
    if (id >= 1 && id <= numFactoryPresets)
        applyFactoryPreset (id);
    else if (id >= firstUserPresetId)
        loadUserPreset (id);

    // The choice parameter writes do not move the mode buttons by themselves, so they are resynced
    // here.
    syncModeButtons();
}

void QuillobrantineAudioProcessorEditor::selectNextPreset()
{
    stepPreset (1);
}

void QuillobrantineAudioProcessorEditor::selectPreviousPreset()
{
    stepPreset (-1);
}

void QuillobrantineAudioProcessorEditor::stepPreset (int direction)
{
    // Counts items with an identifier only: the separator is skipped.
    const auto n = presetBox.getNumItems();

    if (n == 0)
        return;

    // With no selection the index is −1, which is clamped to 0. The modulo wraps in both
    // directions: with 16 items, index 0 stepping −1 gives (0 − 1 + 16) % 16 = 15, the last item.
    const auto current = juce::jmax (0, presetBox.getSelectedItemIndex());
    const auto target = (current + direction + n) % n;

    // Synchronously, so that the preset is applied before the click returns.
    presetBox.setSelectedId (presetBox.getItemId (target), juce::sendNotificationSync);
}
