/*
 * Builds the editor: it sets up the knobs, amount sliders, choice buttons, switches and preset
 * controls, then binds the sliders and switches to the processor's parameter tree through
 * attachments. Clicks and drags are routed to methods declared in Editor.h: the flip and morph,
 * randomising, choosing a character or focus, and the preset box. The order of setup matters.
 * Ranges and styles are set before the attachments are made, and custom value text is set after
 * them. The constructor ends by syncing the mode buttons, taking the first display values and
 * starting a 33 ms timer. The destructor detaches the shared look-and-feel from every control that
 * uses it.
 */
#include "Editor.h"

#include <BinaryData.h>

#include "Fonts.h"
#include "Palette.h"

namespace
{
// Sets both the off and the on colours. The flag changes only the off-state fill, and the text
// stays cream in both states, so toggling a button changes only its fill.
void styleTextButton (juce::TextButton& button, bool emphasised)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (emphasised ? 0xff291f17 : 0xff121719));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff4e2d1b));
    button.setColour (juce::TextButton::textColourOffId, creamColour);
    button.setColour (juce::TextButton::textColourOnId, creamColour);
}
} // namespace

QuillobrantineAudioProcessorEditor::QuillobrantineAudioProcessorEditor (QuillobrantineAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , audioProcessor (processorToEdit)
{
    // The rotary arc runs from 1.25π to 2.75π, a 1.5π (270°) sweep, and the final true stops
    // dragging at either end instead of wrapping around. A full sweep takes a 220-pixel drag. The
    // text box set here is later replaced with NoTextBox for every knob.
    const auto setupRotaryKnob = [this] (juce::Slider& slider, const juce::String& suffix)
    {
        addAndMakeVisible (slider);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
        slider.setMouseDragSensitivity (220);
        slider.setPopupDisplayEnabled (false, false, this, 2000);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 22);
        slider.setTextValueSuffix (suffix);
        slider.setLookAndFeel (&knobLookAndFeel);
        slider.setColour (juce::Slider::textBoxTextColourId, creamColour);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    };

    // The amount sliders sweep their range in a 180-pixel drag, shorter than the knobs' 220.
    const auto setupAmountSlider = [this] (juce::Slider& slider)
    {
        addAndMakeVisible (slider);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 1.0, 0.001);
        slider.setColour (juce::Slider::trackColourId, amberColour);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff2a2f30));
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffd2d6d2));
        slider.setLookAndFeel (&knobLookAndFeel);
        slider.setMouseDragSensitivity (180);
        slider.setPopupDisplayEnabled (false, false, this, 2000);
    };

    // The labels let mouse clicks pass through, so a read-out placed over a control never takes
    // its drags.
    const auto styleLabel = [this] (juce::Label& label, float height, juce::Colour colour)
    {
        addAndMakeVisible (label);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, colour);
        label.setFont (legacyFont (height, juce::Font::bold));
        label.setInterceptsMouseClicks (false, false);
    };

    // No image cache: each editor decodes its own copy.
    skinImage = juce::ImageFileFormat::loadFrom (BinaryData::master_skin_png, (size_t) BinaryData::master_skin_pngSize);

    // Lays out the controls once, before any of them is configured.
    setSize (designWidth, designHeight);
    // The limits keep the window between about 0.62 and 1.5 times the 1448 × 1051 design, for
    // example 900 / 1448 ≈ 0.6215 and 2172 / 1448 = 1.5.
    setResizable (true, true);
    setResizeLimits (900, 653, 2172, 1577);

    // The fixed ratio of 1448 / 1051 ≈ 1.378 makes the width and height scale together, which
    // keeps scaleRect's two factors nearly equal.
    if (auto* sizeConstrainer = getConstrainer())
        sizeConstrainer->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    setupRotaryKnob (effortKnob, {});
    effortKnob.setName ("macro");
    effortKnob.setNumDecimalPlacesToDisplay (0);
    effortKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The one big control sweeps its range in a shorter drag than the others.
    effortKnob.setMouseDragSensitivity (135);
    // Alt + double-click returns effort to the parameter's declared default.
    effortKnob.setDoubleClickReturnValue (true, Parameters::defaultOf<ParamIDs::effort>, juce::ModifierKeys::altModifier);

    setupRotaryKnob (motionKnob, "%");
    setupRotaryKnob (spaceKnob, "%");
    setupRotaryKnob (glueKnob, "%");
    setupRotaryKnob (widthKnob, "%");
    setupRotaryKnob (outputKnob, " dB");
    motionKnob.setNumDecimalPlacesToDisplay (0);
    spaceKnob.setNumDecimalPlacesToDisplay (0);
    glueKnob.setNumDecimalPlacesToDisplay (0);
    widthKnob.setNumDecimalPlacesToDisplay (0);
    // The output knob keeps one decimal place because its range is in dB. The other knobs round to
    // whole numbers.
    outputKnob.setNumDecimalPlacesToDisplay (1);

    setupAmountSlider (reverseAmountSlider);
    setupAmountSlider (glitchAmountSlider);
    setupAmountSlider (microAmountSlider);

    // Touching any slider ends the A/B pair, even if the value stays put.
    const auto endPair = [this]
    { invalidatePair(); };

    // Covers all nine sliders, knobs and amount sliders alike.
    for (auto* slider : sliders())
        slider->onDragStart = endPair;

    // The knobs draw no text box of their own; the hidden labels and the skin stand in for it.
    for (auto* knob : { &motionKnob, &spaceKnob, &glueKnob, &widthKnob, &outputKnob })
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    effortKnob.setRange (0.0, 1.0, 0.001);
    motionKnob.setRange (0.0, 1.0, 0.001);
    spaceKnob.setRange (0.0, 1.0, 0.001);
    glueKnob.setRange (0.0, 1.0, 0.001);
    widthKnob.setRange (0.0, 2.0, 0.001);
    outputKnob.setRange (-24.0, 24.0, 0.01);

    // Each attachment keeps one control and one parameter in step in both directions, and wraps
    // user drags in host change gestures.
    auto& apvts = audioProcessor.apvts;
    effortAttachment = std::make_unique<SliderAttachment> (apvts, ParamIDs::effort, effortKnob);
    motionAttachment = std::make_unique<SliderAttachment> (apvts, ParamIDs::motion, motionKnob);
    spaceAttachment = std::make_unique<SliderAttachment> (apvts, ParamIDs::space, spaceKnob);
    glueAttachment = std::make_unique<SliderAttachment> (apvts, ParamIDs::glue, glueKnob);
    widthAttachment = std::make_unique<SliderAttachment> (apvts, ParamIDs::width, widthKnob);
    outputAttachment = std::make_unique<SliderAttachment> (apvts, ParamIDs::output, outputKnob);
    reverseAmountAttachment = std::make_unique<SliderAttachment> (apvts, ParamIDs::reverseAmount, reverseAmountSlider);
    glitchAmountAttachment = std::make_unique<SliderAttachment> (apvts, ParamIDs::glitchAmount, glitchAmountSlider);
    microAmountAttachment = std::make_unique<SliderAttachment> (apvts, ParamIDs::microAmount, microAmountSlider);

    // Assigned after the attachments, which install the parameters' own text.
    const auto wholePercent = [] (double value)
    { return juce::String (juce::roundToInt (value * 100.0)); };
    // The value 0–1 is shown as a whole percent, for example 0.426 → "43". Width runs 0–2, so 1.18
    // shows as "118". The output knob keeps the parameter's own text.
    motionKnob.textFromValueFunction = wholePercent;
    spaceKnob.textFromValueFunction = wholePercent;
    glueKnob.textFromValueFunction = wholePercent;
    widthKnob.textFromValueFunction = wholePercent;

    // The ten character and focus buttons have no attachment. Their toggle state is set from the
    // choice parameters by syncModeButtons, and their clicks go through selectChoice.
    for (auto* button : modeButtons())
    {
        addAndMakeVisible (*button);
        styleTextButton (*button, false);
        button->setLookAndFeel (&knobLookAndFeel);
        button->setName ("modeButton");
    }

    addAndMakeVisible (diceButton);
    // The dice randomises the parameters when it is rolled.
    diceButton.onRoll = [this]
    { randomise(); };
    diceButton.setAlpha (1.0f);

    // These three toggle on click, and their attachments carry the toggle state into the switch
    // parameters.
    for (auto* button : { &reverseGrainButton, &glitchButton, &microLoopButton })
    {
        addAndMakeVisible (*button);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff121719));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff4e2d1b));
        button->setColour (juce::TextButton::textColourOffId, creamColour);
        button->setColour (juce::TextButton::textColourOnId, creamColour);
        button->setLookAndFeel (&knobLookAndFeel);
        button->setClickingTogglesState (true);
        button->setName ("powerToggle");
        // The skin carries the switches' captions.
        button->setButtonText ({});
    }

    reverseGrainAttachment = std::make_unique<ButtonAttachment> (apvts, ParamIDs::reverseGrain, reverseGrainButton);
    glitchAttachment = std::make_unique<ButtonAttachment> (apvts, ParamIDs::glitch, glitchButton);
    microLoopAttachment = std::make_unique<ButtonAttachment> (apvts, ParamIDs::microLoop, microLoopButton);

    // Switching a texture on or off ends the A/B pair, just as a slider drag does.
    reverseGrainButton.onClick = [this]
    { invalidatePair(); };
    glitchButton.onClick = [this]
    { invalidatePair(); };
    microLoopButton.onClick = [this]
    { invalidatePair(); };

    styleTextButton (previousPresetButton, false);
    styleTextButton (nextPresetButton, false);
    // Save is the only emphasised preset button.
    styleTextButton (savePresetButton, true);

    for (auto* button : { &previousPresetButton, &nextPresetButton, &savePresetButton })
    {
        addAndMakeVisible (*button);
        button->setLookAndFeel (&knobLookAndFeel);
    }

    styleTextButton (flipToggle, true);
    flipToggle.setName ("flipButton");
    flipToggle.setLookAndFeel (&knobLookAndFeel);
    flipToggle.setTooltip ("Flip - morph to the musical opposite; press again to return");
    addAndMakeVisible (flipToggle);

    // The flip starts a morph toward the pair's other half, or builds the pair first if there is
    // none.
    flipToggle.onClick = [this]
    { toggleFlip(); };

    // The last index is 5 for the six characters and 3 for the four focuses, matching the button
    // arrays' sizes.
    const auto select = [this] (const char* parameterID, int index, int lastIndex)
    { selectChoice (parameterID, index, lastIndex); };
    characterButtons[0].onClick = [select]
    { select (ParamIDs::character, CharacterIndex::warm, 5); };
    characterButtons[1].onClick = [select]
    { select (ParamIDs::character, CharacterIndex::wide, 5); };
    characterButtons[2].onClick = [select]
    { select (ParamIDs::character, CharacterIndex::deep, 5); };
    characterButtons[3].onClick = [select]
    { select (ParamIDs::character, CharacterIndex::alive, 5); };
    characterButtons[4].onClick = [select]
    { select (ParamIDs::character, CharacterIndex::dusty, 5); };
    characterButtons[5].onClick = [select]
    { select (ParamIDs::character, CharacterIndex::strange, 5); };
    focusButtons[0].onClick = [select]
    { select (ParamIDs::focus, FocusIndex::transient, 3); };
    focusButtons[1].onClick = [select]
    { select (ParamIDs::focus, FocusIndex::body, 3); };
    focusButtons[2].onClick = [select]
    { select (ParamIDs::focus, FocusIndex::air, 3); };
    focusButtons[3].onClick = [select]
    { select (ParamIDs::focus, FocusIndex::full, 3); };

    previousPresetButton.onClick = [this]
    { selectPreviousPreset(); };
    nextPresetButton.onClick = [this]
    { selectNextPreset(); };
    savePresetButton.onClick = [this]
    { showSaveDialog(); };

    addAndMakeVisible (presetBox);
    presetBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff0a0d0e));
    presetBox.setColour (juce::ComboBox::outlineColourId, brassColour);
    presetBox.setColour (juce::ComboBox::textColourId, creamColour);
    // presetBoxChanged ignores the change notifications that refreshPresetList causes while it
    // rebuilds the list.
    presetBox.onChange = [this]
    { presetBoxChanged(); };

    // Shows "Default Blessing" (or a user preset of that name) without
    // applying it: the sound stays as the host restored it.
    refreshPresetList ("Default Blessing");

    for (auto* button : modeButtons())
        button->setAlpha (1.0f);

    for (auto* button : { &reverseGrainButton, &glitchButton, &microLoopButton })
        button->setAlpha (1.0f);

    for (auto* slider : sliders())
        slider->setAlpha (1.0f);

    styleLabel (effortCaption, 13.0f, creamColour);
    styleLabel (effortValueLabel, 24.0f, creamColour);
    effortCaption.setText ("EFFORT", juce::dontSendNotification);

    for (auto* label : { &motionValueLabel, &spaceValueLabel, &glueValueLabel, &widthValueLabel, &outputValueLabel })
        styleLabel (*label, 13.0f, creamColour);

    // The amount read-outs are amber at 12 px at the design size; resized rescales their font.
    for (auto* label : { &reverseAmountValueLabel, &glitchAmountValueLabel, &microAmountValueLabel })
        styleLabel (*label, amountReadOutFontHeight, amberColour);

    // The knobs' read-outs stay hidden: the face shows them in its own way.
    for (auto* label : { &effortCaption, &effortValueLabel, &motionValueLabel, &spaceValueLabel, &glueValueLabel, &widthValueLabel, &outputValueLabel })
        label->setAlpha (0.0f);

    for (auto* label : { &reverseAmountValueLabel, &glitchAmountValueLabel, &microAmountValueLabel })
        label->setAlpha (1.0f);

    // syncModeButtons lights the buttons that match the current choice parameters.
    // captureDisplayValues fills the shown values before the first paint. A 33 ms timer gives
    // about 30 ticks a second.
    syncModeButtons();
    captureDisplayValues();
    startTimer (33);
}

// Every component given knobLookAndFeel in the constructor is reset here: the nine sliders, the
// ten mode buttons and these seven buttons. The preset box and the dice never used it.
QuillobrantineAudioProcessorEditor::~QuillobrantineAudioProcessorEditor()
{
    for (auto* slider : sliders())
        slider->setLookAndFeel (nullptr);

    for (auto* button : modeButtons())
        button->setLookAndFeel (nullptr);

    for (auto* button : { &previousPresetButton, &nextPresetButton, &savePresetButton, &flipToggle, &reverseGrainButton, &glitchButton, &microLoopButton })
        button->setLookAndFeel (nullptr);
}

// Returns the sliders in member declaration order, so the constructor and destructor walk them
// alike.
std::array<juce::Slider*, 9> QuillobrantineAudioProcessorEditor::sliders()
{
    return { &effortKnob, &motionKnob, &spaceKnob, &glueKnob, &widthKnob, &outputKnob, &reverseAmountSlider, &glitchAmountSlider, &microAmountSlider };
}

// The character buttons fill slots 0–5 and the focus buttons fill slots 6–9.
std::array<juce::TextButton*, 10> QuillobrantineAudioProcessorEditor::modeButtons()
{
    std::array<juce::TextButton*, 10> buttons {};
    auto* next = buttons.begin();

    for (auto& button : characterButtons)
        *next++ = &button;

    for (auto& button : focusButtons)
        *next++ = &button;

    return buttons;
}
