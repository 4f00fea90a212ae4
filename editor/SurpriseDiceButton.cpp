/*
 * Draws the dice button and runs its short glow after a click. The picture is drawn in a fixed 275
 * x 194 space that is scaled to the button's bounds. A click sets glow to full, calls onRoll and
 * starts a 33 ms timer. Each tick then shrinks glow until it dies out and the timer stops.
 * Painting combines glow with the hover and pressed states into one level, which brightens the
 * halo, the die's edges and its pips.
 */
#include "SurpriseDiceButton.h"

#include "Fonts.h"
#include "Palette.h"

namespace
{
// A halo whose alpha rises with level (0.14 at 0, 0.38 at 1), then a solid dot of radius r, then a
// small white highlight set up and to the left.
void drawPip (juce::Graphics& g, float x, float y, float r, float level)
{
    g.setColour (amberColour.withAlpha (0.14f + 0.24f * level));
    g.fillEllipse (x - 1.35f * r, y - 1.35f * r, 2.7f * r, 2.7f * r);

    g.setColour (juce::Colour (0xffffb75e));
    g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);

    g.setColour (juce::Colours::white.withAlpha (0.32f));
    g.fillEllipse (x - 0.42f * r, y - 0.55f * r, 0.55f * r, 0.55f * r);
}

// A closed four-sided path from a through d, used for each visible face of the die.
juce::Path face (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, juce::Point<float> d)
{
    juce::Path path;
    path.startNewSubPath (a);
    path.lineTo (b);
    path.lineTo (c);
    path.lineTo (d);
    path.closeSubPath();
    return path;
}
} // namespace

SurpriseDiceButton::SurpriseDiceButton()
    : juce::Button ("Surprise Dice")
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("Random - create a musically sensible variation");
}

SurpriseDiceButton::~SurpriseDiceButton() = default;

void SurpriseDiceButton::clicked()
{
    // Setting glow back to full restarts the fade even if an earlier one is still running.
    glow = 1.0f;

    // The sound changes before the animation starts.
    if (onRoll)
        onRoll();

    startTimer (33);
    repaint();
}

void SurpriseDiceButton::timerCallback()
{
    // Starting from 1, glow falls below 0.02 after 47 ticks, because 0.92^47 is about 0.0199; that
    // is roughly 1.55 s at 33 ms a tick.
    glow *= 0.92f;

    if (glow < 0.02f)
    {
        // Snapping to zero lets paintButton skip the halo entirely when the button is neither
        // hovered nor pressed.
        glow = 0.0f;
        stopTimer();
    }

    repaint();
}

void SurpriseDiceButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Restores the graphics state on return, so the scale below does not outlive this paint.
    const juce::Graphics::ScopedSaveState savedState (g);

    // The picture is drawn in its own 275 x 194 space and stretched to the bounds.
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / 275.0f, (float) getHeight() / 194.0f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a3a35), 2.0f, 2.0f,
                                             juce::Colour (0xff03191b), 273.0f, 192.0f, false));
    g.fillRoundedRectangle (2.0f, 2.0f, 271.0f, 190.0f, 11.0f);

    g.setColour (juce::Colour (0xffb88947).withAlpha (0.58f));
    g.drawRoundedRectangle (2.8f, 2.8f, 269.4f, 188.4f, 10.0f, 1.2f);

    // Five faint concentric arcs. Each ring is 13 wider and 8 taller than the one before, and the
    // colours alternate amber and mint.
    for (int i = 0; i < 5; ++i)
    {
        juce::Path orbit;
        orbit.addCentredArc (137.5f, 83.0f, 48.0f + 13.0f * (float) i, 30.0f + 8.0f * (float) i, 0.0f, -2.7f, 2.7f, true);
        g.setColour ((i % 2 == 0 ? amberColour : mintColour).withAlpha (0.07f));
        g.strokePath (orbit, juce::PathStrokeType (0.9f));
    }

    // Hover adds a faint glow; holding the button down lights it almost fully.
    const auto level = juce::jmax (shouldDrawButtonAsDown ? 0.9f : 0.0f,
                                   juce::jlimit (0.0f, 1.0f, glow + (shouldDrawButtonAsHighlighted ? 0.16f : 0.0f)));

    // For example, a glow of 0.5 while hovered gives a level of 0.66, while pressing gives at
    // least 0.9.
    if (level > 0.001f)
    {
        const juce::Rectangle<float> core (96.5f, 21.0f, 82.0f, 82.0f);

        // Rings are drawn from the widest inward, each smaller one layered over the last. Ring 4
        // grows the core by 50 at alpha 0.255 x level; ring 1 grows it by 26 at 0.09 x level.
        for (int n = 4; n >= 1; --n)
        {
            g.setColour (amberColour.withAlpha ((0.055f * (float) n + 0.035f) * level));
            g.fillEllipse (core.expanded (8.0f * (float) n + 18.0f));
        }

        g.setColour (amberColour.withAlpha (0.62f * level));
        g.drawEllipse (80.5f, 5.0f, 114.0f, 114.0f, 3.0f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.58f));
    g.fillEllipse (90.5f, 51.0f, 94.0f, 25.0f);

    // An isometric cube. The two side faces share the vertical edge from (137.5, 61) to (137.5,
    // 99).
    const auto top = face ({ 137.5f, 23.0f }, { 172.5f, 42.0f }, { 137.5f, 61.0f }, { 102.5f, 42.0f });
    const auto left = face ({ 102.5f, 42.0f }, { 137.5f, 61.0f }, { 137.5f, 99.0f }, { 102.5f, 80.0f });
    const auto right = face ({ 172.5f, 42.0f }, { 137.5f, 61.0f }, { 137.5f, 99.0f }, { 172.5f, 80.0f });

    juce::ColourGradient topFill (juce::Colour (0xffd7dbd6), 125.5f, 23.0f, juce::Colour (0xff3e4445), 155.5f, 61.0f, false);
    topFill.addColour (0.36, juce::Colour (0xff979d9a));
    g.setGradientFill (topFill);
    g.fillPath (top);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff363d3e), 102.5f, 42.0f, juce::Colour (0xff080b0c), 137.5f, 99.0f, false));
    g.fillPath (left);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff262c2d), 172.5f, 42.0f, juce::Colour (0xff040708), 137.5f, 99.0f, false));
    g.fillPath (right);

    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.strokePath (top, juce::PathStrokeType (1.1f));

    g.setColour (amberColour.withAlpha (0.72f + 0.24f * level));
    g.strokePath (left, juce::PathStrokeType (2.0f));
    g.strokePath (right, juce::PathStrokeType (2.0f));

    // One pip sits on the top face, two on the left face and three on the right face.
    drawPip (g, 137.5f, 41.0f, 3.0f, level);
    drawPip (g, 116.5f, 64.0f, 3.0f, level);
    drawPip (g, 124.5f, 82.0f, 3.0f, level);
    drawPip (g, 157.5f, 63.0f, 3.0f, level);
    drawPip (g, 149.5f, 80.0f, 3.0f, level);
    drawPip (g, 162.5f, 83.0f, 3.0f, level);

    g.setColour (creamColour);
    g.setFont (legacyFont (16.0f, juce::Font::plain));
    g.drawText ("RANDOM", juce::Rectangle<float> (16.0f, 122.0f, 243.0f, 24.0f), juce::Justification::centred, true);

    g.setColour (sageColour);
    g.setFont (legacyFont (8.5f, juce::Font::plain));
    g.drawText ("same input. brighter tomorrow.", juce::Rectangle<float> (16.0f, 148.0f, 243.0f, 18.0f), juce::Justification::centred, true);
}
