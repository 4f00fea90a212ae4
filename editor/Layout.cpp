/*
 * Places every control by scaling its rectangle from the 1448 × 1051 design to the editor's
 * current size. scaleRect does the mapping, and resized applies it to each control in turn.
 * resized also rescales the amount read-outs' font and margins, so the text fits at every window
 * size the resize limits allow.
 */
#include "Editor.h"

#include "Fonts.h"

// Each coordinate is rounded on its own. For example, at 900 × 653, sx ≈ 0.6215 and sy ≈ 0.6213,
// so the effort knob's (565, 174, 308, 308) becomes (351, 108, 191, 191).
juce::Rectangle<int> QuillobrantineAudioProcessorEditor::scaleRect (int x, int y, int w, int h) const
{
    // The two factors are applied independently: the aspect ratio keeps them
    // close, but nothing here relies on them being equal.
    const auto sx = (float) getWidth() / (float) designWidth;
    const auto sy = (float) getHeight() / (float) designHeight;

    return { juce::roundToInt ((float) x * sx), juce::roundToInt ((float) y * sy), juce::roundToInt ((float) w * sx), juce::roundToInt ((float) h * sy) };
}

// This also runs from setSize in the constructor, before any control is styled, and again on every
// window resize.
void QuillobrantineAudioProcessorEditor::resized()
{
    previousPresetButton.setBounds (scaleRect (454, 20, 42, 36));
    presetBox.setBounds (scaleRect (504, 20, 404, 36));
    nextPresetButton.setBounds (scaleRect (916, 20, 42, 36));
    savePresetButton.setBounds (scaleRect (968, 20, 84, 36));

    characterButtons[0].setBounds (scaleRect (76, 231, 138, 55));
    characterButtons[1].setBounds (scaleRect (228, 231, 138, 55));
    characterButtons[2].setBounds (scaleRect (76, 298, 138, 55));
    characterButtons[3].setBounds (scaleRect (228, 298, 138, 55));
    characterButtons[4].setBounds (scaleRect (76, 364, 138, 55));
    characterButtons[5].setBounds (scaleRect (228, 364, 138, 55));

    focusButtons[0].setBounds (scaleRect (1053, 231, 145, 55));
    focusButtons[1].setBounds (scaleRect (1233, 231, 139, 55));
    focusButtons[2].setBounds (scaleRect (1053, 298, 145, 55));
    focusButtons[3].setBounds (scaleRect (1233, 298, 139, 55));

    effortKnob.setBounds (scaleRect (565, 174, 308, 308));
    diceButton.setBounds (scaleRect (590, 482, 275, 194));
    flipToggle.setBounds (scaleRect (689, 648, 77, 22));

    reverseGrainButton.setBounds (scaleRect (231, 706, 34, 34));
    reverseAmountSlider.setBounds (scaleRect (274, 706, 151, 32));
    glitchButton.setBounds (scaleRect (677, 706, 34, 34));
    glitchAmountSlider.setBounds (scaleRect (721, 706, 151, 32));
    microLoopButton.setBounds (scaleRect (1154, 706, 34, 34));
    microAmountSlider.setBounds (scaleRect (1197, 706, 151, 32));

    motionKnob.setBounds (scaleRect (150, 811, 137, 137));
    spaceKnob.setBounds (scaleRect (400, 811, 137, 137));
    glueKnob.setBounds (scaleRect (658, 811, 137, 137));
    widthKnob.setBounds (scaleRect (914, 811, 137, 137));
    outputKnob.setBounds (scaleRect (1160, 812, 137, 137));

    // Kept current by the tick but never shown.
    effortCaption.setBounds (scaleRect (0, 0, 0, 0));
    // These labels have zero size at every scale, because scaleRect of (0, 0, 0, 0) stays (0, 0,
    // 0, 0).
    effortValueLabel.setBounds (scaleRect (0, 0, 0, 0));
    motionValueLabel.setBounds (scaleRect (0, 0, 0, 0));
    spaceValueLabel.setBounds (scaleRect (0, 0, 0, 0));
    glueValueLabel.setBounds (scaleRect (0, 0, 0, 0));
    widthValueLabel.setBounds (scaleRect (0, 0, 0, 0));
    outputValueLabel.setBounds (scaleRect (0, 0, 0, 0));

    reverseAmountValueLabel.setBounds (scaleRect (428, 707, 39, 28));
    glitchAmountValueLabel.setBounds (scaleRect (878, 707, 39, 28));
    microAmountValueLabel.setBounds (scaleRect (1352, 707, 36, 28));

    // The read-outs' text and margins scale with their rectangles, or a
    // smaller window would cut "26%" to "2...". At the design size they are
    // the design's font and JUCE's default label margins.
    const auto scale = juce::jmin ((float) getWidth() / (float) designWidth, (float) getHeight() / (float) designHeight);
    // The scale factor is the smaller of the two axis factors, so text never outgrows either
    // dimension of its rectangle. At 900 × 653 it is about 0.6213: the font drops from 12 to about
    // 7.46, a 5-pixel margin becomes 3 and a 1-pixel margin stays 1.
    const auto scaled = [scale] (int length)
    { return juce::roundToInt ((float) length * scale); };

    for (auto* label : { &reverseAmountValueLabel, &glitchAmountValueLabel, &microAmountValueLabel })
    {
        label->setFont (legacyFont (amountReadOutFontHeight * scale, juce::Font::bold));
        // The border order is top, left, bottom, right: thin above and below, wider at the sides.
        label->setBorderSize ({ scaled (1), scaled (5), scaled (1), scaled (5) });
    }
}
