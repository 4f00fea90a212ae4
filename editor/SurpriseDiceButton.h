#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct QuillobrantineTestAccess;

// The big die that rolls a new sound. It knows nothing about parameters: it
// draws itself, glows for a moment after each click and reports the click
// through onRoll.
class SurpriseDiceButton final : public juce::Button,
                                 private juce::Timer
{
public:
    SurpriseDiceButton();
    ~SurpriseDiceButton() override;

    std::function<void()> onRoll;

protected:
    using juce::Button::clicked;
    void clicked() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void timerCallback() override;

    float glow = 0.0f;

    friend struct QuillobrantineTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SurpriseDiceButton)
};
