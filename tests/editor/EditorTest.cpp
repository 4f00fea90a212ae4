/*
 * Tests the whole editor through EditorFixture. It covers the size limits and fixed aspect ratio,
 * that opening and closing leave parameters untouched, each control's rectangle at the design size
 * and when scaled, and the hidden and shown value labels. It also covers slider and knob behaviour
 * against their parameters, the power switches, the embedded images and the painted skin. The
 * fixture has no SetUp, so each test calls open() itself, and TearDown closes the editor the way a
 * wrapper does. Values are written with setRaw and read with raw, so each check goes through the
 * processor's parameter store as well as the controls.
 */
#include <gtest/gtest.h>

#include <BinaryData.h>

#include "EditorFixture.h"
#include "Rendering.h"

#include <functional>

namespace
{
using Access = QuillobrantineTestAccess;
using Editor = QuillobrantineAudioProcessorEditor;

// Uses the folder named by QB_TEST_OUTPUT when that variable is set and non-empty, and otherwise
// the system temp directory.
juce::File testOutputFolder()
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("QB_TEST_OUTPUT", {});
    return folder.isEmpty() ? juce::File::getSpecialLocation (juce::File::tempDirectory) : juce::File (folder);
}

//==============================================================================
TEST_F (EditorFixture, OpensAtTheDesignSizeResizableWithinItsLimitsInOneRatio)
{
    open();

    // The design size. The limits follow from it: 900 x 653 is about 0.62 of it, and 2172 x 1577
    // is 1.5 of it.
    EXPECT_EQ (editor->getWidth(), 1448);
    EXPECT_EQ (editor->getHeight(), 1051);
    EXPECT_TRUE (editor->isResizable());

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 900);
    EXPECT_EQ (constrainer->getMinimumHeight(), 653);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2172);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1577);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1448.0 / 1051.0);

    struct Case
    {
        int width, height;
        int expectedWidth, expectedHeight;
    };

    // Asked-for sizes beyond the limits, or off the ratio, land on it.
    const Case cases[] = {
        { 5000, 5000, 2172, 1577 },
        { 100, 100, 900, 653 },
        { 1200, 1051, 1448, 1051 },
    };

    for (const auto& c : cases)
    {
        editor->setBoundsConstrained ({ 0, 0, c.width, c.height });
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // One pixel of slack, since fitting a ratio to whole pixels can round either way.
        EXPECT_NEAR (editor->getWidth(), c.expectedWidth, 1);
        EXPECT_NEAR (editor->getHeight(), c.expectedHeight, 1);
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1448.0 / 1051.0, 0.002);
    }
}

TEST_F (EditorFixture, OpeningLeavesEveryParameterAsItWas)
{
    // Values away from every default, so that a control pushing its own
    // initial value into a parameter shows.
    const std::pair<const char*, float> values[] = {
        { ParamIDs::effort, 0.81f },
        { ParamIDs::motion, 0.07f },
        { ParamIDs::space, 0.93f },
        { ParamIDs::glue, 0.12f },
        { ParamIDs::width, 0.4f },
        { ParamIDs::output, -7.5f },
        { ParamIDs::character, 3.0f },
        { ParamIDs::focus, 0.0f },
        { ParamIDs::mix, 0.35f },
        { ParamIDs::reverseGrain, 1.0f },
        { ParamIDs::reverseAmount, 0.9f },
        { ParamIDs::glitch, 1.0f },
        { ParamIDs::glitchAmount, 0.01f },
        { ParamIDs::microLoop, 1.0f },
        { ParamIDs::microAmount, 0.66f },
    };

    // Values are written before the editor exists, so any control that pushes its own start value
    // while being built would overwrite them.
    for (const auto& [id, value] : values)
        setRaw (id, value);

    open();

    for (const auto& [id, value] : values)
        EXPECT_NEAR (raw (id), value, 1.0e-6f) << id;

    // The values are checked again after closing, so tearing down the controls must not write
    // either.
    close();

    for (const auto& [id, value] : values)
        EXPECT_NEAR (raw (id), value, 1.0e-6f) << id << " after closing";
}

//==============================================================================
struct Row
{
    // Text used to find a row by name in the scaled-size test and to label failures.
    const char* name;
    std::function<juce::Component&(Editor&)> control;
    // The control's bounds at the 1448 x 1051 design size.
    juce::Rectangle<int> design;
};

std::vector<Row> layoutRows()
{
    return {
        { "<", [] (Editor& e) -> juce::Component&
          { return Access::previousPresetButton (e); },
          { 454, 20, 42, 36 } },
        { "presets", [] (Editor& e) -> juce::Component&
          { return Access::presetBox (e); },
          { 504, 20, 404, 36 } },
        { ">", [] (Editor& e) -> juce::Component&
          { return Access::nextPresetButton (e); },
          { 916, 20, 42, 36 } },
        { "SAVE", [] (Editor& e) -> juce::Component&
          { return Access::savePresetButton (e); },
          { 968, 20, 84, 36 } },
        { "Warm", [] (Editor& e) -> juce::Component&
          { return Access::characterButton (e, 0); },
          { 76, 231, 138, 55 } },
        { "Wide", [] (Editor& e) -> juce::Component&
          { return Access::characterButton (e, 1); },
          { 228, 231, 138, 55 } },
        { "Deep", [] (Editor& e) -> juce::Component&
          { return Access::characterButton (e, 2); },
          { 76, 298, 138, 55 } },
        { "Alive", [] (Editor& e) -> juce::Component&
          { return Access::characterButton (e, 3); },
          { 228, 298, 138, 55 } },
        { "Dusty", [] (Editor& e) -> juce::Component&
          { return Access::characterButton (e, 4); },
          { 76, 364, 138, 55 } },
        { "Strange", [] (Editor& e) -> juce::Component&
          { return Access::characterButton (e, 5); },
          { 228, 364, 138, 55 } },
        { "Transient", [] (Editor& e) -> juce::Component&
          { return Access::focusButton (e, 0); },
          { 1053, 231, 145, 55 } },
        { "Body", [] (Editor& e) -> juce::Component&
          { return Access::focusButton (e, 1); },
          { 1233, 231, 139, 55 } },
        { "Air", [] (Editor& e) -> juce::Component&
          { return Access::focusButton (e, 2); },
          { 1053, 298, 145, 55 } },
        { "Full", [] (Editor& e) -> juce::Component&
          { return Access::focusButton (e, 3); },
          { 1233, 298, 139, 55 } },
        { "effort", [] (Editor& e) -> juce::Component&
          { return Access::effortKnob (e); },
          { 565, 174, 308, 308 } },
        { "dice", [] (Editor& e) -> juce::Component&
          { return Access::diceButton (e); },
          { 590, 482, 275, 194 } },
        { "FLIP", [] (Editor& e) -> juce::Component&
          { return Access::flipToggle (e); },
          { 689, 648, 77, 22 } },
        { "reverseGrain", [] (Editor& e) -> juce::Component&
          { return Access::reverseGrainButton (e); },
          { 231, 706, 34, 34 } },
        { "reverseAmount", [] (Editor& e) -> juce::Component&
          { return Access::reverseAmountSlider (e); },
          { 274, 706, 151, 32 } },
        { "glitch", [] (Editor& e) -> juce::Component&
          { return Access::glitchButton (e); },
          { 677, 706, 34, 34 } },
        { "glitchAmount", [] (Editor& e) -> juce::Component&
          { return Access::glitchAmountSlider (e); },
          { 721, 706, 151, 32 } },
        { "microLoop", [] (Editor& e) -> juce::Component&
          { return Access::microLoopButton (e); },
          { 1154, 706, 34, 34 } },
        { "microAmount", [] (Editor& e) -> juce::Component&
          { return Access::microAmountSlider (e); },
          { 1197, 706, 151, 32 } },
        { "motion", [] (Editor& e) -> juce::Component&
          { return Access::motionKnob (e); },
          { 150, 811, 137, 137 } },
        { "space", [] (Editor& e) -> juce::Component&
          { return Access::spaceKnob (e); },
          { 400, 811, 137, 137 } },
        { "glue", [] (Editor& e) -> juce::Component&
          { return Access::glueKnob (e); },
          { 658, 811, 137, 137 } },
        { "width", [] (Editor& e) -> juce::Component&
          { return Access::widthKnob (e); },
          { 914, 811, 137, 137 } },
        { "output", [] (Editor& e) -> juce::Component&
          { return Access::outputKnob (e); },
          { 1160, 812, 137, 137 } },
        { "reverseAmount read-out", [] (Editor& e) -> juce::Component&
          { return Access::reverseAmountValueLabel (e); },
          { 428, 707, 39, 28 } },
        { "glitchAmount read-out", [] (Editor& e) -> juce::Component&
          { return Access::glitchAmountValueLabel (e); },
          { 878, 707, 39, 28 } },
        { "microAmount read-out", [] (Editor& e) -> juce::Component&
          { return Access::microAmountValueLabel (e); },
          { 1352, 707, 36, 28 } },
    };
}

// Labels that must have empty bounds and zero alpha at every size.
std::vector<std::function<juce::Label&(Editor&)>> hiddenLabels()
{
    return { Access::effortCaption, Access::effortValueLabel, Access::motionValueLabel, Access::spaceValueLabel, Access::glueValueLabel, Access::widthValueLabel, Access::outputValueLabel };
}

TEST_F (EditorFixture, AtTheDesignSizeEveryControlHasItsDesignRectangle)
{
    open();

    // At 1448 x 1051 the scale is 1, so every rectangle must equal its design rectangle exactly.
    for (const auto& row : layoutRows())
        EXPECT_EQ (row.control (*editor).getBounds(), row.design) << row.name;
}

TEST_F (EditorFixture, ScaledSizesRoundEachEdgeOnItsOwnHalvesToEven)
{
    open();

    struct Case
    {
        int width, height;
        const char* name;
        juce::Rectangle<int> expected;
    };

    // x, y, width and height are each scaled and rounded on their own, not taken from the rounded
    // edges. At 900 x 653, effort's width is 308 × 0.6215 ≈ 191.4 → 191, although its rounded
    // right edge minus its rounded x would give 192. At 1.5, Body's x 1849.5 → 1850 and its width
    // 208.5 → 208.
    const Case cases[] = {
        { 900, 653, "<", { 282, 12, 26, 22 } },
        { 900, 653, "presets", { 313, 12, 251, 22 } },
        { 900, 653, "effort", { 351, 108, 191, 191 } },
        { 900, 653, "Body", { 766, 144, 86, 34 } },
        { 900, 653, "output", { 721, 505, 85, 85 } },
        { 900, 653, "microAmount read-out", { 840, 439, 22, 17 } },
        // sx is exactly 1.5 here, so x.5 products meet the even rule.
        { 2172, 1577, "Body", { 1850, 347, 208, 83 } },
        { 2172, 1577, "Transient", { 1580, 347, 218, 83 } },
        { 2172, 1577, "effort", { 848, 261, 462, 462 } },
        { 2172, 1577, "<", { 681, 30, 63, 54 } },
    };

    const auto rows = layoutRows();

    for (const auto& c : cases)
    {
        // Each case resizes first, so rows sharing a size still test the layout produced by that
        // size.
        editor->setSize (c.width, c.height);

        const auto row = std::find_if (rows.begin(), rows.end(), [&] (const Row& r)
                                       { return juce::String (r.name) == c.name; });
        ASSERT_NE (row, rows.end()) << c.name;
        EXPECT_EQ (row->control (*editor).getBounds(), c.expected) << c.name << " at " << c.width << " x " << c.height;
    }
}

TEST_F (EditorFixture, HiddenLabelsStayEmptyAndTransparentAtEverySize)
{
    open();

    // The design size, both limits, and an in-between size on the ratio (1234 × 1051 / 1448 ≈
    // 896).
    const std::pair<int, int> sizes[] = { { 1448, 1051 }, { 900, 653 }, { 2172, 1577 }, { 1234, 896 } };

    for (const auto& [width, height] : sizes)
    {
        editor->setSize (width, height);

        for (const auto& label : hiddenLabels())
        {
            EXPECT_TRUE (label (*editor).getBounds().isEmpty()) << width << " x " << height;
            EXPECT_EQ (label (*editor).getAlpha(), 0.0f);
        }
    }

    EXPECT_EQ (Access::effortCaption (*editor).getText(), "EFFORT");

    // The three amount read-outs, unlike the hidden labels, stay fully opaque.
    for (auto* label : { &Access::reverseAmountValueLabel (*editor), &Access::glitchAmountValueLabel (*editor), &Access::microAmountValueLabel (*editor) })
        EXPECT_EQ (label->getAlpha(), 1.0f);

    // No label, seen or not, takes a click meant for the face.
    auto labels = hiddenLabels();
    // Both the hidden labels and the visible amount read-outs must let clicks through.
    labels.insert (labels.end(), { Access::reverseAmountValueLabel, Access::glitchAmountValueLabel, Access::microAmountValueLabel });

    for (const auto& label : labels)
    {
        auto self = true, children = true;
        // getInterceptsMouseClicks writes both flags; they start true so that a false must come
        // from the label.
        label (*editor).getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
    }
}

// A label draws its text with drawFittedText: a text wider than the label's
// text area is squashed, and past a limit cut to a digit and an ellipsis
// ("2..."). Every amount must show whole at every size, and those below 100%
// unsquashed, as at the design size ("100%" is squashed a little there too).
TEST_F (EditorFixture, AmountReadOutsShowTheirWholeTextAtEverySize)
{
    open();

    const std::pair<int, int> sizes[] = { { 900, 653 }, { 2172, 1577 } };
    // 0, 26% and 100% give read-outs with one, two and three digits.
    const float amounts[] = { 0.0f, 0.26f, 1.0f };
    const char* const ids[] = { ParamIDs::reverseAmount, ParamIDs::glitchAmount, ParamIDs::microAmount };
    juce::Label* const labels[] = { &Access::reverseAmountValueLabel (*editor), &Access::glitchAmountValueLabel (*editor), &Access::microAmountValueLabel (*editor) };

    for (const auto& [width, height] : sizes)
    {
        editor->setSize (width, height);

        for (const auto amount : amounts)
        {
            for (const auto* id : ids)
                setRaw (id, amount);

            // The labels are read after one editor tick, which this test relies on to carry the
            // new amounts into their text.
            Access::tick (*editor);

            for (auto* label : labels)
            {
                const auto text = label->getText();
                SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + ", " + text);

                // Laid out as the look and feel's drawLabel lays it out.
                auto& lf = label->getLookAndFeel();
                const auto font = lf.getLabelFont (*label);
                const auto area = lf.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
                // The same line count drawLabel passes on: as many whole font heights as fit in
                // the area, and at least one.
                const auto lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));

                juce::GlyphArrangement drawn;
                drawn.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight(), label->getJustificationType(), lines, label->getMinimumHorizontalScale());

                juce::String drawnText;

                // Joining the arranged glyphs' characters gives the text that would be drawn, so a
                // text cut to an ellipsis would not match.
                for (int i = 0; i < drawn.getNumGlyphs(); ++i)
                    drawnText << juce::String::charToString (drawn.getGlyph (i).getCharacter());

                EXPECT_EQ (drawnText, text);
                EXPECT_LE (font.getHeight(), (float) area.getHeight());

                if (amount < 1.0f)
                {
                    // Measured at the font's own width, so this passes only if the text fits with
                    // no horizontal squashing.
                    EXPECT_LE (juce::GlyphArrangement::getStringWidth (font, text), (float) area.getWidth());
                }
            }
        }
    }
}

// The read-outs follow the editor's size; back at the design size the face
// is drawn exactly as when it opened.
TEST_F (EditorFixture, TheDesignSizeDrawsTheSameFaceAfterResizing)
{
    open();

    // All amounts at 1 so each read-out shows its widest text before the first snapshot.
    for (const auto* id : { ParamIDs::reverseAmount, ParamIDs::glitchAmount, ParamIDs::microAmount })
        setRaw (id, 1.0f);

    Access::tick (*editor);
    const auto opened = rendering::snapshot (*editor, 1.0f);
    rendering::saveForReview (opened, "editor-design-size");

    // Goes to the minimum, then the maximum, then back to the design size; only the last size is
    // painted and compared.
    for (const auto& [width, height] : { std::pair { 900, 653 }, std::pair { 2172, 1577 }, std::pair { 1448, 1051 } })
        editor->setSize (width, height);

    EXPECT_TRUE (rendering::sameImage (opened, rendering::snapshot (*editor, 1.0f)));
}

//==============================================================================
struct SliderCase
{
    const char* id;
    // How the editor gives access to this parameter's slider.
    std::function<juce::Slider&(Editor&)> slider;
    // The value a fresh processor starts at, and the one double-click and alt-click must restore.
    float defaultValue;
    // A second value in range, written to show the slider follows the parameter.
    float otherValue;
};

std::vector<SliderCase> sliderCases()
{
    return {
        { ParamIDs::effort, Access::effortKnob, 0.37f, 0.9f },
        { ParamIDs::motion, Access::motionKnob, 0.42f, 0.1f },
        { ParamIDs::space, Access::spaceKnob, 0.28f, 0.75f },
        { ParamIDs::glue, Access::glueKnob, 0.56f, 0.2f },
        { ParamIDs::width, Access::widthKnob, 1.18f, 1.9f },
        { ParamIDs::output, Access::outputKnob, 0.0f, -12.5f },
        { ParamIDs::reverseAmount, Access::reverseAmountSlider, 0.26f, 0.6f },
        { ParamIDs::glitchAmount, Access::glitchAmountSlider, 0.18f, 0.95f },
        { ParamIDs::microAmount, Access::microAmountSlider, 0.24f, 0.05f },
    };
}

TEST_F (EditorFixture, SlidersFollowTheirParametersAndWriteThem)
{
    open();

    for (const auto& c : sliderCases())
    {
        auto& slider = c.slider (*editor);
        SCOPED_TRACE (c.id);

        // A fresh processor and editor per test, so each slider starts at its default.
        EXPECT_NEAR (slider.getValue(), c.defaultValue, 1.0e-6);

        setRaw (c.id, c.otherValue);
        // The parameter-to-slider path.
        EXPECT_NEAR (slider.getValue(), c.otherValue, 1.0e-5);

        // The slider-to-parameter path. A synchronous notification makes raw hold the new value at
        // the check, and it also puts the parameter back to its default.
        slider.setValue (c.defaultValue, juce::sendNotificationSync);
        EXPECT_NEAR (raw (c.id), c.defaultValue, 1.0e-5f);
    }
}

TEST_F (EditorFixture, DoubleClickAndAltClickReturnEachSliderToItsDefault)
{
    open();

    for (const auto& c : sliderCases())
    {
        auto& slider = c.slider (*editor);
        SCOPED_TRACE (c.id);

        setRaw (c.id, c.otherValue);
        // A double-click with no modifiers and a click count of two.
        slider.mouseDoubleClick (mouseEventFor (slider, {}, 2));
        EXPECT_NEAR (raw (c.id), c.defaultValue, 1.0e-5f);

        setRaw (c.id, c.otherValue);
        // Alt is held with the left button, sent as a down and an up at the centre.
        const auto altClick = mouseEventFor (slider, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier), 1);
        slider.mouseDown (altClick);
        slider.mouseUp (altClick);
        EXPECT_NEAR (raw (c.id), c.defaultValue, 1.0e-5f);
    }
}

TEST_F (EditorFixture, NoSliderShowsATextBoxOrAPopup)
{
    open();

    for (const auto& c : sliderCases())
    {
        auto& slider = c.slider (*editor);
        SCOPED_TRACE (c.id);

        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);

        // Enter and exit wrap the drag, so a popup tied to hover or dragging would have the chance
        // to appear.
        auto press = mouseEventFor (slider, juce::ModifierKeys::leftButtonModifier, 1);
        slider.mouseEnter (press);
        slider.mouseDown (press);
        slider.mouseDrag (press.withNewPosition (press.position + juce::Point<float> (12.0f, -12.0f)));
        EXPECT_EQ (slider.getCurrentPopupDisplay(), nullptr);
        slider.mouseUp (press);
        slider.mouseExit (press);
    }
}

TEST_F (EditorFixture, KnobDragsAddRightwardAndUpwardMovementOverTheirSensitivity)
{
    open();

    struct Case
    {
        const char* id;
        std::function<juce::Slider&(Editor&)> knob;
        float dx, dy;
        double expectedProportion;
    };

    // From the bottom of each range; the effort knob sweeps in 135 pixels,
    // the small knobs in 220.
    const Case cases[] = {
        { ParamIDs::effort, Access::effortKnob, 67.5f, 0.0f, 0.5 },
        { ParamIDs::effort, Access::effortKnob, 0.0f, -135.0f, 1.0 },
        { ParamIDs::motion, Access::motionKnob, 55.0f, -55.0f, 0.5 },
        { ParamIDs::width, Access::widthKnob, 110.0f, 0.0f, 0.5 },
        { ParamIDs::output, Access::outputKnob, 66.0f, 0.0f, 0.3 },
        { ParamIDs::glue, Access::glueKnob, 120.0f, 60.0f, 60.0 / 220.0 },
        { ParamIDs::space, Access::spaceKnob, -50.0f, 0.0f, 0.0 },
    };

    for (const auto& c : cases)
    {
        auto& knob = c.knob (*editor);
        SCOPED_TRACE (juce::String (c.id) + " by " + juce::String (c.dx) + ", " + juce::String (c.dy));

        // Each case starts at the minimum, so the expected proportion comes from the movement
        // alone.
        knob.setValue (knob.getMinimum(), juce::sendNotificationSync);
        const auto press = mouseEventFor (knob, juce::ModifierKeys::leftButtonModifier, 1);
        knob.mouseDown (press);
        knob.mouseDrag (press.withNewPosition (press.position + juce::Point<float> (c.dx, c.dy)));
        knob.mouseUp (press);

        // The knob's proportion and the parameter's normalised value must both land on the
        // expected figure within 0.002.
        EXPECT_NEAR (knob.valueToProportionOfLength (knob.getValue()), c.expectedProportion, 0.002);
        EXPECT_NEAR (parameter (c.id).getValue(), c.expectedProportion, 0.002);
    }
}

TEST_F (EditorFixture, KnobsReportTheirValueTextWithTheirUnit)
{
    open();

    struct Case
    {
        std::function<juce::Slider&(Editor&)> slider;
        double value;
        const char* expected;
    };

    // The percent knobs multiply by 100 even above 1, so width 1.18 reads "118%".
    const Case cases[] = {
        { Access::motionKnob, 0.42, "42%" },
        { Access::motionKnob, 0.0, "0%" },
        { Access::spaceKnob, 0.28, "28%" },
        { Access::glueKnob, 1.0, "100%" },
        { Access::widthKnob, 1.18, "118%" },
        { Access::widthKnob, 2.0, "200%" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.slider (*editor).getTextFromValue (c.value), c.expected) << c.value;

    // The output knob keeps the parameter's own text, with its unit.
    EXPECT_TRUE (Access::outputKnob (*editor).getTextFromValue (-6.0).endsWith (" dB"));
    EXPECT_FALSE (Access::outputKnob (*editor).getTextFromValue (-6.0).contains ("%"));
}

TEST_F (EditorFixture, SwitchesShowNoTextAndAClickTogglesButtonAndParameter)
{
    open();

    struct Case
    {
        const char* id;
        std::function<juce::TextButton&(Editor&)> button;
    };

    const Case cases[] = {
        { ParamIDs::reverseGrain, Access::reverseGrainButton },
        { ParamIDs::glitch, Access::glitchButton },
        { ParamIDs::microLoop, Access::microLoopButton },
    };

    for (const auto& c : cases)
    {
        auto& button = c.button (*editor);
        SCOPED_TRACE (c.id);

        // Each switch starts with empty text, the name "powerToggle", and off.
        EXPECT_TRUE (button.getButtonText().isEmpty());
        EXPECT_EQ (button.getName(), "powerToggle");
        EXPECT_FALSE (button.getToggleState());

        // triggerClick posts the click, so pending messages are delivered before the state is
        // checked.
        button.triggerClick();
        deliverPendingMessages();
        EXPECT_TRUE (button.getToggleState());
        EXPECT_GT (raw (c.id), 0.5f);

        button.triggerClick();
        deliverPendingMessages();
        EXPECT_FALSE (button.getToggleState());
        EXPECT_LT (raw (c.id), 0.5f);

        // The parameter-to-button path. It is then set back to 0 so later cases see the switch
        // off.
        setRaw (c.id, 1.0f);
        EXPECT_TRUE (button.getToggleState());
        setRaw (c.id, 0.0f);
    }
}

//==============================================================================
TEST (EmbeddedImages, DecodeToTheirDesignSizes)
{
    // The skin must decode at exactly the editor's design size and with no alpha; the logo has its
    // own size and does carry alpha.
    const auto skin = juce::ImageFileFormat::loadFrom (BinaryData::master_skin_png, (size_t) BinaryData::master_skin_pngSize);
    ASSERT_TRUE (skin.isValid());
    EXPECT_EQ (skin.getWidth(), 1448);
    EXPECT_EQ (skin.getHeight(), 1051);
    EXPECT_FALSE (skin.hasAlphaChannel());

    const auto logo = juce::ImageFileFormat::loadFrom (BinaryData::dva_logo_png, (size_t) BinaryData::dva_logo_pngSize);
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 1983);
    EXPECT_EQ (logo.getHeight(), 793);
    EXPECT_TRUE (logo.hasAlphaChannel());
}

TEST_F (EditorFixture, DrawsTheSkinUnderTheControls)
{
    open();

    const auto& skin = Access::skinImage (*editor);
    ASSERT_TRUE (skin.isValid());

    // The painted editor is written as a PNG to the output folder, after any old copy there is
    // deleted.
    const auto rendered = editor->createComponentSnapshot (editor->getLocalBounds());
    juce::PNGImageFormat png;
    const auto file = testOutputFolder().getChildFile ("editor_design_size.png");
    file.deleteFile();
    {
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        EXPECT_TRUE (png.writeImageToStream (rendered, stream));
    }

    // Points that no control covers: the name, the captions, the face.
    const juce::Point<int> points[] = { { 60, 40 }, { 100, 40 }, { 719, 133 }, { 218, 968 }, { 30, 600 }, { 1200, 1030 } };

    auto skinDiffersFromBackground = false;

    for (const auto& p : points)
    {
        const auto expected = skin.getPixelAt (p.x, p.y);
        const auto actual = rendered.getPixelAt (p.x, p.y);
        SCOPED_TRACE (p.toString());
        EXPECT_NEAR (actual.getRed(), expected.getRed(), 2);
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 2);
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 2);
        // At least one sampled skin pixel must differ from this constant colour, so the match
        // above can't rest only on points where a plain fill and the skin agree.
        skinDiffersFromBackground = skinDiffersFromBackground || expected != juce::Colour (0xff021010);
    }

    EXPECT_TRUE (skinDiffersFromBackground);
}

TEST_F (EditorFixture, OpeningAndClosingManyTimesLeavesNothingBehind)
{
    // Twelve open-close cycles. Each one resizes to a width from 900 to 1450 in steps of 50, with
    // the height on the ratio (i = 0 gives 900 x 653).
    for (int i = 0; i < 12; ++i)
    {
        open();
        // While open, the processor reports this editor as active; after close, which calls
        // editorBeingDeleted, it must report none.
        EXPECT_EQ (processor.getActiveEditor(), editor.get());
        editor->setSize (900 + i * 50, juce::roundToInt ((900 + i * 50) * 1051.0 / 1448.0));
        // Anything the resize posted is handled while the editor still exists.
        deliverPendingMessages();
        close();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }
}
} // namespace
