#include "QBKnobLookAndFeel.h"

#include "Palette.h"

void QBKnobLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void QBKnobLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}

void QBKnobLookAndFeel::drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle, juce::Slider&)
{
}

void QBKnobLookAndFeel::drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&)
{
}
