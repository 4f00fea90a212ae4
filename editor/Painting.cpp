#include "Editor.h"

#include "Fonts.h"
#include "Palette.h"

#include <cmath>

namespace
{
// Where the parts that change from frame to frame sit, in design units.
const juce::Rectangle<float> effectBox { 910.0f, 278.0f, 104.0f, 112.0f };
const juce::Rectangle<float> analyserArea { 76.0f, 522.0f, 470.0f, 122.0f };
const juce::Rectangle<float> scopeArea { 1011.0f, 522.0f, 365.0f, 122.0f };
const juce::Rectangle<float> meterBox { 915.0f, 520.0f, 71.0f, 126.0f };

constexpr float analyserShadow = 4.0f;
// The scanner band is 24 wide around 80 to 542, past the box at both ends.
constexpr float scannerLeft = 68.0f, scannerRight = 554.0f;
constexpr float largestSparkleRadius = 1.0f * 2.3f + 1.0f;

// All that each display draws, shadows and overreach included. The scope's
// sparkles are not held by its box and are drawn on their own.
const auto analyserDrawnArea = analyserArea.expanded (analyserShadow).withLeft (scannerLeft).withRight (scannerRight);
const auto scopeDrawnArea = scopeArea.expanded (analyserShadow);

// Draws with the clip narrowed to an area that holds all of that drawing, so
// no pixel changes. It keeps JUCE's software renderer from sizing the work of
// every small fill by the whole clip when the editor repaints scattered parts
// of itself, and skips what lies outside those parts. The margin survives the
// scale's rounding at every editor size.
template <typename Drawing>
void drawWithin (bool narrow, juce::Graphics& g, juce::Rectangle<float> area, Drawing&& drawing)
{
    const juce::Graphics::ScopedSaveState saved (g);

    if (! narrow || g.reduceClipRegion (area.expanded (3.0f).getSmallestIntegerContainer()))
        drawing();
}

// The scope's full scale is 0.4 of its height each way from the centre line.
constexpr float scopeCentre = 583.0f, scopeFullScale = 122.0f * 0.4f;
const juce::Colour scopeLeftColour { 0xff53f3d7 }, scopeRightColour { 0xffff8b4d };

float scopePointX (size_t i)
{
    return 1015.0f + (float) i * (357.0f / 95.0f);
}

juce::Colour colourAt (juce::uint32 argb, float alpha)
{
    return juce::Colour (argb).withAlpha (alpha);
}

void fillWithGradient (juce::Graphics& g, juce::Colour from, juce::Point<float> fromPoint,
                       juce::Colour to, juce::Point<float> toPoint, std::initializer_list<std::pair<double, juce::Colour>> stops = {})
{
    juce::ColourGradient gradient (from, fromPoint, to, toPoint, false);

    for (const auto& [proportion, colour] : stops)
        gradient.addColour (proportion, colour);

    g.setGradientFill (gradient);
}

void strokeLine (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness)
{
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void addPoint (juce::Path& path, bool first, float x, float y)
{
    if (first)
        path.startNewSubPath (x, y);
    else
        path.lineTo (x, y);
}

void drawPanel (bool narrow, juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    drawWithin (narrow, g, area, [&]
                {
        fillWithGradient (g, juce::Colour (0xff0c312f), area.getTopLeft(), juce::Colour (0xff051c1d), area.getBottomRight(),
                          { { 0.48, juce::Colour (0xff082625) } });
        g.fillRoundedRectangle (area, cornerSize); });
}

void drawAnalyserBox (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colours::black.withAlpha (0.9f));
    g.fillRoundedRectangle (area.expanded (analyserShadow), 8.0f);

    fillWithGradient (g, juce::Colour (0xff083a37), area.getTopLeft(), juce::Colour (0xff011417), area.getBottomLeft(),
                      { { 0.45, juce::Colour (0xff042a29) } });
    g.fillRoundedRectangle (area, 5.0f);

    g.setColour (colourAt (0xff7ed0b6, 0.28f));
    g.drawRoundedRectangle (area, 5.0f, 1.0f);
}

void drawLevelMeter (juce::Graphics& g, juce::Rectangle<float> area, float levelDb, const juce::String& label)
{
    constexpr int segments = 18;
    constexpr float gap = 2.2f;

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto shown = levelDb < -60.0f ? -60.0f : juce::jmin (levelDb, 3.0f);
    const auto lit = juce::jlimit (0, segments, juce::roundToInt ((shown + 60.0f) / 63.0f * (float) segments));
    const auto s = (h - gap * (float) (segments - 1)) / (float) segments;

    const juce::Rectangle<float> back (x - 3.0f, y - 4.0f, w + 6.0f, h + 8.0f);
    g.setColour (juce::Colours::black.withAlpha (0.62f));
    g.fillRoundedRectangle (back, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawRoundedRectangle (back, 5.0f, 0.8f);

    for (int k = 0; k < segments; ++k)
    {
        const auto top = y + h - (float) (k + 1) * s - gap * (float) k;
        // The top three segments warn of levels near and above full scale.
        const auto red = k >= 15;
        const auto on = juce::Colour (red ? 0xfff43a34 : 0xff42e26c);
        const auto off = juce::Colour (red ? 0xff481917 : 0xff123b1f);

        if (k < lit)
        {
            g.setColour (on.withAlpha (0.2f));
            g.fillRoundedRectangle ({ x - 2.0f, top - 2.0f, w + 4.0f, s + 4.0f }, 2.0f);
            g.setColour (on);
            g.fillRoundedRectangle ({ x, top, w, s }, 1.3f);
            g.setColour (juce::Colours::white.withAlpha (0.28f));
            g.fillRect (juce::Rectangle<float> (x + 1.2f, top + 1.1f, w - 2.4f, juce::jmax (1.0f, 0.18f * s)));
        }
        else
        {
            g.setColour (off.withAlpha (0.72f));
            g.fillRoundedRectangle ({ x, top, w, s }, 1.3f);
        }
    }

    g.setColour (creamColour);
    g.setFont (legacyFont (10.5f, juce::Font::bold));
    g.drawText (label, juce::Rectangle<int> ((int) x - 4, (int) y + 3, (int) w + 8, 14).toFloat(), juce::Justification::centred);
}

void drawEffectReadout (juce::Graphics& g, float effort)
{
    fillWithGradient (g, juce::Colour (0xff07302e), effectBox.getTopLeft(), juce::Colour (0xff031f1f), effectBox.getBottomRight());
    g.fillRoundedRectangle (effectBox, 12.0f);
    g.setColour (colourAt (0xff74bfa6, 0.14f));
    g.drawRoundedRectangle (effectBox, 12.0f, 0.8f);

    // 100% at rest, rising faster than the knob towards 340% at full effort.
    const auto percent = 100.0f + 240.0f * std::pow (effort, 1.35f);

    g.setColour (creamColour);
    g.setFont (legacyFont (13.0f, juce::Font::bold));
    g.drawText ("EFFECT", juce::Rectangle<float> (910.0f, 282.0f, 104.0f, 18.0f), juce::Justification::centred);

    g.setColour (amberColour);
    g.setFont (legacyFont (31.0f, juce::Font::bold));
    g.drawText (juce::String (juce::roundToInt (percent)) + "%", juce::Rectangle<float> (910.0f, 305.0f, 104.0f, 38.0f), juce::Justification::centred);

    g.setColour (creamColour.withAlpha (0.74f));
    g.setFont (legacyFont (9.0f, juce::Font::plain));
    g.drawFittedText ("MORE\nTHAN\nEXPECTED", { 924, 347, 76, 38 }, juce::Justification::centred, 3);
}

void drawGrid (juce::Graphics& g, juce::Rectangle<float> area, int columns, float alpha)
{
    g.setColour (colourAt (0xff417469, alpha));

    for (int i = 1; i < columns; ++i)
        g.fillRect ((int) (area.getX() + (float) i * area.getWidth() / (float) columns), (int) area.getY() + 3, 1, (int) area.getHeight() - 6);

    for (int j = 1; j <= 3; ++j)
        g.fillRect ((int) area.getX() + 3, (int) (area.getY() + (float) j * area.getHeight() * 0.25f), (int) area.getWidth() - 6, 1);
}

void drawSpectrum (juce::Graphics& g, const std::array<std::atomic<float>, 32>& bands, const std::array<float, 32>& holds, float animPhase)
{
    drawAnalyserBox (g, analyserArea);

    const auto glow = std::sin (animPhase * 0.73f) * 0.5f + 0.5f;
    fillWithGradient (g, colourAt (0xff18677e, 0.2f), { 76.0f, 522.0f }, colourAt (0xffe38539, 0.12f), { 546.0f, 644.0f },
                      { { (double) glow, colourAt (0xff58eecb, 0.1f) } });
    g.fillRoundedRectangle ({ 78.0f, 524.0f, 466.0f, 118.0f }, 4.0f);

    drawGrid (g, analyserArea, 12, 0.38f);

    constexpr float base = 636.0f, fullHeight = 106.0f, spacing = 14.125f;
    constexpr float barWidth = spacing * 0.62f, halfBar = barWidth * 0.5f;

    juce::Path levelPath, peakPath;

    for (size_t i = 0; i < bands.size(); ++i)
    {
        const auto v = juce::jlimit (0.0f, 1.0f, bands[i].load());
        const auto h = juce::jlimit (0.0f, 1.0f, holds[i]);
        const auto x = 85.0f + spacing * (float) i;
        // The curve lifts quiet bands so that they still read.
        const auto top = base - fullHeight * std::pow (v, 0.48f);
        const auto peak = base - fullHeight * std::pow (h, 0.48f);

        addPoint (levelPath, i == 0, x, top);
        addPoint (peakPath, i == 0, x, peak);

        const auto t = (float) i / 31.0f;
        const auto colour = t < 0.55f ? juce::Colour (0xff49d3dc).interpolatedWith (juce::Colour (0xffefb14b), t / 0.55f)
                                      : juce::Colour (0xffefb14b).interpolatedWith (juce::Colour (0xffff6b48), (t - 0.55f) / 0.45f);

        // A silent band has no bar to fill, and its gradient would have no length.
        if (top < base)
        {
            fillWithGradient (g, colour.withAlpha (0.98f), { x - halfBar, top }, colourAt (0xff2a7c81, 0.58f), { x - halfBar, base });
            g.fillRoundedRectangle ({ x - halfBar, top, barWidth, base - top }, 1.4f);
        }

        if (v > 0.12f)
        {
            g.setColour (colour.brighter (0.35f).withAlpha (0.58f));
            g.fillRoundedRectangle ({ x - halfBar, top, barWidth, juce::jmin (base - top, 3.0f) }, 1.2f);
        }

        g.setColour (colourAt (0xffffefba, 0.9f));
        g.fillEllipse ({ x - 1.35f, peak - 1.35f, 2.7f, 2.7f });
    }

    strokeLine (g, levelPath, colourAt (0xff49d3dc, 0.08f), 13.0f);
    strokeLine (g, levelPath, colourAt (0xffefb14b, 0.12f), 7.0f);
    strokeLine (g, levelPath, colourAt (0xffffefba, 0.78f), 1.15f);
    strokeLine (g, peakPath, colourAt (0xffff6b48, 0.3f), 0.75f);

    // Sweeps a little past the box at both ends, by design.
    const auto s = (std::sin (animPhase * 0.44f) * 0.5f + 0.5f) * 462.0f + 80.0f;
    fillWithGradient (g, juce::Colours::transparentBlack, { s - 12.0f, 583.0f }, colourAt (0xffffefba, 0.34f), { s, 583.0f },
                      { { 0.72, juce::Colours::transparentBlack } });
    g.fillRect (juce::Rectangle<float> (s - 12.0f, 525.0f, 24.0f, 116.0f));
}

void drawScope (juce::Graphics& g, const std::array<std::atomic<float>, 96>& left, const std::array<std::atomic<float>, 96>& right, float animPhase)
{
    drawAnalyserBox (g, scopeArea);

    fillWithGradient (g, colourAt (0xff1a5c76, 0.18f), { 1011.0f, 583.0f }, colourAt (0xffcd5c3b, 0.14f), { 1376.0f, 583.0f },
                      { { 0.52, colourAt (0xff23a185, 0.12f) } });
    g.fillRoundedRectangle ({ 1013.0f, 524.0f, 361.0f, 118.0f }, 4.0f);

    drawGrid (g, scopeArea, 10, 0.35f);

    const auto leftColour = scopeLeftColour, rightColour = scopeRightColour;

    juce::Path leftTrace, rightTrace, middleLine, leftGlow, rightGlow;

    for (size_t i = 0; i < left.size(); ++i)
    {
        const auto x = scopePointX (i);
        const auto yL = scopeCentre - juce::jlimit (-1.0f, 1.0f, left[i].load()) * scopeFullScale;
        const auto yR = scopeCentre - juce::jlimit (-1.0f, 1.0f, right[i].load()) * scopeFullScale;
        const auto w = std::sin ((float) i * 0.08f + animPhase) * 1.2f + 2.2f;

        const auto first = i == 0;
        addPoint (leftTrace, first, x, yL);
        addPoint (rightTrace, first, x, yR);
        addPoint (middleLine, first, x, (yL + yR) * 0.5f);
        addPoint (leftGlow, first, x, yL + w);
        addPoint (rightGlow, first, x, yR - w);
    }

    strokeLine (g, leftGlow, leftColour.withAlpha (0.07f), 16.0f);
    strokeLine (g, rightGlow, rightColour.withAlpha (0.06f), 16.0f);
    strokeLine (g, leftTrace, leftColour.withAlpha (0.18f), 8.0f);
    strokeLine (g, rightTrace, rightColour.withAlpha (0.16f), 8.0f);
    strokeLine (g, leftTrace, leftColour.withAlpha (0.96f), 1.85f);
    strokeLine (g, rightTrace, rightColour.withAlpha (0.9f), 1.65f);
    strokeLine (g, middleLine, colourAt (0xffffe09e, 0.48f), 0.8f);
}

void drawSparkles (bool narrow, juce::Graphics& g, const std::array<std::atomic<float>, 96>& left, const std::array<std::atomic<float>, 96>& right)
{
    for (size_t i = 8; i < left.size(); i += 17)
    {
        const auto sample = left[i].load();
        const auto m = juce::jmax (std::abs (juce::jlimit (-1.0f, 1.0f, sample)), std::abs (juce::jlimit (-1.0f, 1.0f, right[i].load())));

        if (m <= 0.34f)
            continue;

        const auto x = scopePointX (i);
        // Only the lines are held inside the box; a sparkle flies with the signal.
        const auto y = scopeCentre - scopeFullScale * sample;
        const auto r = m * 2.3f + 1.0f; // at most largestSparkleRadius
        const juce::Rectangle<float> spark (x - r, y - r, 2.0f * r, 2.0f * r);

        drawWithin (narrow, g, spark, [&]
                    {
            g.setColour ((i % 2 == 0 ? scopeLeftColour : scopeRightColour).withAlpha (m * 0.45f + 0.2f));
            g.fillEllipse (spark);
            g.setColour (colourAt (0xffffe09e, 0.75f));
            g.fillEllipse ({ x - 0.75f, y - 0.75f, 1.5f, 1.5f }); });
    }
}
} // namespace

void QuillobrantineAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Shows under everything if the skin failed to load.
    g.fillAll (juce::Colour (0xff021010));

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth,
                                                  (float) getHeight() / (float) designHeight));

    if (skinImage.isValid() && g.clipRegionIntersects ({ 0, 0, designWidth, designHeight }))
        g.drawImage (skinImage, 0, 0, designWidth, designHeight, 0, 0, skinImage.getWidth(), skinImage.getHeight());

    drawPanel (narrowPaintClips, g, { 438.0f, 18.0f, 598.0f, 42.0f }, 8.0f);

    // Row by row, left column then right, as the buttons read.
    const juce::Rectangle<float> buttonPanels[] = {
        { 72.0f, 226.0f, 145.0f, 64.0f },
        { 224.0f, 226.0f, 146.0f, 64.0f },
        { 72.0f, 293.0f, 145.0f, 64.0f },
        { 224.0f, 293.0f, 146.0f, 64.0f },
        { 72.0f, 359.0f, 145.0f, 64.0f },
        { 224.0f, 359.0f, 146.0f, 64.0f },
        { 1047.0f, 226.0f, 151.0f, 64.0f },
        { 1200.0f, 226.0f, 142.0f, 64.0f },
        { 1047.0f, 293.0f, 151.0f, 64.0f },
        { 1200.0f, 293.0f, 142.0f, 64.0f },
    };

    for (const auto& panel : buttonPanels)
        drawPanel (narrowPaintClips, g, panel, 9.0f);

    for (const auto& row : { juce::Rectangle<float> (220.0f, 697.0f, 249.0f, 52.0f), juce::Rectangle<float> (666.0f, 697.0f, 250.0f, 52.0f), juce::Rectangle<float> (1143.0f, 697.0f, 248.0f, 52.0f) })
        drawPanel (narrowPaintClips, g, row, 8.0f);

    drawWithin (narrowPaintClips, g, effectBox, [&]
                { drawEffectReadout (g, audioProcessor.apvts.getRawParameterValue (ParamIDs::effort)->load()); });
    drawWithin (narrowPaintClips, g, analyserDrawnArea, [&]
                { drawSpectrum (g, audioProcessor.spectrumBands, spectrumHold, animPhase); });
    drawWithin (narrowPaintClips, g, scopeDrawnArea, [&]
                { drawScope (g, audioProcessor.scopeLeft, audioProcessor.scopeRight, animPhase); });
    drawSparkles (narrowPaintClips, g, audioProcessor.scopeLeft, audioProcessor.scopeRight);

    drawWithin (narrowPaintClips, g, meterBox, [&]
                {
        g.setColour (juce::Colour (0xff031e1e));
        g.fillRoundedRectangle (meterBox, 6.0f);
        drawLevelMeter (g, { 925.0f, 531.0f, 11.0f, 91.0f }, audioProcessor.outputLevelLeftDb.load(), "L");
        drawLevelMeter (g, { 959.0f, 531.0f, 11.0f, 91.0f }, audioProcessor.outputLevelRightDb.load(), "R"); });
}

void QuillobrantineAudioProcessorEditor::paintOverChildren (juce::Graphics&)
{
}

juce::RectangleList<int> QuillobrantineAudioProcessorEditor::animatedAreas() const
{
    const auto scale = juce::AffineTransform::scale ((float) getWidth() / (float) designWidth,
                                                     (float) getHeight() / (float) designHeight);
    // One pixel more on every side for the anti-aliased edges.
    const auto inPixels = [&scale] (juce::Rectangle<float> area)
    { return area.transformedBy (scale).getSmallestIntegerContainer().expanded (1); };

    juce::RectangleList<int> areas;
    areas.add (inPixels (effectBox));
    areas.add (inPixels (analyserDrawnArea));
    areas.add (inPixels (scopeDrawnArea));
    areas.add (inPixels (meterBox));

    // A sparkle follows the unclamped signal and may stand anywhere up or
    // down its column, so the whole column is redrawn. Where a column cuts
    // through a control, JUCE may shade an edge pixel a level apart, as it
    // does under any control that repaints itself.
    for (size_t i = 8; i < audioProcessor.scopeLeft.size(); i += 17)
        areas.add (inPixels ({ scopePointX (i) - largestSparkleRadius, 0.0f, 2.0f * largestSparkleRadius, (float) designHeight }));

    return areas;
}

void QuillobrantineAudioProcessorEditor::repaintAnimatedAreas()
{
    for (const auto& area : animatedAreas())
        repaint (area);
}
