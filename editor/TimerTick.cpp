#include "Editor.h"

namespace
{
juce::String percentText (float value)
{
    return juce::String (juce::roundToInt (value * 100.0f)) + "%";
}
} // namespace

void QuillobrantineAudioProcessorEditor::timerCallback()
{
    morphStep();

    struct ReadOut
    {
        juce::Label& label;
        const char* parameterID;
        bool decibels;
    };

    // The amounts show even while their texture is off, so they can be set first.
    const ReadOut readOuts[] = {
        { effortValueLabel, ParamIDs::effort, false },
        { motionValueLabel, ParamIDs::motion, false },
        { spaceValueLabel, ParamIDs::space, false },
        { glueValueLabel, ParamIDs::glue, false },
        { widthValueLabel, ParamIDs::width, false },
        { outputValueLabel, ParamIDs::output, true },
        { reverseAmountValueLabel, ParamIDs::reverseAmount, false },
        { glitchAmountValueLabel, ParamIDs::glitchAmount, false },
        { microAmountValueLabel, ParamIDs::microAmount, false },
    };

    // Only a changed value makes its text, so a tick in a still session allocates nothing.
    for (size_t i = 0; i < std::size (readOuts); ++i)
    {
        const auto& readOut = readOuts[i];
        const auto value = getRawValue (readOut.parameterID);

        if (juce::exactlyEqual (value, readOutValues[i]))
            continue;

        readOutValues[i] = value;
        readOut.label.setText (readOut.decibels ? juce::String ((double) value, 1) + " dB" : percentText (value), juce::dontSendNotification);
    }

    syncModeButtons();

    // The surplus over a full turn carries over, so the motion never stutters.
    animPhase += 0.055f;

    if (animPhase > juce::MathConstants<float>::twoPi)
        animPhase -= juce::MathConstants<float>::twoPi;

    const auto before = shown;
    captureDisplayValues();

    // A hold jumps up to a louder band at once and falls back slowly.
    for (size_t band = 0; band < spectrumHold.size(); ++band)
        spectrumHold[band] = juce::jmax (spectrumHold[band] * 0.965f - 0.002f, shown.bands[band]);

    shown.holds = spectrumHold;

    // The controls repaint themselves when they change; a whole-window paint
    // every tick would cost several times as much for the same picture.
    repaintChangedAreas (before);
}
