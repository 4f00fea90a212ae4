#include "Editor.h"
#include "Processor.h"
#include "TestAccess.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

// Time to draw one frame of the editor's 33 ms tick with JUCE's software
// renderer, children included. Every frame runs the real tick, so the phase
// and the holds move, then paints what a window would repaint for it:
//   every part: under the earlier tick's areas (every display and six
//               full-height sparkle columns), every part drawn every frame;
//   cached face: under the areas the tick repaints, the moving parts drawn
//               over a copy of the cached face.
// Each is printed as a multiple of the first, for lively, silent and loud
// display values. The machine is shared: the cases run interleaved in short
// rounds and each keeps its fastest round.
//   quillobrantine_paint_benchmark [rounds]
namespace
{
using Access = QuillobrantineTestAccess;
using Editor = QuillobrantineAudioProcessorEditor;

void feedLively (QuillobrantineAudioProcessor& processor, int frame)
{
    const auto t = (float) frame * 0.07f;

    for (size_t i = 0; i < processor.spectrumBands.size(); ++i)
        processor.spectrumBands[i] = 0.5f + 0.45f * std::sin ((float) i * 0.4f + t);

    for (size_t i = 0; i < processor.scopeLeft.size(); ++i)
    {
        processor.scopeLeft[i] = 0.9f * std::sin ((float) i * 0.21f + t);
        processor.scopeRight[i] = 0.8f * std::sin ((float) i * 0.17f - t);
    }

    processor.outputLevelLeftDb = -9.0f + 8.0f * std::sin (t);
    processor.outputLevelRightDb = -9.0f + 8.0f * std::cos (t);
}

void feedSilence (QuillobrantineAudioProcessor& processor, int)
{
    for (auto& band : processor.spectrumBands)
        band = 0.0f;

    for (size_t i = 0; i < processor.scopeLeft.size(); ++i)
        processor.scopeLeft[i] = processor.scopeRight[i] = 0.0f;

    processor.outputLevelLeftDb = processor.outputLevelRightDb = -60.0f;
}

// Sparkles flying far up and down their columns, over the controls.
void feedLoud (QuillobrantineAudioProcessor& processor, int frame)
{
    feedLively (processor, frame);
    const auto t = (float) frame * 0.07f;

    for (size_t i = 0; i < processor.scopeLeft.size(); ++i)
        processor.scopeLeft[i] = 7.0f * std::sin ((float) i * 0.21f + t);

    processor.outputLevelLeftDb = 1.0f + 2.0f * std::sin (t);
}

// The earlier tick's areas: every display, and every sparkle's column from
// the top of the window to the bottom.
juce::RectangleList<int> earlierAreas (const Editor& editor)
{
    const auto scale = juce::AffineTransform::scale ((float) editor.getWidth() / (float) Editor::designWidth,
                                                     (float) editor.getHeight() / (float) Editor::designHeight);
    const auto inPixels = [&scale] (juce::Rectangle<float> area)
    { return area.transformedBy (scale).getSmallestIntegerContainer().expanded (1); };

    juce::RectangleList<int> areas;

    for (const auto& area : { juce::Rectangle<float> (910.0f, 278.0f, 104.0f, 112.0f), { 68.0f, 518.0f, 486.0f, 130.0f }, { 1007.0f, 518.0f, 373.0f, 130.0f }, { 915.0f, 520.0f, 71.0f, 126.0f } })
        areas.add (inPixels (area));

    constexpr float largestSparkleRadius = 1.0f * 2.3f + 1.0f;

    for (int i = 8; i < 96; i += 17)
    {
        const auto x = 1015.0f + (float) i * (357.0f / 95.0f);
        areas.add (inPixels ({ x - largestSparkleRadius, 0.0f, 2.0f * largestSparkleRadius, (float) Editor::designHeight }));
    }

    return areas;
}

struct Case
{
    juce::String name;
    Editor* editor;
    std::function<void (QuillobrantineAudioProcessor&, int)> feed;
    bool fromCache;
    juce::Image image;
    double fastestMs = 1.0e9;
};

double timeRound (Case& c, QuillobrantineAudioProcessor& processor, int& frame, double seconds)
{
    using Clock = std::chrono::steady_clock;
    Access::drawFaceFromCache (*c.editor) = c.fromCache;
    const auto start = Clock::now();
    int frames = 0;
    double elapsed = 0.0;

    do
    {
        c.feed (processor, frame++);
        Access::tick (*c.editor);

        juce::Graphics g (c.image);
        g.reduceClipRegion (c.fromCache ? Access::repaintedAreas (*c.editor) : earlierAreas (*c.editor));
        c.editor->paintEntireComponent (g, true);
        ++frames;
        elapsed = std::chrono::duration<double> (Clock::now() - start).count();
    } while (elapsed < seconds);

    return elapsed * 1000.0 / frames;
}
} // namespace

int main (int argc, char** argv)
{
    const auto rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 25;
    const juce::ScopedJuceInitialiser_GUI juce;

    QuillobrantineAudioProcessor processor;
    std::vector<std::unique_ptr<Editor>> editors;
    std::vector<Case> cases;

    const std::pair<const char*, std::function<void (QuillobrantineAudioProcessor&, int)>> inputs[] = {
        { "lively", feedLively }, { "silent", feedSilence }, { "loud", feedLoud }
    };

    for (const auto& [width, height] : { std::pair { 1448, 1051 }, std::pair { 900, 653 } })
    {
        for (const auto& [input, feed] : inputs)
        {
            auto& editor = *editors.emplace_back (std::make_unique<Editor> (processor));
            editor.setSize (width, height);
            const auto name = juce::String (width) + " x " + juce::String (height) + ", " + input;

            for (const auto fromCache : { false, true })
            {
                const juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
                // A whole frame first, as a window shows one when it opens.
                Access::drawFaceFromCache (editor) = fromCache;
                {
                    juce::Graphics g (image);
                    editor.paintEntireComponent (g, true);
                }
                cases.push_back ({ name, &editor, feed, fromCache, image });
            }
        }
    }

    int frame = 0;

    for (int round = 0; round < rounds; ++round)
        for (auto& c : cases)
            c.fastestMs = std::min (c.fastestMs, timeRound (c, processor, frame, 0.25));

    std::printf ("Software renderer, fastest of %d rounds, per frame:\n", rounds);
    std::printf ("  %-24s %14s %14s %9s\n", "", "every part", "cached face", "multiple");

    for (size_t i = 0; i + 1 < cases.size(); i += 2)
    {
        const auto& whole = cases[i];
        const auto& cached = cases[i + 1];
        std::printf ("  %-24s %11.3f ms %11.3f ms %9.2f\n", whole.name.toRawUTF8(), whole.fastestMs, cached.fastestMs,
                     cached.fastestMs / whole.fastestMs);
    }

    return 0;
}
