/*
 * Renders QBKnobLookAndFeel drawings into images at four times the component size, then checks
 * chosen pixels, colour counts and whole-image equality. Buttons take their style from the exact
 * component name: hitToggle draws nothing, powerToggle draws a disc without text, modeButton gets
 * a gold border when on, ledToggle gets an LED and shifted text, and flipButton gets smaller text.
 * Linear sliders are drawn straight through drawLinearSlider to test clamping, height scaling and
 * clipping. Rotary knobs go through drawRotarySlider, and findTicks walks the tick ring to count
 * and grade the ticks. Rendered images are also passed to rendering::saveForReview.
 */
#include <gtest/gtest.h>

#include "Palette.h"
#include "QBKnobLookAndFeel.h"
#include "Rendering.h"

namespace
{
// Compared by exact pixel equality below: gold marks a lit border, the track colour the unfilled
// groove, the pointer colour the knob pointer, and the lit text colour a toggled-on label.
const juce::Colour gold { 0xffffd448 };
const juce::Colour trackColour { 0xff1a2427 };
const juce::Colour pointerColour { 0xffffe4b7 };
const juce::Colour litTextColour { 0xffffe6c7 };

// The rotary range the editor gives its knobs.
constexpr float rotaryStart = 3.9269907f;
// The sweep from start to end is about 4.71 radians; findTicks and the pointer check measure
// angles clockwise from straight up.
constexpr float rotaryEnd = 8.6393804f;

// Images hold 4 device pixels per component pixel, so fractional positions such as 6.8 can be
// sampled.
constexpr float scale = 4.0f;

juce::Colour pixelAt (const juce::Image& image, float x, float y)
{
    // Coordinates are in component pixels and are scaled, then truncated, so 13.5 reads device
    // pixel 54.
    return image.getPixelAt ((int) (x * scale), (int) (y * scale));
}

struct LookAndFeelTest : public ::testing::Test
{
    // One look and feel for the whole test; every control built here points at it.
    QBKnobLookAndFeel lookAndFeel;

    std::unique_ptr<juce::TextButton> makeButton (const juce::String& name,
                                                  const juce::String& text,
                                                  bool on,
                                                  juce::Button::ButtonState state = juce::Button::buttonNormal,
                                                  int width = 120,
                                                  int height = 36)
    {
        auto button = std::make_unique<juce::TextButton>();
        button->setName (name);
        button->setButtonText (text);
        button->setToggleState (on, juce::dontSendNotification);
        button->setState (state);
        button->setBounds (0, 0, width, height);
        // The name given here selects the drawing style, so the same text renders differently
        // under modeButton, flipButton, ledToggle, powerToggle or hitToggle.
        button->setLookAndFeel (&lookAndFeel);
        return button;
    }

    juce::Image renderButton (const juce::String& name, const juce::String& text, bool on, juce::Button::ButtonState state = juce::Button::buttonNormal, int width = 120, int height = 36)
    {
        auto button = makeButton (name, text, on, state, width, height);
        // The button lives only for this call; the returned image covers the whole component at
        // scale.
        return rendering::snapshot (*button, scale);
    }

    // Draws straight through the look and feel, so that the test chooses the
    // rectangle and the position that a slider's layout would hand over.
    juce::Image renderLinear (int width, int height, float position, juce::Slider::SliderStyle style = juce::Slider::LinearHorizontal, float drawScale = scale)
    {
        juce::Slider slider;
        // The final true clears the image, so anything left undrawn stays fully transparent, which
        // the isTransparent checks rely on.
        juce::Image image (juce::Image::ARGB, (int) ((float) width * drawScale), (int) ((float) height * drawScale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (drawScale));
        // The slider range runs from 0 to width in pixels, so position is an x coordinate rather
        // than a 0..1 value.
        lookAndFeel.drawLinearSlider (g, 0, 0, width, height, position, 0.0f, (float) width, style, slider);
        return image;
    }

    // A 200 x 200 knob drawn in the middle of a 320 x 320 image, so that its
    // ticks, aura and shadow, which reach beyond its rectangle, stay in view.
    juce::Image renderKnob (const juce::String& name, float position)
    {
        juce::Slider slider;
        slider.setName (name);
        juce::Image image (juce::Image::ARGB, (int) (320 * scale), (int) (320 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        // Here position is the 0..1 proportion along the rotary range.
        lookAndFeel.drawRotarySlider (g, 60, 60, 200, 200, position, rotaryStart, rotaryEnd, slider);
        return image;
    }
};

bool isTextPixel (juce::Colour c)
{
    // Cream and its lit variant are the only bright greens a button uses away
    // from the gold border.
    return c.getAlpha() == 255 && c.getGreen() > 180 && c.getBlue() > 150;
}

//==============================================================================
TEST_F (LookAndFeelTest, HitToggleIsInvisibleInEveryState)
{
    // Both toggle states times three button states; hitToggle leaves every one of the six images
    // transparent.
    for (auto on : { false, true })
        for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
            EXPECT_TRUE (rendering::isTransparent (renderButton ("hitToggle", "HIT", on, state)))
                << "on " << on << " state " << state;
}

TEST_F (LookAndFeelTest, PowerButtonShowsItsStateAndNeverText)
{
    struct Case
    {
        bool on;
        int size;
        float ringTop; // top of the disc outline, in component pixels
        juce::Colour ring;
    };

    // The disc is the button's smaller side less 12, but never under 12 px.
    const Case cases[] = {
        { false, 40, 6.8f, brassColour },
        { true, 40, 6.8f, gold },
        { false, 20, 4.8f, brassColour },
        { true, 20, 4.8f, gold },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("on ") + (c.on ? "yes" : "no") + " size " + juce::String (c.size));
        const auto image = renderButton ("powerToggle", "POWER", c.on, juce::Button::buttonNormal, c.size, c.size);
        // ringTop is (size − disc) / 2 + 0.8: size 40 gives a disc of 28 and 6 + 0.8, and size 20
        // gives 8, raised to 12, and 4 + 0.8.
        const auto centre = (float) c.size / 2.0f;

        // Sampled 0.2 below the top of the outline, so the sample lands on the ring rather than
        // beside it.
        EXPECT_EQ (pixelAt (image, centre, c.ringTop + 0.2f), c.ring);

        if (c.on && c.size == 40)
        {
            EXPECT_EQ (pixelAt (image, centre, 15.0f), juce::Colour (0xffffef92)) << "lit symbol";
        }

        // Empty text must give the identical picture, and so must a pressed state.
        EXPECT_TRUE (rendering::sameImage (image, renderButton ("powerToggle", {}, c.on, juce::Button::buttonNormal, c.size, c.size))) << "text drawn";
        EXPECT_TRUE (rendering::sameImage (image, renderButton ("powerToggle", "POWER", c.on, juce::Button::buttonDown, c.size, c.size))) << "flags changed the picture";

        rendering::saveForReview (image, "powerToggle-" + juce::String (c.size) + (c.on ? "-on" : "-off"));
    }
}

TEST_F (LookAndFeelTest, RoundedButtonBorderFollowsNameToggleAndPress)
{
    struct Case
    {
        const char* name;
        bool on;
        juce::Button::ButtonState state;
        juce::Colour border;
    };

    // Gold needs the exact name modeButton and the toggle on; a capital letter or a trailing space
    // falls back to the plain style, and an empty name never shows gold.
    const Case cases[] = {
        { "modeButton", true, juce::Button::buttonNormal, gold },
        { "modeButton", true, juce::Button::buttonDown, gold },
        { "modeButton", false, juce::Button::buttonNormal, brassColour },
        { "modeButton", false, juce::Button::buttonOver, brassColour },
        { "modeButton", false, juce::Button::buttonDown, amberColour }, // pressed, not on: lit but not gold
        { "ModeButton", true, juce::Button::buttonNormal, amberColour },
        { "modeButton ", true, juce::Button::buttonNormal, amberColour },
        { "flipButton", true, juce::Button::buttonNormal, amberColour },
        { "ledToggle", false, juce::Button::buttonNormal, brassColour },
        { "", true, juce::Button::buttonNormal, amberColour },
        { "", false, juce::Button::buttonDown, amberColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("'") + c.name + "' on " + (c.on ? "yes" : "no") + " state " + juce::String ((int) c.state));
        const auto image = renderButton (c.name, "Warm", c.on, c.state);

        // The middle of the border's top edge, fully covered at this scale.
        EXPECT_EQ (pixelAt (image, 60.0f, 1.0f), c.border);

        // In saved file names, spaces become underscores and an empty name becomes plain.
        rendering::saveForReview (image, juce::String ("button-") + (*c.name != 0 ? juce::String (c.name).replaceCharacter (' ', '_') : juce::String ("plain"))
                                             + (c.on ? "-on" : "-off") + "-state" + juce::String ((int) c.state));
    }
}

TEST_F (LookAndFeelTest, LedShowsTheToggleState)
{
    // The LED sits at the left, centred on the button's middle height.
    EXPECT_EQ (pixelAt (renderButton ("ledToggle", "LED", true), 13.5f, 18.0f), amberColour);
    // When off, the LED is drawn in a dark grey instead of amber.
    EXPECT_EQ (pixelAt (renderButton ("ledToggle", "LED", false), 13.5f, 18.0f), juce::Colour (0xff444b4c));

    EXPECT_NE (pixelAt (renderButton ("", "LED", true), 13.5f, 18.0f), amberColour) << "only ledToggle has an LED";
}

TEST_F (LookAndFeelTest, ButtonTextColourFollowsToggleState)
{
    for (auto on : { false, true })
    {
        const auto image = renderButton ("", "Warm", on);
        const auto expected = on ? litTextColour : creamColour;
        const auto other = on ? creamColour : litTextColour;

        // The counts use exact colours: the lit colour must appear and cream must not when on, and
        // the other way round when off.
        EXPECT_GT (rendering::countPixels (image, expected), 50) << "on " << on;
        EXPECT_EQ (rendering::countPixels (image, other), 0) << "on " << on;
    }
}

TEST_F (LookAndFeelTest, ButtonTextIsSquashedIntoItsArea)
{
    struct Case
    {
        const char* name;
        float left;
        float right;
    };

    // Text too wide for any of these areas fills the area it is fitted into.
    const Case cases[] = {
        { "", 6.0f, 114.0f },
        { "modeButton", 6.0f, 114.0f },
        { "flipButton", 3.0f, 117.0f },
        { "ledToggle", 22.0f, 114.0f },
    };

    // The alphabet is far too wide for 120 px, so the text spans its whole fitted area: 6 px
    // insets by default, 3 px for flipButton, and 22 px on the LED's side.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = renderButton (c.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", false);
        // Bounds of the text-coloured pixels, converted back to component pixels.
        const auto text = rendering::boundsOf (image, isTextPixel).toFloat() / scale;

        // The left edge may lie at most 0.25 px outside the area and 3 px inside it.
        EXPECT_GE (text.getX(), c.left - 0.25f);
        EXPECT_LE (text.getX(), c.left + 3.0f);
        EXPECT_LE (text.getRight(), c.right + 0.25f);
        EXPECT_GE (text.getRight(), c.right - 4.5f); // the ellipsis ends a little short

        rendering::saveForReview (image, juce::String ("text-fitted-") + (*c.name != 0 ? c.name : "plain"));
    }
}

TEST_F (LookAndFeelTest, FlipButtonTextIsSmallerAndLedTextMovesRight)
{
    const auto standard = rendering::boundsOf (renderButton ("", "FLIP", false), isTextPixel).toFloat();
    const auto flip = rendering::boundsOf (renderButton ("flipButton", "FLIP", false), isTextPixel).toFloat();
    const auto led = rendering::boundsOf (renderButton ("ledToggle", "FLIP", false), isTextPixel).toFloat();

    rendering::saveForReview (renderButton ("flipButton", "FLIP", false), "flipButton-text");

    // The text heights compare as 10.5 to 14, within 0.08.
    EXPECT_NEAR (flip.getHeight() / standard.getHeight(), 10.5f / 14.0f, 0.08f);
    // The LED area 22..114 is centred on 68, against 60 for 6..114, which is an 8 px shift; the
    // bounds are in device pixels, hence the division by scale.
    EXPECT_NEAR ((led.getCentreX() - standard.getCentreX()) / scale, 8.0f, 1.0f);
    // The limit is one device pixel, a quarter of a component pixel, so the LED area does not
    // shrink the font.
    EXPECT_NEAR (led.getHeight(), standard.getHeight(), 1.0f);
}

TEST_F (LookAndFeelTest, ColourIdsAndEnablementChangeNothing)
{
    const auto baseline = renderButton ("modeButton", "Warm", true);

    auto disabled = makeButton ("modeButton", "Warm", true);
    disabled->setEnabled (false);
    // Disabling the button does not dim the drawing.
    EXPECT_TRUE (rendering::sameImage (baseline, rendering::snapshot (*disabled, scale)));

    auto coloured = makeButton ("modeButton", "Warm", true);
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId, juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        coloured->setColour (id, juce::Colours::red);
    // Colour ids set to red are ignored, because the look and feel chooses its own colours.
    EXPECT_TRUE (rendering::sameImage (baseline, rendering::snapshot (*coloured, scale)));

    auto makeSlider = [this]
    {
        auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider->setRange (0.0, 1.0);
        slider->setValue (0.4);
        slider->setBounds (0, 0, 200, 28);
        slider->setLookAndFeel (&lookAndFeel);
        return slider;
    };

    auto plainSlider = makeSlider();
    const auto sliderBaseline = rendering::snapshot (*plainSlider, scale);
    // Confirms that the slider paints at all, so the sameImage check below has something to
    // compare.
    EXPECT_FALSE (rendering::isTransparent (sliderBaseline));
    rendering::saveForReview (sliderBaseline, "slider-in-component");

    auto otherSlider = makeSlider();
    otherSlider->setEnabled (false);
    for (auto id : { juce::Slider::trackColourId, juce::Slider::backgroundColourId, juce::Slider::thumbColourId })
        otherSlider->setColour (id, juce::Colours::red);
    // Neither disabling nor red colour ids change the slider's picture.
    EXPECT_TRUE (rendering::sameImage (sliderBaseline, rendering::snapshot (*otherSlider, scale)));
}

//==============================================================================
// A 200 x 28 slider: k = 1, its inner track runs from x 12.96 to 187.04 at
// y 11.2 to 16.8, and its middle is y 14.
TEST_F (LookAndFeelTest, LinearSliderFillsUpToTheClampedPosition)
{
    constexpr float trackLeft = 12.96f;
    constexpr float trackRight = 187.04f;
    constexpr float middle = 14.0f;

    struct Case
    {
        float position;
        float fillEnd;
    };

    // Positions before the track's left end or past its right end are clamped: -50 and 0 draw at
    // 12.96, and 500 draws at 187.04.
    const Case cases[] = {
        { -50.0f, trackLeft },
        { 0.0f, trackLeft },
        { trackLeft, trackLeft },
        { 100.0f, 100.0f },
        { trackRight, trackRight },
        { 500.0f, trackRight },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("position " + juce::String (c.position));
        const auto image = renderLinear (200, 28, c.position);

        // The thumb's dot is centred on the clamped end of the fill.
        EXPECT_EQ (pixelAt (image, c.fillEnd, middle), amberColour) << "thumb dot";

        // The 12 px sample past the thumb is taken only while it stays at least 3 px inside the
        // track, so it cannot hit the groove's rounded end.
        if (c.fillEnd + 12.0f < trackRight - 3.0f)
        {
            EXPECT_EQ (pixelAt (image, c.fillEnd + 12.0f, middle), trackColour) << "past the thumb";
        }

        if (c.fillEnd - 12.0f > trackLeft + 3.0f)
        {
            const auto fill = pixelAt (image, c.fillEnd - 12.0f, middle);
            EXPECT_GT (fill.getRed(), 200) << "before the thumb";
            EXPECT_GT (fill.getGreen(), 120);
        }

        // The limits here are the track's edges rounded to two decimals; the
        // renderer may shade the fill's fractional last pixel one level apart.
        EXPECT_LE (rendering::maxChannelDifference (image, renderLinear (200, 28, c.fillEnd)), 1) << "not clamped";

        rendering::saveForReview (image, "slider-" + juce::String (juce::roundToInt (c.position)));
    }
}

TEST_F (LookAndFeelTest, LinearSliderScalesWithHeightWithinLimits)
{
    struct Case
    {
        int height;
        float k;
    };

    // k is height / 28 limited to 0.52..1.15: 14 gives 0.5, raised to 0.52, and 40 gives 1.43, cut
    // to 1.15.
    const Case cases[] = {
        { 14, 0.52f }, // unclamped 0.5
        { 28, 1.0f },
        { 40, 1.15f }, // unclamped 1.43
    };

    // Eight device pixels per component pixel make the row count fine enough for a one-row
    // tolerance.
    constexpr float fineScale = 8.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("height " + juce::String (c.height));
        const auto image = renderLinear (200, c.height, 0.0f, juce::Slider::LinearHorizontal, fineScale);

        // Rows of the opaque groove, 14 k high, in a column away from the thumb.
        int opaqueRows = 0;
        // x 150 lies right of the thumb at position 0, so only groove rows are counted.
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt ((int) (150 * fineScale), y).getAlpha() == 255)
                ++opaqueRows;

        // For height 28: 14 · 1 · 8 − 0.5 = 111.5 rows, give or take one.
        EXPECT_NEAR ((float) opaqueRows, 14.0f * c.k * fineScale - 0.5f, 1.0f);
    }
}

TEST_F (LookAndFeelTest, LinearSliderStaysInsideItsPaddingAndRestoresTheClip)
{
    // At height 33 the thumb's shadow would reach below the padded area, whose
    // last row is 30.
    juce::Slider slider;
    // Drawn at 1:1 with no transform, so image rows are component rows.
    juce::Image image (juce::Image::ARGB, 200, 33, true);
    juce::Graphics g (image);
    const auto clipBefore = g.getClipBounds();

    lookAndFeel.drawLinearSlider (g, 0, 0, 200, 33, 100.0f, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider);

    // The look and feel narrows the clip to its padded area and must restore it before returning.
    EXPECT_EQ (g.getClipBounds(), clipBefore);
    // Rows 29 and 30 still hold drawing, while rows 31 and 32 stay empty because the shadow is
    // clipped off.
    EXPECT_FALSE (rendering::isTransparent (image.getClippedImage ({ 0, 29, 200, 2 })));
    EXPECT_TRUE (rendering::isTransparent (image.getClippedImage ({ 0, 31, 200, 2 })));
}

TEST_F (LookAndFeelTest, LinearSliderOfAnotherStyleDrawsNothing)
{
    // Only LinearHorizontal is drawn; every other linear or multi-value style leaves the image
    // clear.
    for (auto style : { juce::Slider::LinearVertical,
                        juce::Slider::LinearBar,
                        juce::Slider::LinearBarVertical,
                        juce::Slider::TwoValueHorizontal,
                        juce::Slider::TwoValueVertical,
                        juce::Slider::ThreeValueHorizontal,
                        juce::Slider::ThreeValueVertical })
        EXPECT_TRUE (rendering::isTransparent (renderLinear (200, 28, 100.0f, style))) << "style " << style;
}

//==============================================================================
struct Tick
{
    // The centre of the tick's run of samples, in radians.
    float angle;
    // The brightest emitted red found in the run.
    float peak;
};

// Walks the ring of ticks and returns each tick it crosses with its brightest
// red emission.
std::vector<Tick> findTicks (const juce::Image& image, float cx, float cy, float radius)
{
    std::vector<Tick> ticks;
    bool inTick = false;
    float runStart = 0.0f;

    // Sweeps 0.1 radians past each end in steps of 0.0004, about 12,300 samples, so each gap
    // between ticks shows as a break in the red run.
    for (float a = rotaryStart - 0.1f; a <= rotaryEnd + 0.1f; a += 0.0004f)
    {
        // Angles are measured clockwise from straight up, with x from sin and y from minus cos.
        const auto c = pixelAt (image, cx + radius * std::sin (a), cy - radius * std::cos (a));
        const auto red = rendering::emittedRed (c);
        // A sample counts when its emitted red passes 0.1, and each unbroken run of such samples
        // is one tick.
        const auto isTick = red > 0.1f;

        if (isTick && ! inTick)
        {
            ticks.push_back ({ a, red });
            runStart = a;
        }
        else if (isTick)
        {
            ticks.back().peak = juce::jmax (ticks.back().peak, red);
            // The angle moves to the midpoint of the run as the run grows.
            ticks.back().angle = (runStart + a) / 2.0f;
        }

        inTick = isTick;
    }

    return ticks;
}

TEST_F (LookAndFeelTest, KnobSizeTicksAndPointerFollowNameAndPosition)
{
    struct Case
    {
        const char* name;
        float position;
        int tickCount;
        int litCount;
        bool large;
    };

    // Only the exact name macro draws the large knob with 33 ticks; the lit count is position ·
    // (count − 1) + 1, for example 0.5 · 32 + 1 = 17 and 0.25 · 20 + 1 = 6.
    const Case cases[] = {
        { "macro", 0.0f, 33, 1, true }, // tick 0 is lit from the start
        { "macro", 0.5f, 33, 17, true },
        { "macro", 1.0f, 33, 33, true },
        { "", 0.0f, 21, 1, false },
        { "", 1.0f, 21, 21, false },
        { "Macro", 0.5f, 21, 11, false },
        { "macro ", 0.25f, 21, 6, false },
    };

    // The knob's rectangle reduced by 1: s = 198 about (160, 160).
    constexpr float s = 198.0f;
    constexpr float cx = 160.0f;
    constexpr float cy = 160.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("'") + c.name + "' at " + juce::String (c.position));
        const auto image = renderKnob (c.name, c.position);

        // For s = 198, the large knob's r is 88.506 and its tick ring is sampled at 105.506.
        const auto r = (c.large ? 0.447f : 0.435f) * s;
        const auto tickMiddle = r + (c.large ? 17.0f : 10.5f);
        const auto ticks = findTicks (image, cx, cy, tickMiddle);

        ASSERT_EQ ((int) ticks.size(), c.tickCount);

        for (int j = 0; j < c.tickCount; ++j)
        {
            // Ticks are spaced evenly over the rotary range, the first at rotaryStart and the last
            // at rotaryEnd.
            const auto expectedAngle = rotaryStart + (float) j / (float) (c.tickCount - 1) * (rotaryEnd - rotaryStart);
            EXPECT_NEAR (ticks[(size_t) j].angle, expectedAngle, 0.02f) << "tick " << j;

            const auto peak = ticks[(size_t) j].peak;

            // Lit ticks are the brightest; among the unlit ones, every fourth is brighter than the
            // rest.
            if (j < c.litCount)
                EXPECT_GT (peak, 0.6f) << "tick " << j << " should be lit";
            else if (j % 4 == 0)
                EXPECT_TRUE (peak > 0.25f && peak < 0.5f) << "tick " << j << " should be a bright unlit tick, is " << peak;
            else
                EXPECT_TRUE (peak > 0.1f && peak < 0.25f) << "tick " << j << " should be a dim unlit tick, is " << peak;
        }

        // Only the large knob has the amber aura, seen above its ticks.
        const auto aura = pixelAt (image, cx + 2.0f, cy - s / 2.0f - 15.0f);
        // The alpha must be exactly 0x0e for the large knob and zero for the small one.
        EXPECT_EQ (aura.getAlpha(), c.large ? 0x0e : 0) << "aura";

        // The lowest halo reaches s/2 + 1.6 n + o below the centre.
        const auto haloReach = s / 2.0f + (c.large ? 1.6f * 13.0f + 10.0f : 1.6f * 9.0f + 7.0f);
        // Large: 99 + 20.8 + 10 = 129.8 px; small: 99 + 14.4 + 7 = 120.4 px; the halo must reach
        // half a pixel short of that and nothing half a pixel beyond.
        EXPECT_GT (pixelAt (image, cx, cy + haloReach - 0.5f).getAlpha(), 0) << "halo";
        EXPECT_EQ (pixelAt (image, cx, cy + haloReach + 0.5f).getAlpha(), 0) << "halo";

        // The pointer lies along the value angle, half-way along its length.
        const auto valueAngle = rotaryStart + c.position * (rotaryEnd - rotaryStart);
        // Both sizes give 0.21 · s, which is 41.58 px from the centre.
        const auto along = (c.large ? 0.31f - 0.1f : 0.3f - 0.09f) * s;
        EXPECT_EQ (pixelAt (image, cx + along * std::sin (valueAngle), cy - along * std::cos (valueAngle)), pointerColour) << "pointer";

        rendering::saveForReview (image, juce::String ("knob-") + (c.large ? "large" : "small") + "-" + juce::String (c.position));
    }
}
} // namespace
