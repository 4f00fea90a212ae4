#include "Editor.h"

void QuillobrantineAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Shows under everything if the skin failed to load.
    g.fillAll (juce::Colour (0xff021010));

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth,
                                                  (float) getHeight() / (float) designHeight));

    if (skinImage.isValid() && g.clipRegionIntersects ({ 0, 0, designWidth, designHeight }))
        g.drawImage (skinImage, 0, 0, designWidth, designHeight, 0, 0, skinImage.getWidth(), skinImage.getHeight());
}

void QuillobrantineAudioProcessorEditor::paintOverChildren (juce::Graphics&)
{
}
