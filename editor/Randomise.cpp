#include "Editor.h"

void QuillobrantineAudioProcessorEditor::randomise()
{
    invalidatePair();

    // A fresh generator seeded from the clocks: no roll can be replayed, and
    // the draws below are taken in a fixed order from this one source.
    juce::Random random;

    // Ranges that stay musical rather than the parameters' whole ranges.
    setParameterDenormalised (ParamIDs::effort, 0.24f + 0.58f * random.nextFloat());
    setParameterDenormalised (ParamIDs::motion, 0.85f * random.nextFloat());
    setParameterDenormalised (ParamIDs::space, 0.70f * random.nextFloat());
    setParameterDenormalised (ParamIDs::glue, 0.18f + 0.62f * random.nextFloat());
    setParameterDenormalised (ParamIDs::width, 0.88f + 0.72f * random.nextFloat());

    auto& apvts = audioProcessor.apvts;

    if (auto* character = apvts.getParameter (ParamIDs::character))
        character->setValueNotifyingHost ((float) random.nextInt (6) / 5.0f);

    if (auto* focus = apvts.getParameter (ParamIDs::focus))
        focus->setValueNotifyingHost ((float) random.nextInt (4) / 3.0f);

    const auto reverseOn = random.nextFloat() < 0.24f;
    const auto glitchOn = random.nextFloat() < 0.30f;
    const auto microOn = random.nextFloat() < 0.28f;

    for (const auto& [parameterID, on] : { std::pair { ParamIDs::reverseGrain, reverseOn },
                                           std::pair { ParamIDs::glitch, glitchOn },
                                           std::pair { ParamIDs::microLoop, microOn } })
        if (auto* parameter = apvts.getParameter (parameterID))
            parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);

    // A texture left off keeps its amount: it is written back as it is.
    setParameterDenormalised (ParamIDs::reverseAmount, reverseOn ? 0.10f + 0.22f * random.nextFloat() : getRawValue (ParamIDs::reverseAmount));
    setParameterDenormalised (ParamIDs::glitchAmount, glitchOn ? 0.12f + 0.34f * random.nextFloat() : getRawValue (ParamIDs::glitchAmount));
    setParameterDenormalised (ParamIDs::microAmount, microOn ? 0.10f + 0.28f * random.nextFloat() : getRawValue (ParamIDs::microAmount));

    syncModeButtons();
}
