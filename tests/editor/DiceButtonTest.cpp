/*
 * Tests SurpriseDiceButton on its own, driving it with hand-built mouse events and reading its
 * glow and animation state through the test access class. A click raises the glow to 1 and calls
 * onRoll if it is set. Each tick then multiplies the glow by 0.92 until it drops under a floor,
 * when it is zeroed and the animation stops. The rendering tests paint the button at a chosen glow
 * and button state and compare the pictures, showing that hover and press each equal some
 * afterglow level and that the picture stretches only sideways with its bounds.
 */
#include <gtest/gtest.h>

#include "Palette.h"
#include "Rendering.h"
#include "SurpriseDiceButton.h"
#include "TestAccess.h"

namespace
{
using Access = QuillobrantineTestAccess;

// Builds a left-button event at the fixed point (100, 100), inside the 275 x 194 bounds the
// fixture sets. The component is both the event and originating component, with a click count of
// one and equal event and mouse-down times.
juce::MouseEvent mouseEventOn (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position (100.0f, 100.0f);

    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &c,
             &c,
             now,
             position,
             now,
             1,
             false };
}

// Presses and releases the mouse on the button, as a user's click does.
void pressMouse (juce::Component& c)
{
    c.mouseDown (mouseEventOn (c));
}

void releaseMouse (juce::Component& c)
{
    c.mouseUp (mouseEventOn (c));
}

// A full click: a press, then a release on the same point.
void click (juce::Component& c)
{
    pressMouse (c);
    releaseMouse (c);
}

struct DiceButtonTest : public ::testing::Test
{
    DiceButtonTest()
    {
        // The dice's design rectangle size in the editor layout, so a picture at scale 1 matches
        // its size on the face.
        dice.setBounds (0, 0, 275, 194);
        dice.setVisible (true);
    }

    // Sets the glow and button state and paints at scale 1. It then resets the state to normal so
    // the next render starts from rest; the glow stays as set.
    juce::Image render (float glow, juce::Button::ButtonState state)
    {
        Access::glow (dice) = glow;
        dice.setState (state);
        const auto image = rendering::snapshot (dice, 1.0f);
        dice.setState (juce::Button::buttonNormal);
        return image;
    }

    SurpriseDiceButton dice;
};

// A point inside the glow's halos and clear of the die and the orbits.
constexpr int haloX = 60;
constexpr int haloY = 62;

//==============================================================================
TEST_F (DiceButtonTest, RollsOnEveryClickAndAtNoOtherTime)
{
    int rolls = 0;
    float glowDuringRoll = -1.0f;
    // Records the glow at the moment the callback runs, which shows whether the glow is raised
    // before onRoll is called.
    dice.onRoll = [&]
    {
        ++rolls;
        glowDuringRoll = Access::glow (dice);
    };

    pressMouse (dice);
    EXPECT_EQ (rolls, 0) << "a press alone is not a click";
    releaseMouse (dice);
    EXPECT_EQ (rolls, 1);
    EXPECT_EQ (glowDuringRoll, 1.0f) << "the glow is set before the roll";

    // Sixty ticks run past the 47 after which the glow stops, then a paint and a hover, none of
    // which may call onRoll.
    for (int i = 0; i < 60; ++i)
        Access::tick (dice);
    (void) rendering::snapshot (dice, 1.0f);
    dice.setState (juce::Button::buttonOver);
    EXPECT_EQ (rolls, 1) << "ticks, painting and hovering do not roll";

    click (dice);
    click (dice);
    EXPECT_EQ (rolls, 3);
}

TEST_F (DiceButtonTest, ClickWithoutRollOnlyAnimates)
{
    // No onRoll is set here, so the click must still start the glow and animation without a
    // callback.
    click (dice);

    EXPECT_EQ (Access::glow (dice), 1.0f);
    EXPECT_TRUE (Access::isAnimating (dice));
}

TEST_F (DiceButtonTest, GlowDecaysAndStopsOnTheFortySeventhTick)
{
    struct Case
    {
        const char* name;
        int ticksBeforeSecondClick; // -1: a single click
    };

    // The second click comes about half a second after the first one.
    const Case cases[] = { { "one click", -1 }, { "second click", 15 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh button for each case, so the first case's decay can't carry into the second.
        SurpriseDiceButton button;
        button.setBounds (dice.getBounds());
        button.setVisible (true);
        click (button);

        if (c.ticksBeforeSecondClick >= 0)
        {
            for (int i = 0; i < c.ticksBeforeSecondClick; ++i)
                Access::tick (button);

            // After 15 ticks the glow is about 0.92^15 ≈ 0.29, so the second click visibly lifts
            // it back to 1.
            ASSERT_LT (Access::glow (button), 1.0f);
            click (button);
            EXPECT_EQ (Access::glow (button), 1.0f);
        }

        // In both cases the decay starts again from 1 after the last click.
        float expected = 1.0f;

        for (int i = 1; i <= 46; ++i)
        {
            Access::tick (button);
            // The float product is mirrored exactly, so ASSERT_EQ holds only if the button
            // multiplies by 0.92f each tick. 0.92^46 ≈ 0.0216 stays above 0.02, and 0.92^47 ≈
            // 0.0199 falls under it, which is why tick 47 must read zero.
            expected *= 0.92f;
            ASSERT_EQ (Access::glow (button), expected) << "tick " << i;
            ASSERT_GE (Access::glow (button), 0.02f) << "tick " << i;
            ASSERT_TRUE (Access::isAnimating (button)) << "tick " << i;
        }

        Access::tick (button);
        EXPECT_EQ (Access::glow (button), 0.0f);
        EXPECT_FALSE (Access::isAnimating (button));
    }
}

//==============================================================================
TEST_F (DiceButtonTest, GlowLevelCombinesAfterglowHoverAndPress)
{
    struct Case
    {
        float glow;
        juce::Button::ButtonState state;
        float level; // what the picture must look like, as an afterglow alone
    };

    // Hover alone looks like glow 0.16, and 0.5 with hover like 0.66, so hover adds 0.16, capped
    // at 1 (0.95 + 0.16 → 1). A held-down button looks like the larger of glow + 0.16 and 0.9: 0
    // and 0.5 give 0.9, while 0.84 gives 1.0.
    const Case cases[] = {
        { 0.0f, juce::Button::buttonOver, 0.16f },
        { 0.5f, juce::Button::buttonOver, 0.66f },
        { 0.95f, juce::Button::buttonOver, 1.0f }, // clamped
        { 0.0f, juce::Button::buttonDown, 0.9f }, // held down: at least 0.9
        { 0.5f, juce::Button::buttonDown, 0.9f },
        { 0.84f, juce::Button::buttonDown, 1.0f }, // afterglow and hover beat the press
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("glow " + juce::String (c.glow) + " state " + juce::String ((int) c.state));
        // Each combined state must paint the same as a normal button whose afterglow alone is the
        // listed level.
        EXPECT_TRUE (rendering::sameImage (render (c.glow, c.state), render (c.level, juce::Button::buttonNormal)));
    }

    const auto rest = render (0.0f, juce::Button::buttonNormal);
    const auto hover = render (0.0f, juce::Button::buttonOver);
    const auto glowing = render (1.0f, juce::Button::buttonNormal);

    // At the halo point the red channel must rise from rest to hover, and full glow must beat
    // hover by more than 20.
    EXPECT_LT (rest.getPixelAt (haloX, haloY).getRed(), hover.getPixelAt (haloX, haloY).getRed());
    EXPECT_LT (hover.getPixelAt (haloX, haloY).getRed() + 20, glowing.getPixelAt (haloX, haloY).getRed());

    rendering::saveForReview (rest, "dice-rest");
    rendering::saveForReview (hover, "dice-hover");
    rendering::saveForReview (render (0.0f, juce::Button::buttonDown), "dice-down");
    rendering::saveForReview (glowing, "dice-glow");
}

TEST_F (DiceButtonTest, PictureStretchesToTheBounds)
{
    // The design-size picture is painted first; the width is then doubled while the height stays
    // at 194.
    const auto design = render (0.0f, juce::Button::buttonNormal);
    dice.setSize (550, 194);
    const auto wide = render (0.0f, juce::Button::buttonNormal);
    rendering::saveForReview (wide, "dice-550x194");

    // The caption's cream letters and the die's pips, found in both pictures.
    const auto isCaption = [] (juce::Colour c)
    { return c.getRed() > 200 && c.getGreen() > 190 && c.getBlue() > 150; };
    const auto isPip = [] (juce::Colour c)
    { return c == juce::Colour (0xffffb75e); };

    for (const auto& feature : { std::function<bool (juce::Colour)> (isCaption), std::function<bool (juce::Colour)> (isPip) })
    {
        const auto a = rendering::boundsOf (design, feature).toFloat();
        const auto b = rendering::boundsOf (wide, feature).toFloat();

        ASSERT_FALSE (a.isEmpty());
        // Both features must double their centre x and width (within 2 and 3 pixels) and keep
        // their y and height within a pixel, so the painting scales along x alone.
        EXPECT_NEAR (b.getCentreX(), 2.0f * a.getCentreX(), 2.0f);
        EXPECT_NEAR (b.getWidth(), 2.0f * a.getWidth(), 3.0f);
        EXPECT_NEAR (b.getY(), a.getY(), 1.0f);
        EXPECT_NEAR (b.getHeight(), a.getHeight(), 1.0f);
    }
}
} // namespace
