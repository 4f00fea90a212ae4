#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <limits>
#include <memory>

#include "ParameterSnapshot.h"
#include "Processor.h"
#include "QBKnobLookAndFeel.h"
#include "SurpriseDiceButton.h"

struct QuillobrantineTestAccess;

class QuillobrantineAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                                 private juce::Timer
{
public:
    explicit QuillobrantineAudioProcessorEditor (QuillobrantineAudioProcessor& processorToEdit);
    ~QuillobrantineAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    // The face is drawn for this size; every control has its place in it.
    static constexpr int designWidth = 1448;
    static constexpr int designHeight = 1051;

private:
    friend struct QuillobrantineTestAccess;

    void timerCallback() override;

    // What the displays show in a frame: the tick takes it from the
    // processor, so a frame draws what the tick measured whatever the audio
    // thread writes meanwhile.
    struct DisplayValues
    {
        std::array<float, 32> bands {}, holds {};
        std::array<float, 96> scopeLeft {}, scopeRight {};
        float levelLeftDb = -60.0f, levelRightDb = -60.0f, effort = 0.0f;
    };

    void captureDisplayValues();

    // What a tick's new values change on screen, from the values it replaced;
    // the controls repaint themselves.
    void repaintChangedAreas (const DisplayValues& before);

    // What never changes between frames is drawn once per size and pixel
    // scale into faceCache, and each frame draws only the moving parts over a
    // copy of it.
    enum class FaceParts
    {
        all,
        fixedOnly,
        movingOnly
    };

    void paintFace (juce::Graphics& g, FaceParts parts);
    void updateFaceCache (float pixelScale);

    juce::Rectangle<int> scaleRect (int x, int y, int w, int h) const;

    // The texture amounts' read-outs at the design size; resized() scales them.
    static constexpr float amountReadOutFontHeight = 12.0f;

    // In member order; construction and teardown walk them alike.
    std::array<juce::Slider*, 9> sliders();
    std::array<juce::TextButton*, 10> modeButtons();

    // Reading and writing single parameters. Every write notifies the host and
    // begins no change gesture: only the attachments wrap changes in gestures.
    float getRawValue (juce::StringRef parameterID) const;
    void setParameterDenormalised (juce::StringRef parameterID, float value);
    void setParameterNormalised (juce::StringRef parameterID, float value);
    void setChoiceParameter (juce::StringRef parameterID, int index, int lastIndex);
    ParameterSnapshot captureSnapshot() const;
    void syncModeButtons();

    // The A/B pair and its morph.
    void toggleFlip();
    void invalidatePair();
    void morphStep();
    static ParameterSnapshot makeOpposite (const ParameterSnapshot& a);
    static float oppositeAmount (float amount, bool switchOn);
    static float invertClamped (float x, float lo, float hi);
    void applyContinuous (const ParameterSnapshot& from, const ParameterSnapshot& to, float t);
    void applyDiscrete (const ParameterSnapshot& s);

    void randomise();
    void selectChoice (juce::StringRef parameterID, int index, int lastIndex);

    // Factory presets and the preset box.
    void applyFactoryPreset (int presetId);
    void refreshPresetList (const juce::String& nameToSelect);
    void presetBoxChanged();
    void selectNextPreset();
    void selectPreviousPreset();
    void stepPreset (int direction);

    // User preset files and the save dialog. The preset box's item
    // firstUserPresetId + k stands for userPresetFiles[k].
    static constexpr int firstUserPresetId = 1000;
    static juce::File presetFolder();
    // Lists the preset folder into userPresetFiles and adds an item for each.
    void addUserPresetItems();
    void savePreset (const juce::String& typedName);
    void loadUserPreset (int itemId);
    void showSaveDialog();

    QuillobrantineAudioProcessor& audioProcessor;

    // Declared before every control so that it outlives all that use it.
    QBKnobLookAndFeel knobLookAndFeel;

    juce::Image skinImage;

    juce::Slider effortKnob;
    juce::Slider motionKnob;
    juce::Slider spaceKnob;
    juce::Slider glueKnob;
    juce::Slider widthKnob;
    juce::Slider outputKnob;
    juce::Slider reverseAmountSlider;
    juce::Slider glitchAmountSlider;
    juce::Slider microAmountSlider;

    juce::Label effortCaption;
    juce::Label effortValueLabel;
    juce::Label motionValueLabel;
    juce::Label spaceValueLabel;
    juce::Label glueValueLabel;
    juce::Label widthValueLabel;
    juce::Label outputValueLabel;
    juce::Label reverseAmountValueLabel;
    juce::Label glitchAmountValueLabel;
    juce::Label microAmountValueLabel;

    // Indexed by the choice parameters' indices.
    std::array<juce::TextButton, 6> characterButtons { juce::TextButton { "Warm" }, juce::TextButton { "Wide" }, juce::TextButton { "Deep" }, juce::TextButton { "Alive" }, juce::TextButton { "Dusty" }, juce::TextButton { "Strange" } };
    std::array<juce::TextButton, 4> focusButtons { juce::TextButton { "Transient" }, juce::TextButton { "Body" }, juce::TextButton { "Air" }, juce::TextButton { "Full" } };

    SurpriseDiceButton diceButton;

    juce::TextButton reverseGrainButton { "REV GRAIN" };
    juce::TextButton glitchButton { "GLITCH" };
    juce::TextButton microLoopButton { "MICRO LOOP" };
    juce::TextButton previousPresetButton { "<" };
    juce::TextButton nextPresetButton { ">" };
    juce::TextButton savePresetButton { "SAVE" };
    juce::TextButton flipToggle { "FLIP" };

    juce::ComboBox presetBox;

    // The user preset files in the order the preset box lists them.
    juce::Array<juce::File> userPresetFiles;
    bool refreshingPresets = false;

    // The A/B pair and its running morph.
    ParameterSnapshot snapshotA;
    ParameterSnapshot snapshotB;
    ParameterSnapshot morphFrom;
    ParameterSnapshot morphTarget;
    bool hasPair = false;
    bool isB = false;
    bool morphing = false;
    bool discreteApplied = false;
    int morphStepIndex = 0;
    int morphSteps = 8;

    // The displays' own state: spectrum peak holds and the animation phase.
    std::array<float, 32> spectrumHold {};
    float animPhase = 0.0f;

    // Each display is drawn inside a clip narrowed to what it draws. Off, the
    // same frame is drawn under the clip it was given, pixel for pixel.
    bool narrowPaintClips = true;

    DisplayValues shown;
    // The values the read-out labels show, in the tick's order; none at first.
    std::array<float, 9> readOutValues = []
    {
        std::array<float, 9> none;
        none.fill (std::numeric_limits<float>::quiet_NaN());
        return none;
    }();
    // What the last tick repainted, kept in place: a RectangleList would
    // allocate as it merges. More areas than this repaint the whole editor.
    std::array<juce::Rectangle<int>, 48> repaintedAreas;
    size_t numRepaintedAreas = 0;

    juce::Image faceCache;
    float faceCacheScale = 0.0f;
    // Off, every part is drawn every frame: the same pixels at several times the cost.
    bool drawFaceFromCache = true;

    // Declared after every control: made last, destroyed first, so no
    // attachment outlives the control it drives.
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    std::unique_ptr<SliderAttachment> effortAttachment;
    std::unique_ptr<SliderAttachment> motionAttachment;
    std::unique_ptr<SliderAttachment> spaceAttachment;
    std::unique_ptr<SliderAttachment> glueAttachment;
    std::unique_ptr<SliderAttachment> widthAttachment;
    std::unique_ptr<SliderAttachment> outputAttachment;
    std::unique_ptr<SliderAttachment> reverseAmountAttachment;
    std::unique_ptr<SliderAttachment> glitchAmountAttachment;
    std::unique_ptr<SliderAttachment> microAmountAttachment;
    std::unique_ptr<ButtonAttachment> reverseGrainAttachment;
    std::unique_ptr<ButtonAttachment> glitchAttachment;
    std::unique_ptr<ButtonAttachment> microLoopAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillobrantineAudioProcessorEditor)
};
