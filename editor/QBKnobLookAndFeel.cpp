/*
 * Custom drawing for the editor's buttons and sliders, where each component's name, not its type,
 * picks the style. A "hitToggle" button draws nothing at all, and a "powerToggle" becomes a round
 * power symbol. Other buttons get a rounded plate that is lit when toggled or held, gold only for
 * a toggled "modeButton", with an LED added for "ledToggle". Horizontal linear sliders draw a
 * groove, an amber fill and a thumb, all scaled by the slider's height. Rotary sliders choose
 * large or small constants by whether the name is "macro", then layer a shadow, a steel ring, a
 * brass cap, the track, a glowing value arc, ticks and a pointer.
 */
#include "QBKnobLookAndFeel.h"

#include "Fonts.h"
#include "Palette.h"

namespace
{
// Used only for the power button when on and for a toggled mode button; other lit buttons use
// amber.
const juce::Colour goldColour { 0xffffd448 };

// The point at a clockwise angle from 12 o'clock, as addCentredArc measures it.
juce::Point<float> pointOnCircle (float cx, float cy, float radius, float angle)
{
    // Screen y grows downwards, so angle 0 gives (cx, cy - radius), straight up, and pi/2 gives
    // (cx + radius, cy).
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

juce::Path arc (float cx, float cy, float radius, float fromAngle, float toAngle)
{
    juce::Path path;
    // Angles are in radians, clockwise from 12 o'clock, matching the slider's rotary angles and
    // pointOnCircle.
    path.addCentredArc (cx, cy, radius, radius, 0.0f, fromAngle, toAngle, true);
    return path;
}

void drawPowerButton (juce::Graphics& g, juce::Rectangle<float> b, bool on)
{
    // The disc is the smaller side less 10, but never under 12: bounds of 40 by 30 give 20, while
    // 18 by 18 give 12.
    const auto d = juce::jmax (12.0f, juce::jmin (b.getWidth(), b.getHeight()) - 10.0f);
    const auto cx = b.getCentreX();
    const auto cy = b.getCentreY();
    const juce::Rectangle<float> disc (cx - d * 0.5f, cy - d * 0.5f, d, d);

    // The halo and the faint outer ring appear only when the button is on.
    if (on)
    {
        g.setColour (goldColour.withAlpha (0.2f));
        g.fillEllipse (disc.expanded (4.0f));
        g.setColour (goldColour.withAlpha (0.12f));
        g.drawEllipse (disc.expanded (2.4f), 1.5f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.72f));
    // A copy shifted 1.5 down, drawn first, acts as the disc's shadow.
    g.fillEllipse (disc.translated (0.0f, 1.5f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff495650), disc.getX() + 4.0f, disc.getY() + 3.0f,
                                             juce::Colour (0xff081212), disc.getRight(), disc.getBottom(), false));
    g.fillEllipse (disc);

    g.setColour (on ? goldColour : brassColour);
    g.drawEllipse (disc.reduced (0.8f), on ? 1.8f : 1.1f);

    g.setColour (on ? juce::Colour (0xffffef92) : creamColour.withAlpha (0.78f));
    // The arc runs from -2.35 to 2.35 radians, leaving a gap of about 1.58 radians at the top. The
    // line from 0.27 d above the centre down to just above it passes through that gap, which makes
    // the power symbol.
    g.strokePath (arc (cx, cy + 1.0f, 0.22f * d, -2.35f, 2.35f), roundStroke (2.0f));
    g.drawLine (cx, cy - 0.27f * d, cx, cy - 0.02f * d, 2.0f);
}

void drawRoundedButton (juce::Graphics& g, juce::Rectangle<float> b, bool lit, bool gold, bool highlighted)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The shadow is one pixel larger all round and dropped 3 down.
    g.fillRoundedRectangle (b.expanded (1.0f).translated (0.0f, 3.0f), 7.0f);

    // The caller passes lit for a toggled or a held-down button, so the glow also shows while the
    // button is pressed.
    if (lit)
    {
        if (gold)
        {
            g.setColour (goldColour.withAlpha (0.22f));
            g.fillRoundedRectangle (b.expanded (6.0f), 10.0f);
            g.setColour (goldColour.withAlpha (0.1f));
            g.drawRoundedRectangle (b.expanded (3.5f), 8.5f, 2.0f);
        }
        else
        {
            g.setColour (amberColour.withAlpha (0.13f));
            g.fillRoundedRectangle (b.expanded (5.0f), 9.0f);
        }
    }

    // The gradient starts at the fixed local point (4, 3), which is near b's top-left because b is
    // the local bounds inset by one.
    juce::ColourGradient face (juce::Colour (lit ? 0xff58331e : 0xff2a3031), 4.0f, 3.0f,
                               juce::Colour (lit ? 0xff2b1c15 : 0xff0d1112), b.getRight(), b.getBottom(), false);
    face.addColour (0.42, juce::Colour (lit ? 0xff42271a : 0xff1c2223));
    g.setGradientFill (face);
    g.fillRoundedRectangle (b, 7.0f);

    g.setColour (juce::Colours::white.withAlpha (highlighted ? 0.14f : 0.07f));
    g.drawRoundedRectangle (b.reduced (1.0f), 6.0f, 1.0f);

    g.setColour (gold ? goldColour : (lit ? amberColour : brassColour));
    g.drawRoundedRectangle (b, 7.0f, lit ? 1.8f : 1.1f);

    if (lit)
    {
        g.setColour (gold ? juce::Colour (0xfffff4b1).withAlpha (0.56f)
                          : juce::Colour (0xffffd09a).withAlpha (0.52f));
        // A highlight line at local y 3, running from x 9 to 8 short of the right edge.
        g.drawHorizontalLine (3, 9.0f, b.getRight() - 8.0f);
    }
}

void drawLed (juce::Graphics& g, juce::Rectangle<float> b, bool on)
{
    // m is the top of the 9-pixel LED, placing it centred on the button's height. The shadow, the
    // halo and the LED all share the centre (13.5, m + 4.5).
    const auto m = b.getCentreY() - 4.5f;

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillEllipse (7.0f, m - 2.0f, 13.0f, 13.0f);

    if (on)
    {
        g.setColour (amberColour.withAlpha (0.22f));
        g.fillEllipse (3.0f, m - 6.0f, 21.0f, 21.0f);
        g.setColour (amberColour);
    }
    else
    {
        g.setColour (juce::Colour (0xff444b4c));
    }

    g.fillEllipse (9.0f, m, 9.0f, 9.0f);

    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawEllipse (9.5f, m + 0.5f, 8.0f, 8.0f, 0.8f);
}

// Fields that the code multiplies by the knob size s (steelInset, capInset, arcRadius, pointerTop,
// pointerLength) are fractions of it; the other sizes are in pixels.
struct KnobConstants
{
    int haloCount;
    float haloDrop;
    float bodyRimWidth;
    float steelInset;
    float steelHighlightWidth;
    float steelDarkWidth;
    float capInset;
    float capSheenAlpha;
    float arcRadius;
    float trackWidth;
    float trackLineWidth;
    float trackLineAlpha;
    float valueArcWidths[4];
    int tickCount;
    float tickInset;
    float tickLength;
    float litTickWidth;
    float pointerTop;
    float pointerLength;
    bool aura;
};

// Used for sliders named "macro": more halo discs, more ticks, wider arcs and an amber aura;
// smallKnob serves every other rotary slider.
constexpr KnobConstants largeKnob { 13, 10.0f, 2.0f, 0.045f, 2.2f, 3.0f, 0.088f, 0.25f, 0.447f, 14.0f, 2.0f, 0.42f, { 28.0f, 13.0f, 6.0f, 1.4f }, 33, 13.0f, 8.0f, 2.0f, 0.31f, 0.2f, true };
constexpr KnobConstants smallKnob { 9, 7.0f, 1.2f, 0.06f, 1.4f, 2.0f, 0.105f, 0.2f, 0.435f, 9.0f, 1.2f, 0.3f, { 18.0f, 8.0f, 4.0f, 1.0f }, 21, 8.0f, 5.0f, 1.3f, 0.3f, 0.18f, false };
} // namespace

void QBKnobLookAndFeel::drawButtonBackground (juce::Graphics& g,
                                              juce::Button& button,
                                              const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted,
                                              bool shouldDrawButtonAsDown)
{
    const auto name = button.getName();

    // This button paints nothing here, and drawButtonText skips it too.
    if (name == "hitToggle")
        return;

    const auto on = button.getToggleState();
    const auto b = button.getLocalBounds().toFloat().reduced (1.0f);

    if (name == "powerToggle")
    {
        drawPowerButton (g, b, on);
        return;
    }

    // A held-down button lights like a toggled one, but gold needs both a toggled state and the
    // "modeButton" name.
    drawRoundedButton (g, b, on || shouldDrawButtonAsDown, on && name == "modeButton", shouldDrawButtonAsHighlighted);

    if (name == "ledToggle")
        drawLed (g, b, on);
}

void QBKnobLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto name = button.getName();

    if (name == "hitToggle" || name == "powerToggle")
        return;

    // The flip button gets a smaller bold font and a narrower inset of 3 instead of 6.
    const auto flip = name == "flipButton";

    g.setColour (button.getToggleState() ? juce::Colour (0xffffe6c7) : creamColour);
    g.setFont (flip ? legacyFont (10.5f, juce::Font::bold) : legacyFont (14.0f, juce::Font::plain));

    auto area = button.getLocalBounds().reduced (flip ? 3 : 6);

    // Leaves the LED clear of the text.
    if (name == "ledToggle")
        area.removeFromLeft (16);

    // The text is fitted to one line within the area.
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1, 0.0f);
}

void QBKnobLookAndFeel::drawLinearSlider (juce::Graphics& g,
                                          int x,
                                          int y,
                                          int width,
                                          int height,
                                          float sliderPos,
                                          float,
                                          float,
                                          juce::Slider::SliderStyle style,
                                          juce::Slider&)
{
    // Only horizontal linear sliders get any drawing; every other linear style draws nothing.
    if (style != juce::Slider::LinearHorizontal)
        return;

    // The padding is 7% of the height, at least one pixel: a height of 28 gives 1.96.
    const auto pad = juce::jmax (1.0f, 0.07f * (float) height);
    const auto area = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height).reduced (pad);

    const juce::Graphics::ScopedSaveState savedState (g);
    // Clipping to the padded area keeps the glow and the thumb's shadow from spilling past it.
    g.reduceClipRegion (area.getSmallestIntegerContainer());

    // Scales the drawing with the slider's height, within what still reads well.
    const auto k = juce::jlimit (0.52f, 1.15f, (float) height / 28.0f);
    // Example: a height of 28 gives k = 1, 14 gives 0.5 raised to 0.52, and 40 gives 1.43 lowered
    // to 1.15.
    const auto cy = area.getCentreY();
    // The groove is 14k tall, centred on cy, and 2k in from each side.
    const juce::Rectangle<float> groove (area.getX() + 2.0f * k, cy - 7.0f * k, area.getWidth() - 4.0f * k, 14.0f * k);

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillRoundedRectangle (groove.translated (0.0f, 3.0f * k), 7.0f * k);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff485253), groove.getX(), groove.getY(),
                                             juce::Colour (0xff070b0c), groove.getX(), groove.getBottom(), false));
    g.fillRoundedRectangle (groove, 7.0f * k);

    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawRoundedRectangle (groove.reduced (0.8f * k), juce::jmax (1.0f, 6.2f * k), juce::jmax (k, 0.7f));

    // The track sits 9k inside the groove's ends and 4.2k inside its top and bottom, so it is 5.6k
    // tall.
    const auto track = groove.reduced (9.0f * k, 4.2f * k);
    g.setColour (juce::Colour (0xff1a2427));
    g.fillRoundedRectangle (track, 2.2f * k);

    // sliderPos is a pixel position; clamping it to the track keeps the fill width from going
    // negative or past the track's end.
    const auto p = juce::jlimit (track.getX(), track.getRight(), sliderPos);
    const auto fill = p - track.getX();

    g.setColour (amberColour.withAlpha (0.11f));
    g.fillRoundedRectangle ({ track.getX(), track.getY() - 3.0f * k, fill, track.getHeight() + 6.0f * k }, 4.0f * k);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffe1b7), track.getX(), track.getY(),
                                             amberColour, track.getX() + fill, track.getBottom(), false));
    g.fillRoundedRectangle ({ track.getX(), track.getY(), fill, track.getHeight() }, 2.0f * k);

    g.setColour (juce::Colours::white.withAlpha (0.28f));
    g.drawHorizontalLine ((int) track.getY(), track.getX(), p);

    // The thumb is 18k across, centred on the clamped position.
    const juce::Rectangle<float> thumb (p - 9.0f * k, cy - 9.0f * k, 18.0f * k, 18.0f * k);
    // Line widths never drop below 0.7 pixels, even at the smallest k.
    const auto t = juce::jmax (k, 0.7f);

    g.setColour (juce::Colours::black.withAlpha (0.68f));
    g.fillEllipse (thumb.translated (0.0f, 2.4f * k).expanded (2.0f * k));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffcf4dc), thumb.getX() + 3.0f * k, thumb.getY() + 2.0f * k,
                                             juce::Colour (0xff434948), thumb.getRight(), thumb.getBottom(), false));
    g.fillEllipse (thumb);

    g.setColour (juce::Colours::white.withAlpha (0.38f));
    g.drawEllipse (thumb.reduced (t), t);

    g.setColour (amberColour);
    g.fillEllipse (thumb.reduced (6.2f * k));
}

void QBKnobLookAndFeel::drawRotarySlider (juce::Graphics& g,
                                          int x,
                                          int y,
                                          int width,
                                          int height,
                                          float sliderPosProportional,
                                          float rotaryStartAngle,
                                          float rotaryEndAngle,
                                          juce::Slider& slider)
{
    const auto& kc = slider.getName() == "macro" ? largeKnob : smallKnob;

    // The knob uses the smaller side, so it stays a circle centred in the bounds.
    const auto bounds = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height).reduced (1.0f);
    const auto s = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const auto cx = bounds.getCentreX();
    const auto cy = bounds.getCentreY();
    const juce::Rectangle<float> square (cx - s * 0.5f, cy - s * 0.5f, s, s);
    // Linear between the two angles: at position 0.5 with angles -2.4 and 2.4, the value angle is
    // 0, straight up.
    const auto valueAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // Stacked faint discs, each wider and lower, make a soft drop shadow.
    for (int i = kc.haloCount; i >= 1; --i)
    {
        // Alpha runs from 0.032 at i = 1 to 0.176 at i = 13. The widest disc is drawn first, so
        // the smaller, darker ones land on top.
        const auto fi = (float) i;
        g.setColour (juce::Colours::black.withAlpha (0.02f + 0.012f * fi));
        g.fillEllipse (square.expanded (1.15f * fi).translated (0.0f, kc.haloDrop + 0.45f * fi));
    }

    if (kc.aura)
    {
        g.setColour (amberColour.withAlpha (0.055f));
        // Only the large knob gets the amber aura, which reaches 20 pixels past the knob.
        g.fillEllipse (square.expanded (20.0f));
    }

    const auto body = square.reduced (0.018f * s);
    g.setColour (juce::Colour (0xff030506));
    g.fillEllipse (body);
    g.setColour (juce::Colours::white.withAlpha (0.11f));
    g.drawEllipse (body.reduced (1.0f), kc.bodyRimWidth);

    // The steel ring and the brass cap are insets by fractions of s, so they keep their
    // proportions at any knob size.
    const auto ring = body.reduced (kc.steelInset * s);
    juce::ColourGradient steel (juce::Colour (0xfff2eede), ring.getX() + 0.18f * ring.getWidth(), ring.getY() + 0.06f * ring.getWidth(),
                                juce::Colour (0xff2c3030), ring.getRight(), ring.getBottom(), false);
    steel.addColour (0.16, juce::Colour (0xffaeab9e));
    steel.addColour (0.4, juce::Colour (0xff61635e));
    steel.addColour (0.67, juce::Colour (0xff202323));
    steel.addColour (0.86, juce::Colour (0xff7b7668));
    g.setGradientFill (steel);
    g.fillEllipse (ring);
    g.setColour (juce::Colours::white.withAlpha (0.28f));
    g.drawEllipse (ring.reduced (1.0f), kc.steelHighlightWidth);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawEllipse (ring.reduced (5.0f), kc.steelDarkWidth);

    const auto cap = ring.reduced (kc.capInset * s);
    const auto c = cap.getWidth();
    juce::ColourGradient brass (juce::Colour (0xfff8e7bc), cap.getX() + 0.28f * c, cap.getY() + 0.18f * c,
                                juce::Colour (0xff5d533d), cap.getRight(), cap.getBottom(), true);
    brass.addColour (0.34, juce::Colour (0xffd5c194));
    brass.addColour (0.7, juce::Colour (0xff897754));
    brass.addColour (0.92, juce::Colour (0xff403c30));
    g.setGradientFill (brass);
    g.fillEllipse (cap);

    // Faint radial strokes read as brushed metal, strongest towards the lower left.
    for (int i = 0; i < 28; ++i)
    {
        // 28 strokes spaced a full turn apart, about 12.9 degrees each. Alpha runs from 0.02 where
        // the angle is 4.1 radians down to 0.01 on the opposite side.
        const auto a = 6.2831855f * (float) i / 28.0f;
        const auto end = pointOnCircle (cx, cy, 0.46f * c, a);
        g.setColour (juce::Colours::white.withAlpha (0.01f + 0.01f * (0.5f + 0.5f * std::cos (a - 4.1f))));
        g.drawLine (cx, cy, end.x, end.y, 0.65f);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (kc.capSheenAlpha), cap.getX() + 0.3f * c, cap.getY() + 0.08f * c,
                                             juce::Colours::transparentWhite, cap.getCentreX() + 0.12f * c, cap.getCentreY() + 0.2f * c, true));
    g.fillEllipse (cap.reduced (2.0f));
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.drawEllipse (cap.reduced (1.0f), 1.2f);

    const auto r = kc.arcRadius * s;
    // The track always spans the full rotary range, and the value arc is drawn over it.
    const auto trackPath = arc (cx, cy, r, rotaryStartAngle, rotaryEndAngle);
    g.setColour (juce::Colour (0xff12181a));
    g.strokePath (trackPath, roundStroke (kc.trackWidth));
    g.setColour (juce::Colour (0xff87bdd2).withAlpha (kc.trackLineAlpha));
    g.strokePath (trackPath, roundStroke (kc.trackLineWidth));

    // Wide faint strokes under narrow bright ones give the value arc its glow.
    const auto valuePath = arc (cx, cy, r, rotaryStartAngle, valueAngle);
    // Drawn in order with the arc widths, from the widest and faintest to the narrowest and
    // brightest.
    const juce::Colour valueColours[] = { amberColour.withAlpha (0.1f),
                                          amberColour.withAlpha (0.42f),
                                          juce::Colour (0xffff9946),
                                          juce::Colour (0xffffe2b1) };

    for (int i = 0; i < 4; ++i)
    {
        g.setColour (valueColours[i]);
        g.strokePath (valuePath, roundStroke (kc.valueArcWidths[i]));
    }

    // The ticks start tickInset pixels outside the arc radius, clear of the widest glow stroke.
    const auto tickInner = r + kc.tickInset;

    for (int j = 0; j < kc.tickCount; ++j)
    {
        // Dividing by tickCount - 1 puts the first tick at the start angle and the last at the end
        // angle; 33 ticks make 32 steps.
        const auto t = (float) j / (float) (kc.tickCount - 1);
        const auto angle = rotaryStartAngle + t * (rotaryEndAngle - rotaryStartAngle);
        const auto from = pointOnCircle (cx, cy, tickInner, angle);
        const auto to = pointOnCircle (cx, cy, tickInner + kc.tickLength, angle);

        // A tick is lit once the position reaches its fraction, so at position 0 only the first
        // tick is lit.
        if (sliderPosProportional >= t)
        {
            g.setColour (amberColour.withAlpha (0.9f));
            g.drawLine (from.x, from.y, to.x, to.y, kc.litTickWidth);
        }
        else
        {
            // Every fourth unlit tick is brighter; on the large knob that marks ticks 0, 4 and so
            // on up to 32.
            g.setColour (creamColour.withAlpha (j % 4 == 0 ? 0.38f : 0.18f));
            g.drawLine (from.x, from.y, to.x, to.y, 0.9f);
        }
    }

    juce::Path pointer;
    // The pointer is built upright about the origin, from -pointerTop s down for pointerLength s;
    // for the large knob that is -0.31 s to -0.11 s. Rotating it by the value angle turns it
    // clockwise from 12 o'clock, like the arcs.
    pointer.addRoundedRectangle (-2.0f, -kc.pointerTop * s, 4.0f, kc.pointerLength * s, 2.0f, 2.0f, true, true, true, true);

    g.setColour (juce::Colours::black.withAlpha (0.42f));
    // The shadow copy is offset 1.5 right and 2 down before the pointer itself is drawn.
    g.fillPath (pointer, juce::AffineTransform::rotation (valueAngle).translated (cx + 1.5f, cy + 2.0f));
    g.setColour (juce::Colour (0xffffe4b7));
    g.fillPath (pointer, juce::AffineTransform::rotation (valueAngle).translated (cx, cy));
}
