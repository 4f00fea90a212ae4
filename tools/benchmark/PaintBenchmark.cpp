#include "Editor.h"
#include "Processor.h"
#include "TestAccess.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

// Time to render one frame of the editor's 33 ms repaint with JUCE's software
// renderer, children included: the whole editor, and only the areas that the
// displays change from frame to frame (clipped as a window's repaint of those
// areas clips). The displays are fed lively values that change every frame.
// The machine is shared: the cases run interleaved in short rounds and each
// keeps its fastest round.
//   quillobrantine_paint_benchmark [rounds]
namespace
{
void feedDisplays (QuillobrantineAudioProcessor& processor, int frame)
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

struct Case
{
    juce::String name;
    QuillobrantineAudioProcessorEditor* editor;
    juce::Image image;
    juce::RectangleList<int> clip;
    double fastestMs = 1.0e9;
};

double timeRound (Case& c, QuillobrantineAudioProcessor& processor, int& frame, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int frames = 0;
    double elapsed = 0.0;

    do
    {
        feedDisplays (processor, frame++);
        juce::Graphics g (c.image);
        g.reduceClipRegion (c.clip);
        c.editor->paintEntireComponent (g, true);
        ++frames;
        elapsed = std::chrono::duration<double> (Clock::now() - start).count();
    } while (elapsed < seconds);

    return elapsed * 1000.0 / frames;
}
} // namespace

int main (int argc, char** argv)
{
    const auto rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 40;
    const juce::ScopedJuceInitialiser_GUI juce;

    QuillobrantineAudioProcessor processor;
    std::vector<std::unique_ptr<QuillobrantineAudioProcessorEditor>> editors;
    std::vector<Case> cases;

    for (const auto& [width, height] : { std::pair { 1448, 1051 }, std::pair { 2172, 1577 } })
    {
        auto& editor = *editors.emplace_back (std::make_unique<QuillobrantineAudioProcessorEditor> (processor));
        editor.setSize (width, height);
        const auto size = juce::String (width) + " x " + juce::String (height);
        const juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

        cases.push_back ({ "whole editor, " + size, &editor, image, editor.getLocalBounds() });
        cases.push_back ({ "animated areas, " + size, &editor, image, QuillobrantineTestAccess::animatedAreas (editor) });
    }

    int frame = 0;

    for (int round = 0; round < rounds; ++round)
        for (auto& c : cases)
            c.fastestMs = std::min (c.fastestMs, timeRound (c, processor, frame, 0.25));

    std::printf ("Software renderer, fastest of %d rounds:\n", rounds);

    for (const auto& c : cases)
        std::printf ("  %-32s %7.2f ms per frame (%5.1f %% of one core at 30 frames a second)\n",
                     c.name.toRawUTF8(), c.fastestMs, c.fastestMs * 30.0 / 10.0);

    return 0;
}
