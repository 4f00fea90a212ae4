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

// What the parts that move draw, and what a tick compares to know whether
// they moved.
int effectPercent (float effort)
{
    // 100% at rest, rising faster than the knob towards 340% at full effort.
    return juce::roundToInt (100.0f + 240.0f * std::pow (effort, 1.35f));
}

constexpr int meterSegments = 18;

int litSegments (float levelDb)
{
    const auto shown = levelDb < -60.0f ? -60.0f : juce::jmin (levelDb, 3.0f);
    return juce::jlimit (0, meterSegments, juce::roundToInt ((shown + 60.0f) / 63.0f * (float) meterSegments));
}

// Every seventeenth trace point from the eighth may throw a sparkle.
constexpr size_t firstSparkle = 8, sparkleStep = 17;

struct Sparkle
{
    bool shown = false;
    float x = 0.0f, y = 0.0f, magnitude = 0.0f;
    juce::Rectangle<float> area;
};

Sparkle sparkleAt (const std::array<float, 96>& left, const std::array<float, 96>& right, size_t i)
{
    const auto sample = left[i];
    const auto m = juce::jmax (std::abs (juce::jlimit (-1.0f, 1.0f, sample)), std::abs (juce::jlimit (-1.0f, 1.0f, right[i])));

    if (m <= 0.34f)
        return {};

    const auto x = scopePointX (i);
    // Only the lines are held inside the box; a sparkle flies with the signal,
    // out of the window from about 13 times full scale on. Held within a
    // hundred times, it stays out of sight with coordinates that every
    // conversion to whole pixels can take.
    constexpr float reach = 100.0f;
    const auto y = scopeCentre - scopeFullScale * juce::jlimit (-reach, reach, sample);
    const auto r = m * 2.3f + 1.0f;
    return { true, x, y, m, { x - r, y - r, 2.0f * r, 2.0f * r } };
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

// Which of a display's parts a pass draws: those that never change between
// frames, those that do, or both in their own order.
struct Parts
{
    bool fixed, moving;
};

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

void drawLevelMeter (juce::Graphics& g, juce::Rectangle<float> area, float levelDb, const juce::String& label, Parts parts)
{
    constexpr float gap = 2.2f;

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto s = (h - gap * (float) (meterSegments - 1)) / (float) meterSegments;

    if (parts.fixed)
    {
        const juce::Rectangle<float> back (x - 3.0f, y - 4.0f, w + 6.0f, h + 8.0f);
        g.setColour (juce::Colours::black.withAlpha (0.62f));
        g.fillRoundedRectangle (back, 5.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawRoundedRectangle (back, 5.0f, 0.8f);
    }

    if (! parts.moving)
        return;

    const auto lit = litSegments (levelDb);

    for (int k = 0; k < meterSegments; ++k)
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

    // Over the top segments, so it is drawn with them.
    g.setColour (creamColour);
    g.setFont (legacyFont (10.5f, juce::Font::bold));
    g.drawText (label, juce::Rectangle<int> ((int) x - 4, (int) y + 3, (int) w + 8, 14).toFloat(), juce::Justification::centred);
}

void drawEffectReadout (juce::Graphics& g, float effort, Parts parts)
{
    if (parts.fixed)
    {
        fillWithGradient (g, juce::Colour (0xff07302e), effectBox.getTopLeft(), juce::Colour (0xff031f1f), effectBox.getBottomRight());
        g.fillRoundedRectangle (effectBox, 12.0f);
        g.setColour (colourAt (0xff74bfa6, 0.14f));
        g.drawRoundedRectangle (effectBox, 12.0f, 0.8f);

        g.setColour (creamColour);
        g.setFont (legacyFont (13.0f, juce::Font::bold));
        g.drawText ("EFFECT", juce::Rectangle<float> (910.0f, 282.0f, 104.0f, 18.0f), juce::Justification::centred);
    }

    // The percentage shares no pixel with the words below it, so the words
    // may be drawn before it once and kept.
    if (parts.moving)
    {
        g.setColour (amberColour);
        g.setFont (legacyFont (31.0f, juce::Font::bold));
        g.drawText (juce::String (effectPercent (effort)) + "%", juce::Rectangle<float> (910.0f, 305.0f, 104.0f, 38.0f), juce::Justification::centred);
    }

    if (parts.fixed)
    {
        g.setColour (creamColour.withAlpha (0.74f));
        g.setFont (legacyFont (9.0f, juce::Font::plain));
        g.drawFittedText ("MORE\nTHAN\nEXPECTED", { 924, 347, 76, 38 }, juce::Justification::centred, 3);
    }
}

void drawGrid (juce::Graphics& g, juce::Rectangle<float> area, int columns, float alpha)
{
    g.setColour (colourAt (0xff417469, alpha));

    for (int i = 1; i < columns; ++i)
        g.fillRect ((int) (area.getX() + (float) i * area.getWidth() / (float) columns), (int) area.getY() + 3, 1, (int) area.getHeight() - 6);

    for (int j = 1; j <= 3; ++j)
        g.fillRect ((int) area.getX() + 3, (int) (area.getY() + (float) j * area.getHeight() * 0.25f), (int) area.getWidth() - 6, 1);
}

void drawSpectrum (juce::Graphics& g, const std::array<float, 32>& bands, const std::array<float, 32>& holds, float animPhase, Parts parts)
{
    if (parts.fixed)
        drawAnalyserBox (g, analyserArea);

    if (! parts.moving)
        return;

    const auto glow = std::sin (animPhase * 0.73f) * 0.5f + 0.5f;
    fillWithGradient (g, colourAt (0xff18677e, 0.2f), { 76.0f, 522.0f }, colourAt (0xffe38539, 0.12f), { 546.0f, 644.0f },
                      { { (double) glow, colourAt (0xff58eecb, 0.1f) } });
    g.fillRoundedRectangle ({ 78.0f, 524.0f, 466.0f, 118.0f }, 4.0f);

    // Over the moving glow, so it is drawn with it.
    drawGrid (g, analyserArea, 12, 0.38f);

    constexpr float base = 636.0f, fullHeight = 106.0f, spacing = 14.125f;
    constexpr float barWidth = spacing * 0.62f, halfBar = barWidth * 0.5f;

    juce::Path levelPath, peakPath;

    for (size_t i = 0; i < bands.size(); ++i)
    {
        const auto v = juce::jlimit (0.0f, 1.0f, bands[i]);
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

void drawScope (juce::Graphics& g, const std::array<float, 96>& left, const std::array<float, 96>& right, float animPhase, Parts parts)
{
    if (parts.fixed)
    {
        drawAnalyserBox (g, scopeArea);

        fillWithGradient (g, colourAt (0xff1a5c76, 0.18f), { 1011.0f, 583.0f }, colourAt (0xffcd5c3b, 0.14f), { 1376.0f, 583.0f },
                          { { 0.52, colourAt (0xff23a185, 0.12f) } });
        g.fillRoundedRectangle ({ 1013.0f, 524.0f, 361.0f, 118.0f }, 4.0f);

        drawGrid (g, scopeArea, 10, 0.35f);
    }

    if (! parts.moving)
        return;

    const auto leftColour = scopeLeftColour, rightColour = scopeRightColour;

    juce::Path leftTrace, rightTrace, middleLine, leftGlow, rightGlow;

    for (size_t i = 0; i < left.size(); ++i)
    {
        const auto x = scopePointX (i);
        const auto yL = scopeCentre - juce::jlimit (-1.0f, 1.0f, left[i]) * scopeFullScale;
        const auto yR = scopeCentre - juce::jlimit (-1.0f, 1.0f, right[i]) * scopeFullScale;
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

void drawSparkles (bool narrow, juce::Graphics& g, const std::array<float, 96>& left, const std::array<float, 96>& right)
{
    for (size_t i = firstSparkle; i < left.size(); i += sparkleStep)
    {
        const auto sparkle = sparkleAt (left, right, i);

        if (! sparkle.shown)
            continue;

        drawWithin (narrow, g, sparkle.area, [&]
                    {
            g.setColour ((i % 2 == 0 ? scopeLeftColour : scopeRightColour).withAlpha (sparkle.magnitude * 0.45f + 0.2f));
            g.fillEllipse (sparkle.area);
            g.setColour (colourAt (0xffffe09e, 0.75f));
            g.fillEllipse ({ sparkle.x - 0.75f, sparkle.y - 0.75f, 1.5f, 1.5f }); });
    }
}
} // namespace

void QuillobrantineAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (! drawFaceFromCache)
    {
        paintFace (g, FaceParts::all);
        return;
    }

    // The cache holds the face's pixels as the screen shows them, so it is
    // copied without scaling: undoing the context's scale leaves only the
    // whole-pixel shift of the area being repainted. Windows and hosts scale
    // both axes alike; a snapshot at a fractional scale, whose axes differ by
    // its rounding, comes out a fraction of a pixel apart from the face.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    updateFaceCache (pixelScale);

    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale (1.0f / pixelScale));
        g.setOpacity (1.0f);
        g.drawImageAt (faceCache, 0, 0);
    }

    paintFace (g, FaceParts::movingOnly);
}

void QuillobrantineAudioProcessorEditor::updateFaceCache (float pixelScale)
{
    const auto width = (int) std::ceil ((float) getWidth() * pixelScale);
    const auto height = (int) std::ceil ((float) getHeight() * pixelScale);

    if (faceCache.isValid() && faceCache.getWidth() == width && faceCache.getHeight() == height
        && juce::exactlyEqual (faceCacheScale, pixelScale))
        return;

    faceCache = juce::Image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true, juce::SoftwareImageType());
    faceCacheScale = pixelScale;

    juce::Graphics g (faceCache);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    paintFace (g, FaceParts::fixedOnly);
}

void QuillobrantineAudioProcessorEditor::paintFace (juce::Graphics& g, FaceParts which)
{
    const Parts parts { which != FaceParts::movingOnly, which != FaceParts::fixedOnly };
    const auto narrow = narrowPaintClips;

    // Shows under everything if the skin failed to load.
    if (parts.fixed)
        g.fillAll (juce::Colour (0xff021010));

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth,
                                                  (float) getHeight() / (float) designHeight));

    if (parts.fixed)
    {
        if (skinImage.isValid() && g.clipRegionIntersects ({ 0, 0, designWidth, designHeight }))
            g.drawImage (skinImage, 0, 0, designWidth, designHeight, 0, 0, skinImage.getWidth(), skinImage.getHeight());

        drawPanel (narrow, g, { 438.0f, 18.0f, 598.0f, 42.0f }, 8.0f);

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
            drawPanel (narrow, g, panel, 9.0f);

        for (const auto& row : { juce::Rectangle<float> (220.0f, 697.0f, 249.0f, 52.0f), juce::Rectangle<float> (666.0f, 697.0f, 250.0f, 52.0f), juce::Rectangle<float> (1143.0f, 697.0f, 248.0f, 52.0f) })
            drawPanel (narrow, g, row, 8.0f);
    }

    drawWithin (narrow, g, effectBox, [&]
                { drawEffectReadout (g, shown.effort, parts); });
    drawWithin (narrow, g, analyserDrawnArea, [&]
                { drawSpectrum (g, shown.bands, shown.holds, animPhase, parts); });
    drawWithin (narrow, g, scopeDrawnArea, [&]
                { drawScope (g, shown.scopeLeft, shown.scopeRight, animPhase, parts); });

    if (parts.moving)
        drawSparkles (narrow, g, shown.scopeLeft, shown.scopeRight);

    drawWithin (narrow, g, meterBox, [&]
                {
        if (parts.fixed)
        {
            g.setColour (juce::Colour (0xff031e1e));
            g.fillRoundedRectangle (meterBox, 6.0f);
        }

        // Each meter's back lies clear of the other meter's segments and label.
        drawLevelMeter (g, { 925.0f, 531.0f, 11.0f, 91.0f }, shown.levelLeftDb, "L", parts);
        drawLevelMeter (g, { 959.0f, 531.0f, 11.0f, 91.0f }, shown.levelRightDb, "R", parts); });
}

void QuillobrantineAudioProcessorEditor::paintOverChildren (juce::Graphics&)
{
}

void QuillobrantineAudioProcessorEditor::captureDisplayValues()
{
    for (size_t i = 0; i < shown.bands.size(); ++i)
        shown.bands[i] = audioProcessor.spectrumBands[i].load();

    for (size_t i = 0; i < shown.scopeLeft.size(); ++i)
    {
        shown.scopeLeft[i] = audioProcessor.scopeLeft[i].load();
        shown.scopeRight[i] = audioProcessor.scopeRight[i].load();
    }

    shown.levelLeftDb = audioProcessor.outputLevelLeftDb.load();
    shown.levelRightDb = audioProcessor.outputLevelRightDb.load();
    shown.effort = audioProcessor.apvts.getRawParameterValue (ParamIDs::effort)->load();
    shown.holds = spectrumHold;
}

void QuillobrantineAudioProcessorEditor::repaintChangedAreas (const DisplayValues& before)
{
    const auto scale = juce::AffineTransform::scale ((float) getWidth() / (float) designWidth,
                                                     (float) getHeight() / (float) designHeight);
    const auto bounds = getLocalBounds();

    numRepaintedAreas = 0;
    auto overflowed = false;

    const auto keep = [&] (juce::Rectangle<int> area)
    {
        if (numRepaintedAreas < repaintedAreas.size())
            repaintedAreas[numRepaintedAreas++] = area;
        else
            overflowed = true;
    };

    // A control cut through by a repaint may shade an edge pixel a level or
    // two apart from its whole self, so a control that an area touches is
    // repainted whole.
    const auto add = [&] (juce::Rectangle<float> area)
    {
        // One pixel more on every side for the anti-aliased edges.
        const auto inPixels = area.transformedBy (scale).getSmallestIntegerContainer().expanded (1).getIntersection (bounds);

        if (inPixels.isEmpty())
            return;

        keep (inPixels);

        for (auto* child : getChildren())
            if (child->isVisible() && child->getBounds().intersects (inPixels))
                keep (child->getBounds());
    };

    // The glow and the scanner move with the phase.
    add (analyserDrawnArea);
    add (scopeDrawnArea);

    if (effectPercent (before.effort) != effectPercent (shown.effort))
        add (effectBox);

    if (litSegments (before.levelLeftDb) != litSegments (shown.levelLeftDb)
        || litSegments (before.levelRightDb) != litSegments (shown.levelRightDb))
        add (meterBox);

    // Where each sparkle was and where it is now; far out of the window a
    // loud sample may put it anywhere, or nowhere.
    const juce::Rectangle<float> face (0.0f, 0.0f, (float) designWidth, (float) designHeight);

    for (size_t i = firstSparkle; i < shown.scopeLeft.size(); i += sparkleStep)
        for (const auto* values : { &before, static_cast<const DisplayValues*> (&shown) })
            if (const auto sparkle = sparkleAt (values->scopeLeft, values->scopeRight, i); sparkle.shown && std::isfinite (sparkle.y))
                add (sparkle.area.getIntersection (face));

    if (overflowed)
    {
        numRepaintedAreas = 1;
        repaintedAreas[0] = bounds;
    }

    for (size_t i = 0; i < numRepaintedAreas; ++i)
        repaint (repaintedAreas[i]);
}
