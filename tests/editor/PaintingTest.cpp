#include "EditorFixture.h"
#include "Fonts.h"
#include "Palette.h"
#include "Rendering.h"

#include <cmath>
#include <map>
#include <memory>

namespace
{
using Access = QuillobrantineTestAccess;
using Editor = QuillobrantineAudioProcessorEditor;

// The readings of a displayed frame, set before each render. Nothing pumps
// the message loop in between, so no timer tick can move them.
struct PaintFixture : public EditorFixture
{
    void SetUp() override { open(); }

    void setEffort (float value) { setRaw (ParamIDs::effort, value); }

    void setBands (float band, float hold)
    {
        for (auto& b : processor.spectrumBands)
            b = band;

        Access::spectrumHold (*editor).fill (hold);
    }

    void setScope (float left, float right)
    {
        for (auto& s : processor.scopeLeft)
            s = left;

        for (auto& s : processor.scopeRight)
            s = right;
    }

    // Values that move every part of every display.
    void feedLively()
    {
        for (size_t i = 0; i < 32; ++i)
        {
            processor.spectrumBands[i] = 0.5f + 0.45f * std::sin ((float) i * 0.4f);
            Access::spectrumHold (*editor)[i] = juce::jmin (1.0f, processor.spectrumBands[i] + 0.15f);
        }

        for (size_t i = 0; i < 96; ++i)
        {
            processor.scopeLeft[i] = 0.9f * std::sin ((float) i * 0.21f);
            processor.scopeRight[i] = 0.8f * std::sin ((float) i * 0.17f + 1.0f);
        }

        processor.outputLevelLeftDb = -4.0f;
        processor.outputLevelRightDb = -11.0f;
        Access::animPhase (*editor) = 1.3f;
    }

    // Sparkles far outside the scope's box, over a panel, two focus buttons,
    // the output knob, the micro loop's slider and its read-out.
    void feedLoud()
    {
        feedLively();

        const std::pair<size_t, float> sites[] = { { 8, 6.82f }, { 25, 6.66f }, { 42, -6.09f }, { 59, 5.29f }, { 76, -2.85f }, { 93, -2.81f } };

        for (const auto& [site, sample] : sites)
            processor.scopeLeft[site] = sample;
    }

    juce::Image render() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }
};

int difference (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

int largestDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int largest = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            largest = std::max (largest, difference (a.getPixelAt (x, y), b.getPixelAt (x, y)));

    return largest;
}

//==============================================================================
TEST_F (PaintFixture, EffectReadOutShowsTheRoundedPercentageOfTheEffortCurve)
{
    struct Case
    {
        float effort;
        int percent;
    };

    // 100 + 240 x effort^1.35, rounded.
    const Case cases[] = { { 0.0f, 100 }, { 0.37f, 163 }, { 0.5f, 194 }, { 1.0f, 340 } };

    // The box's fill is opaque, so the text over it can be redrawn alone.
    const auto textOnBox = [] (const juce::String& text)
    {
        juce::Image image (juce::Image::ARGB, Editor::designWidth, Editor::designHeight, true);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff07302e), 910.0f, 278.0f, juce::Colour (0xff031f1f), 1014.0f, 390.0f, false));
        g.fillRoundedRectangle ({ 910.0f, 278.0f, 104.0f, 112.0f }, 12.0f);
        g.setColour (amberColour);
        g.setFont (legacyFont (31.0f, juce::Font::bold));
        g.drawText (text, juce::Rectangle<float> (910.0f, 305.0f, 104.0f, 38.0f), juce::Justification::centred);
        return image;
    };

    // Inside the box's outline, between the caption and the words below.
    const juce::Rectangle<int> number (914, 305, 96, 38);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.effort);
        setEffort (c.effort);
        const auto rendered = render();

        EXPECT_LE (largestDifference (rendered, textOnBox (juce::String (c.percent) + "%"), number), 3);
        EXPECT_GT (largestDifference (rendered, textOnBox (juce::String (c.percent + 1) + "%"), number), 100);
        EXPECT_GT (largestDifference (rendered, textOnBox (juce::String (c.percent - 1) + "%"), number), 100);
    }
}

TEST_F (PaintFixture, MetersLightOneSegmentPerThreeAndAHalfDecibelsFromTheBottom)
{
    struct Case
    {
        float leftDb, rightDb;
        int litLeft, litRight;
    };

    const Case cases[] = {
        { -60.0f, -60.0f, 0, 0 },
        { -90.0f, -60.0f, 0, 0 },
        { -6.0f, -60.0f, 15, 0 },
        { 0.0f, -6.0f, 17, 15 },
        { 1.5f, 0.0f, 18, 17 },
        { 12.0f, 1.5f, 18, 18 },
        { -60.0f, 0.0f, 0, 17 },
    };

    // A lit pixel shows its segment's own hue, which neither the unlit
    // segments nor the cream label over the top of the column can.
    const auto countLit = [] (const juce::Image& image, float x)
    {
        constexpr float y = 531.0f, h = 91.0f, s = (h - 37.4f) / 18.0f;
        int lit = 0;

        for (int k = 0; k < 18; ++k)
        {
            const auto row = (int) (y + h - (float) (k + 1) * s - 2.2f * (float) k + s * 0.5f);
            int hued = 0;

            for (int px = (int) x; px < (int) x + 11; ++px)
            {
                const auto c = image.getPixelAt (px, row);
                hued += k < 15 ? (c.getGreen() > 150 && c.getGreen() - c.getRed() > 60)
                               : (c.getRed() > 150 && c.getRed() - c.getGreen() > 60);
            }

            if (hued >= 4)
            {
                EXPECT_EQ (k, lit) << "segments light from the bottom without gaps";
                ++lit;
            }
        }

        return lit;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.leftDb) + " dB, " + juce::String (c.rightDb) + " dB");
        processor.outputLevelLeftDb = c.leftDb;
        processor.outputLevelRightDb = c.rightDb;
        const auto image = render();

        EXPECT_EQ (countLit (image, 925.0f), c.litLeft);
        EXPECT_EQ (countLit (image, 959.0f), c.litRight);
    }
}

//==============================================================================
// Bar 4 stands at x 141.5, clear of the grid and of the scanner band at
// phase 0; its neighbour gap at x 148.5 shows what lies behind the bars.
constexpr int barColumn = 141, gapColumn = 148;

TEST_F (PaintFixture, BarsRiseFromTheBaseLineToTheirClampedBand)
{
    struct Case
    {
        float band;
        float top; // -1: no bar
    };

    // top = 636 - 106 x band^0.48
    const Case cases[] = { { 0.0f, -1.0f }, { -0.5f, -1.0f }, { 0.12f, 597.67f }, { 0.5f, 560.9f }, { 1.0f, 530.0f }, { 1.7f, 530.0f } };

    std::map<float, juce::Image> images;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.band);
        setBands (c.band, 0.0f);
        const auto& image = images[c.band] = render();

        // The bright line joins the bar tops, across the gaps too.
        const auto lineRow = c.top < 0.0f ? 636 : (int) c.top;
        EXPECT_GT (difference (image.getPixelAt (gapColumn, lineRow), image.getPixelAt (gapColumn, lineRow - 9)), 150);

        // Clear of the glow lines that run along the bar tops and the base line.
        for (int row = 526; row < 628; ++row)
        {
            const auto barShows = difference (image.getPixelAt (barColumn, row), image.getPixelAt (gapColumn, row)) > 30;

            if (c.top < 0.0f || (float) row < c.top - 8.0f)
            {
                EXPECT_FALSE (barShows) << "row " << row;
            }
            else if ((float) row > c.top + 5.0f)
            {
                EXPECT_TRUE (barShows) << "row " << row;
            }
        }
    }

    // Out-of-range bands draw exactly what the nearest end of the range draws.
    EXPECT_TRUE (rendering::sameImage (images[-0.5f], images[0.0f]));
    EXPECT_TRUE (rendering::sameImage (images[1.7f], images[1.0f]));
}

TEST_F (PaintFixture, ABarGetsItsBrightCapOnlyAboveTheThreshold)
{
    // Two bands a hair apart have the same bar; only the second has a cap,
    // over the top three units (597.67 to 600.67).
    setBands (0.12f, 0.0f);
    const auto atThreshold = render();
    setBands (std::nextafter (0.12f, 1.0f), 0.0f);
    const auto above = render();

    EXPECT_GT (difference (above.getPixelAt (barColumn, 599), atThreshold.getPixelAt (barColumn, 599)), 15);
    EXPECT_LE (largestDifference (above, atThreshold, { 130, 602, 20, 30 }), 1);
}

TEST_F (PaintFixture, EveryBarHasItsPeakDotAtItsClampedHold)
{
    struct Case
    {
        float hold;
        int dotRow;
    };

    // With all bands at 0 the level line runs along the base line; a dot
    // shows above the gap's pixel on its row.
    const Case cases[] = { { 0.0f, 635 }, { 1.0f, 529 }, { 3.0f, 529 }, { 0.25f, 581 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hold);
        setBands (0.0f, c.hold);
        const auto image = render();

        const auto dot = image.getPixelAt (barColumn, c.dotRow);
        EXPECT_GT (dot.getBrightness() - image.getPixelAt (gapColumn, c.dotRow).getBrightness(), 0.15f);
        EXPECT_GT (dot.getRed(), 200);
    }
}

//==============================================================================
// The six sparkle sites, every seventeenth trace point from the eighth.
std::vector<float> sparkleXs()
{
    std::vector<float> xs;

    for (int i = 8; i < 96; i += 17)
        xs.push_back (1015.0f + (float) i * (357.0f / 95.0f));

    return xs;
}

TEST_F (PaintFixture, TracesStayInTheirBoxWhileSparklesFollowTheUnclampedSignal)
{
    // Beyond full scale the line is the same as at full scale (y 534.2);
    // only the sparkles move, to 583 - 48.8 x 2 = 485.4, above the box.
    setScope (2.0f, 0.0f);
    const auto beyond = render();
    setScope (1.0f, 0.0f);
    const auto full = render();

    const auto nearSparkle = [] (int x, int y)
    {
        for (const auto sx : sparkleXs())
            for (const auto sy : { 485.4f, 534.2f })
                if (juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).getDistanceFrom ({ sx, sy }) < 5.0f)
                    return true;

        return false;
    };

    int differing = 0;

    for (int y = 470; y < 650; ++y)
        for (int x = 1000; x < 1390; ++x)
            if (beyond.getPixelAt (x, y) != full.getPixelAt (x, y))
            {
                EXPECT_TRUE (nearSparkle (x, y)) << x << ", " << y;
                ++differing;
            }

    EXPECT_GT (differing, 0);

    // Between the sparkles the left trace lies on its clamped line.
    for (const auto x : { 1030, 1080, 1200, 1340 })
        EXPECT_GT (difference (beyond.getPixelAt (x, 534), beyond.getPixelAt (x, 570)), 150) << x;

    for (const auto sx : sparkleXs())
        EXPECT_GT (difference (beyond.getPixelAt ((int) sx, 485), full.getPixelAt ((int) sx, 485)), 60) << sx;
}

TEST_F (PaintFixture, SparklesNeedALoudChannelAtTheirSite)
{
    struct Case
    {
        float left, right;
        bool sparkles;
    };

    // The larger magnitude of the two channels must exceed 0.34.
    const Case cases[] = {
        { 0.0f, 0.0f, false },
        { 0.34f, -0.34f, false },
        { 0.36f, 0.36f, true },
        { 0.0f, 0.5f, true },
        { -0.5f, 0.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + ", " + juce::String (c.right));
        setScope (c.left, c.right);
        const auto image = render();
        const auto row = (int) (583.0f - 48.8f * c.left);

        // Flat traces look alike a few pixels to the side of a site.
        for (const auto sx : sparkleXs())
        {
            const auto atSite = difference (image.getPixelAt ((int) sx, row), image.getPixelAt ((int) sx + 4, row));

            if (c.sparkles)
            {
                EXPECT_GT (atSite, 40) << sx;
            }
            else
            {
                EXPECT_LE (atSite, 6) << sx;
            }
        }
    }
}

//==============================================================================
TEST_F (PaintFixture, WithoutItsSkinTheFaceShowsTheBackgroundUnderThePanels)
{
    Access::skinImage (*editor) = {};
    feedLively();
    const auto image = render();

    for (const auto& p : { juce::Point<int> { 30, 600 }, { 60, 40 }, { 719, 133 }, { 1200, 1030 }, { 700, 770 } })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), juce::Colour (0xff021010)) << p.toString();

    // A panel's margin around its button and the read-out are still drawn.
    EXPECT_NE (image.getPixelAt (73, 250), juce::Colour (0xff021010));
    EXPECT_NE (image.getPixelAt (912, 330), juce::Colour (0xff021010));
}

TEST_F (PaintFixture, PaintingChangesNothingAndDrawsTheSameFrameTwice)
{
    feedLively();
    setEffort (0.62f);

    const auto parameters = processor.getParameters();
    std::vector<float> before;

    for (auto* p : parameters)
        before.push_back (p->getValue());

    const auto holds = Access::spectrumHold (*editor);
    const auto phase = Access::animPhase (*editor);
    const auto band7 = processor.spectrumBands[7].load();
    const auto left40 = processor.scopeLeft[40].load();
    const auto level = processor.outputLevelLeftDb.load();

    const auto first = render();
    const auto second = render();
    EXPECT_TRUE (rendering::sameImage (first, second));

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (parameters[(int) i]->getValue(), before[i]) << parameters[(int) i]->getName (40);

    EXPECT_EQ (Access::spectrumHold (*editor), holds);
    EXPECT_EQ (Access::animPhase (*editor), phase);
    EXPECT_EQ (processor.spectrumBands[7].load(), band7);
    EXPECT_EQ (processor.scopeLeft[40].load(), left40);
    EXPECT_EQ (processor.outputLevelLeftDb.load(), level);
}

TEST_F (PaintFixture, NarrowedClipsLeaveEveryPixelOfTheWholeEditorAsItIs)
{
    const std::pair<const char*, void (PaintFixture::*)()> inputs[] = { { "lively", &PaintFixture::feedLively }, { "loud", &PaintFixture::feedLoud } };

    for (const auto& [width, height] : { std::pair { 1448, 1051 }, std::pair { 900, 653 } })
    {
        editor->setSize (width, height);

        for (const auto& [name, feed] : inputs)
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + ", " + name);
            (this->*feed)();
            setEffort (0.71f);

            Access::narrowPaintClips (*editor) = true;
            const auto narrowed = render();
            Access::narrowPaintClips (*editor) = false;
            const auto unclipped = render();
            Access::narrowPaintClips (*editor) = true;

            EXPECT_EQ (largestDifference (narrowed, unclipped, unclipped.getBounds()), 0);
        }
    }
}

// The EFFECT read-out, the analyser, the scope and the meters.
std::vector<juce::Rectangle<int>> displayAreasInPixels (int width, int height)
{
    const auto scale = juce::AffineTransform::scale ((float) width / 1448.0f, (float) height / 1051.0f);
    std::vector<juce::Rectangle<int>> areas;

    for (const auto& area : { juce::Rectangle<float> (910, 278, 104, 112), { 68, 518, 486, 130 }, { 1007, 518, 373, 130 }, { 915, 520, 71, 126 } })
        areas.push_back (area.transformedBy (scale).getSmallestIntegerContainer());

    return areas;
}

TEST_F (PaintFixture, RepaintingOnlyTheAnimatedAreasGivesTheWholeNewFrame)
{
    for (const auto& [width, height] : { std::pair { 1448, 1051 }, std::pair { 900, 653 }, std::pair { 2172, 1577 } })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        editor->setSize (width, height);

        // Sparkles far up their columns and the scanner at its right end...
        feedLively();
        setScope (5.0f, 0.2f);
        Access::animPhase (*editor) = juce::MathConstants<float>::halfPi / 0.44f;
        auto frame = render().createCopy();

        // ...then everything that a tick can change moves: sparkles far down,
        // the scanner to its left end, bands, holds, levels and effort.
        setScope (-7.0f, 0.9f);
        setBands (0.8f, 0.95f);
        processor.outputLevelLeftDb = 2.0f;
        processor.outputLevelRightDb = -30.0f;
        setEffort (0.93f);
        Access::animPhase (*editor) = -juce::MathConstants<float>::halfPi / 0.44f;

        {
            juce::Graphics g (frame);
            // The effort knob, which follows the parameter, repaints itself.
            auto areas = Access::animatedAreas (*editor);
            areas.add (Access::effortKnob (*editor).getBounds());
            g.reduceClipRegion (areas);
            editor->paintEntireComponent (g, true);
        }

        const auto whole = render();

        // The displays themselves come out exact; elsewhere a clip through a
        // control's edge may shade a pixel a level or two apart, as JUCE's
        // own partial repaints do.
        for (const auto& area : displayAreasInPixels (width, height))
            EXPECT_EQ (largestDifference (frame, whole, area), 0) << area.toString();

        EXPECT_LE (largestDifference (frame, whole, whole.getBounds()), 6);
    }
}

TEST_F (PaintFixture, RendersTheFedDisplaysAtTheDesignAndTheSmallestSize)
{
    feedLively();

    for (const auto& [width, height] : { std::pair { 1448, 1051 }, std::pair { 900, 653 } })
    {
        editor->setSize (width, height);
        const auto image = render();
        EXPECT_EQ (image.getWidth(), width);
        rendering::saveForReview (image, "editor_displays_" + juce::String (width) + "x" + juce::String (height));
    }
}
} // namespace
