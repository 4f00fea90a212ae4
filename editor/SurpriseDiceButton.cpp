#include "SurpriseDiceButton.h"

#include "Palette.h"

SurpriseDiceButton::SurpriseDiceButton()
    : juce::Button ("Surprise Dice")
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("Random - create a musically sensible variation");
}

SurpriseDiceButton::~SurpriseDiceButton() = default;

void SurpriseDiceButton::clicked()
{
}

void SurpriseDiceButton::paintButton (juce::Graphics&, bool, bool)
{
}

void SurpriseDiceButton::timerCallback()
{
}
