#include "AllocationCounter.h"
#include "EditorFixture.h"
#include "Fonts.h"
#include "Palette.h"
#include "Rendering.h"

#include <cmath>
#include <functional>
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

    void feedSilence()
    {
        setBands (0.0f, 0.0f);
        setScope (0.0f, 0.0f);
        processor.outputLevelLeftDb = processor.outputLevelRightDb = -60.0f;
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

    // A frame draws what the last tick took from the processor: take it now,
    // without a tick's other work.
    juce::Image render (float pixelScale = 1.0f)
    {
        Access::captureDisplayValues (*editor);

        if (juce::exactlyEqual (pixelScale, 1.0f))
            return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

        // As a window on a scaled display paints: one scale for both axes.
        juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) editor->getWidth() * pixelScale),
                           (int) std::ceil ((float) editor->getHeight() * pixelScale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        editor->paintEntireComponent (g, true);
        return image;
    }

    // Every part of the face drawn for this frame alone.
    juce::Image renderUncached (float pixelScale = 1.0f)
    {
        Access::drawFaceFromCache (*editor) = false;
        auto image = render (pixelScale);
        Access::drawFaceFromCache (*editor) = true;
        return image;
    }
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

// Values near the float's limit, which a huge dry signal gives the scope,
// draw as values a hundred times full scale do: every bar and segment at its
// end, the traces at the box's edge, the sparkles out of the window.
TEST_F (PaintFixture, HugeDisplayValuesDrawAsTheLargestInSight)
{
    const auto feed = [this] (float value)
    {
        setBands (value, value);
        setScope (value, -value);
        processor.outputLevelLeftDb = processor.outputLevelRightDb = value;
        Access::tick (*editor);
        Access::animPhase (*editor) = 1.3f;
        return render();
    };

    for (const auto& [width, height] : { std::pair { 1448, 1051 }, std::pair { 900, 653 } })
    {
        editor->setSize (width, height);

        for (const auto huge : { 1.0e30f, 3.0e38f, -1.0e30f, -3.0e38f })
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + ", " + juce::String (huge));
            const auto inSight = feed (huge > 0.0f ? 100.0f : -100.0f);
            const auto drawn = feed (huge);
            EXPECT_EQ (largestDifference (drawn, inSight, drawn.getBounds()), 0);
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

            // Narrowed as a window draws it: over the cached face, itself drawn narrowed.
            const auto narrowed = render();
            Access::narrowPaintClips (*editor) = false;
            const auto unclipped = renderUncached();
            Access::narrowPaintClips (*editor) = true;

            EXPECT_EQ (largestDifference (narrowed, unclipped, unclipped.getBounds()), 0);
        }
    }
}

// Both images ARGB, of the same size; read row by row, fast enough for whole frames.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != juce::Image::ARGB || b.getFormat() != juce::Image::ARGB)
    {
        ADD_FAILURE() << "images to compare differ in size or format";
        return -1;
    }

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        const auto* rowA = reinterpret_cast<const juce::uint32*> (da.getLinePointer (y));
        const auto* rowB = reinterpret_cast<const juce::uint32*> (db.getLinePointer (y));

        for (int x = 0; x < a.getWidth(); ++x)
            differing += rowA[x] != rowB[x];
    }

    return differing;
}

TEST_F (PaintFixture, AFrameOverTheCachedFaceIsTheFrameDrawnWhole)
{
    const std::pair<const char*, void (PaintFixture::*)()> inputs[] = {
        { "lively", &PaintFixture::feedLively },
        { "silent", &PaintFixture::feedSilence },
        { "loud", &PaintFixture::feedLoud },
    };

    for (const auto& [width, height] : { std::pair { 1448, 1051 }, std::pair { 900, 653 }, std::pair { 1000, 726 }, std::pair { 2172, 1577 } })
    {
        editor->setSize (width, height);

        for (const auto& [name, feed] : inputs)
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + ", " + name);
            (this->*feed)();
            setEffort (0.58f);
            Access::animPhase (*editor) = 2.1f;

            const auto cached = render();
            ASSERT_EQ (Access::faceCache (*editor).getWidth(), width);
            EXPECT_EQ (differingPixels (cached, renderUncached()), 0);
        }
    }

    // A host's display scale: the cache follows the pixel scale, and back.
    editor->setSize (1448, 1051);
    feedLoud();

    for (const auto pixelScale : { 1.25f, 1.5f, 2.0f, 1.0f })
    {
        SCOPED_TRACE (pixelScale);
        const auto cached = render (pixelScale);
        ASSERT_EQ (Access::faceCache (*editor).getWidth(), cached.getWidth());
        EXPECT_EQ (differingPixels (cached, renderUncached (pixelScale)), 0);
    }
}

TEST_F (PaintFixture, AfterEveryTickTheWindowHoldsTheWholeFrameOfItsValues)
{
    // Each step changes what a tick may see; the phase and holds move on every tick.
    const std::pair<const char*, std::function<void()>> steps[] = {
        { "lively", [this]
          { feedLively(); } },
        { "sparkles far up, over the controls", [this]
          { feedLoud(); } },
        { "sparkles far down", [this]
          {
              for (size_t i = 8; i < 96; i += 17)
                  processor.scopeLeft[i] = -processor.scopeLeft[i];
          } },
        { "sparkles gone", [this]
          { setScope (0.2f, -0.1f); } },
        { "a meter lights one more segment", [this]
          { processor.outputLevelLeftDb = processor.outputLevelLeftDb + 3.5f; } },
        { "the meters' levels move within their segments", [this]
          {
              processor.outputLevelLeftDb = processor.outputLevelLeftDb + 0.4f;
              processor.outputLevelRightDb = processor.outputLevelRightDb - 0.4f;
          } },
        { "effort", [this]
          { setEffort (0.83f); } },
        { "bands fall, holds stay", [this]
          { setBands (0.1f, 0.0f); } },
        { "silence", [this]
          { feedSilence(); } },
        { "loud again", [this]
          { feedLoud(); } },
    };

    for (const auto& [width, height] : { std::pair { 1448, 1051 }, std::pair { 900, 653 }, std::pair { 2172, 1577 } })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        editor->setSize (width, height);
        setEffort (0.37f);
        feedLively();
        Access::tick (*editor);

        // The window as it opens: drawn whole once.
        auto window = render().createCopy();

        for (const auto& [name, step] : steps)
        {
            SCOPED_TRACE (name);
            const auto effortBefore = raw (ParamIDs::effort);
            step();

            for (int tick = 0; tick < 2; ++tick)
            {
                Access::tick (*editor);
                auto areas = Access::repaintedAreas (*editor);

                // The effort knob, which follows the parameter, repaints itself.
                if (tick == 0 && ! juce::exactlyEqual (raw (ParamIDs::effort), effortBefore))
                    areas.add (Access::effortKnob (*editor).getBounds());

                {
                    juce::Graphics g (window);
                    g.reduceClipRegion (areas);
                    editor->paintEntireComponent (g, true);
                }

                EXPECT_EQ (differingPixels (window, renderUncached()), 0) << "tick " << tick;
            }
        }
    }
}

TEST_F (PaintFixture, OnceTheCacheIsMadeATickAllocatesNothingAndTheFramesKeepTheCache)
{
    const auto pixels = [] (const juce::Image& image)
    { return juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).data; };

    juce::Image window (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    feedLoud();
    Access::tick (*editor);
    {
        juce::Graphics g (window);
        editor->paintEntireComponent (g, true);
    }

    const auto* cached = pixels (Access::faceCache (*editor));

    for (int frame = 0; frame < 40; ++frame)
    {
        // Sparkles come and go, the meters light more segments; the
        // parameters stay, so no read-out needs a new text.
        frame % 3 == 0 ? feedLoud() : feedLively();
        processor.outputLevelLeftDb = -40.0f + (float) frame;

        {
            const ScopedAllocationCounter counter;
            Access::tick (*editor);
            EXPECT_EQ (counter.getCount(), 0u) << "tick " << frame;
        }

        juce::Graphics g (window);
        g.reduceClipRegion (Access::repaintedAreas (*editor));
        editor->paintEntireComponent (g, true);
    }

    EXPECT_EQ (pixels (Access::faceCache (*editor)), cached);

    // A new size makes a new cache.
    editor->setSize (900, 653);
    render();
    EXPECT_EQ (Access::faceCache (*editor).getWidth(), 900);
}

TEST_F (PaintFixture, ATickRepaintsTheEffectAndTheMetersOnlyWhenTheyChange)
{
    const auto scale = [this] (juce::Rectangle<float> area)
    {
        return area.transformedBy (juce::AffineTransform::scale ((float) editor->getWidth() / 1448.0f, (float) editor->getHeight() / 1051.0f))
            .getSmallestIntegerContainer();
    };
    const auto repaints = [this] (juce::Rectangle<int> area)
    {
        return Access::repaintedAreas (*editor).intersects (area);
    };

    for (const auto& [width, height] : { std::pair { 1448, 1051 }, std::pair { 900, 653 } })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        editor->setSize (width, height);
        const auto effectText = scale ({ 930.0f, 310.0f, 64.0f, 28.0f });
        const auto meters = scale ({ 925.0f, 560.0f, 45.0f, 40.0f });

        setScope (0.0f, 0.0f);
        setEffort (0.5f);
        processor.outputLevelLeftDb = processor.outputLevelRightDb = -20.0f;
        Access::tick (*editor);

        // 100 + 240 x effort^1.35 rounds to 194 across this step.
        // -20 and -20.5 dB both light 11 of the 18 segments.
        setEffort (0.501f);
        processor.outputLevelLeftDb = -20.5f;
        Access::tick (*editor);
        EXPECT_FALSE (repaints (effectText));
        EXPECT_FALSE (repaints (meters));

        setEffort (0.51f);
        Access::tick (*editor);
        EXPECT_TRUE (repaints (effectText));
        EXPECT_FALSE (repaints (meters));

        processor.outputLevelRightDb = -15.0f;
        Access::tick (*editor);
        EXPECT_FALSE (repaints (effectText));
        EXPECT_TRUE (repaints (meters));

        // Without sparkles nothing above or below the displays is repainted.
        EXPECT_FALSE (Access::repaintedAreas (*editor).intersects (scale ({ 0.0f, 0.0f, 1448.0f, 270.0f })));
        EXPECT_FALSE (Access::repaintedAreas (*editor).intersects (scale ({ 0.0f, 660.0f, 1448.0f, 391.0f })));
    }
}

TEST_F (PaintFixture, RendersTheFedDisplaysAtTheDesignAndTheSmallestSize)
{
    struct Display
    {
        const char* name;
        juce::Rectangle<float> area;
    };

    // Inside each display's box, in design units; the scope's part lies
    // between two sparkle sites, so that only its traces can tell it apart.
    const Display displays[] = {
        { "analyser", { 80.0f, 526.0f, 462.0f, 114.0f } },
        { "scope", { 1116.0f, 526.0f, 50.0f, 114.0f } },
        { "meters", { 925.0f, 531.0f, 45.0f, 91.0f } },
    };

    for (const auto& [width, height] : { std::pair { 1448, 1051 }, std::pair { 900, 653 } })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        editor->setSize (width, height);

        feedLively();
        const auto lively = render();
        rendering::saveForReview (lively, "editor_displays_" + juce::String (width) + "x" + juce::String (height));

        feedSilence();
        const auto silent = render();

        // Bars, traces and lit segments against their absence: far more than
        // a rounding step apart somewhere in every display.
        for (const auto& display : displays)
        {
            const auto area = display.area.transformedBy (juce::AffineTransform::scale ((float) width / 1448.0f, (float) height / 1051.0f))
                                  .getSmallestIntegerContainer();
            EXPECT_GT (largestDifference (lively, silent, area), 150) << display.name;
        }
    }
}
} // namespace
