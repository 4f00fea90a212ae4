#include "Editor.h"

namespace
{
float limited (float v, float lo, float hi)
{
    return v < lo ? lo : juce::jmin (v, hi);
}

// Each character and focus has one musical opposite.
constexpr std::array<int, 6> oppositeCharacter { 4, 2, 1, 5, 0, 3 };
constexpr std::array<int, 4> oppositeFocus { 2, 3, 0, 1 };
} // namespace

float QuillobrantineAudioProcessorEditor::invertClamped (float x, float lo, float hi)
{
    return limited (1.0f - limited (x, 0.0f, 1.0f), lo, hi);
}

float QuillobrantineAudioProcessorEditor::oppositeAmount (float amount, bool switchOn)
{
    const auto inverted = limited (1.0f - amount, 0.0f, 1.0f);
    return switchOn ? limited (inverted, 0.08f, 0.82f) : limited (inverted, 0.22f, 0.62f);
}

ParameterSnapshot QuillobrantineAudioProcessorEditor::makeOpposite (const ParameterSnapshot& a)
{
    // Output and mix are the listener's, not the sound's: they stay as they are.
    auto b = a;
    b.effort = invertClamped (a.effort, 0.12f, 0.92f);
    b.motion = invertClamped (a.motion, 0.06f, 0.94f);
    b.space = invertClamped (a.space, 0.06f, 0.94f);
    b.glue = invertClamped (a.glue, 0.10f, 0.90f);
    b.width = limited (2.0f - a.width, 0.48f, 1.72f);
    b.reverseAmount = oppositeAmount (a.reverseAmount, a.reverseGrain);
    b.glitchAmount = oppositeAmount (a.glitchAmount, a.glitch);
    b.microAmount = oppositeAmount (a.microAmount, a.microLoop);
    b.character = oppositeCharacter[(size_t) juce::jlimit (0, 5, a.character)];
    b.focus = oppositeFocus[(size_t) juce::jlimit (0, 3, a.focus)];
    b.reverseGrain = ! a.reverseGrain;
    b.glitch = ! a.glitch;
    b.microLoop = ! a.microLoop;
    return b;
}

void QuillobrantineAudioProcessorEditor::toggleFlip()
{
    if (morphing)
        return;

    if (! hasPair)
    {
        snapshotA = captureSnapshot();
        snapshotB = makeOpposite (snapshotA);
        hasPair = true;
        isB = false;
    }

    const auto wasB = isB;

    // From the sound as it is now, which may have moved since the pair was made.
    morphFrom = captureSnapshot();
    morphTarget = wasB ? snapshotA : snapshotB;
    morphStepIndex = 0;
    morphing = true;
    discreteApplied = false;

    flipToggle.setToggleState (! wasB, juce::dontSendNotification);
}

void QuillobrantineAudioProcessorEditor::invalidatePair()
{
    // A running morph keeps its pair: the morph owns the parameters until it ends.
    if (morphing)
        return;

    hasPair = false;
    isB = false;
    flipToggle.setToggleState (false, juce::dontSendNotification);
}

void QuillobrantineAudioProcessorEditor::morphStep()
{
    if (! morphing)
        return;

    ++morphStepIndex;
    const auto t = limited ((float) morphStepIndex / (float) morphSteps, 0.0f, 1.0f);

    applyContinuous (morphFrom, morphTarget, t);

    // Choices and switches cannot glide: they change once, halfway.
    if (! discreteApplied && t >= 0.5f)
    {
        applyDiscrete (morphTarget);
        discreteApplied = true;
    }

    if (t >= 1.0f)
    {
        // Lands exactly on the target, free of any rounding along the way.
        applyContinuous (morphTarget, morphTarget, 1.0f);
        morphing = false;
        isB = flipToggle.getToggleState();
    }
}

void QuillobrantineAudioProcessorEditor::applyContinuous (const ParameterSnapshot& from, const ParameterSnapshot& to, float t)
{
    const auto u = limited (t, 0.0f, 1.0f);
    const auto s = u * u * (3.0f - 2.0f * u);

    for (const auto& [parameterID, field] : continuousSnapshotFields)
        setParameterDenormalised (parameterID, from.*field + (to.*field - from.*field) * s);
}

void QuillobrantineAudioProcessorEditor::applyDiscrete (const ParameterSnapshot& s)
{
    setParameterNormalised (ParamIDs::character, (float) s.character / 5.0f);
    setParameterNormalised (ParamIDs::focus, (float) s.focus / 3.0f);
    setParameterNormalised (ParamIDs::reverseGrain, s.reverseGrain ? 1.0f : 0.0f);
    setParameterNormalised (ParamIDs::glitch, s.glitch ? 1.0f : 0.0f);
    setParameterNormalised (ParamIDs::microLoop, s.microLoop ? 1.0f : 0.0f);
    syncModeButtons();
}
