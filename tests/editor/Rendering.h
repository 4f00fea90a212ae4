#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

// Helpers for the editor tests that render controls into images.
namespace rendering
{
// Renders a component as JUCE paints it, at a scale large enough that the
// inside of a thin stroke is fully covered and shows its exact colour.
inline juce::Image snapshot (juce::Component& c, float scale = 4.0f)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

// Writes an image into the folder named by QB_TEST_OUTPUT, for a person to look at.
inline void saveForReview (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("QB_TEST_OUTPUT", {});

    if (folder.isEmpty())
        return;

    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    png.writeImageToStream (image, stream);
}

inline bool isTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// The largest difference of any channel of any pixel, or 255 for images of different sizes.
inline int maxChannelDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 255;

    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            largest = std::max ({ largest,
                                  std::abs (p.getRed() - q.getRed()),
                                  std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()),
                                  std::abs (p.getAlpha() - q.getAlpha()) });
        }
    }

    return largest;
}

inline int countPixels (const juce::Image& image, juce::Colour colour)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                ++count;

    return count;
}

// The smallest rectangle holding every pixel that the predicate accepts.
inline juce::Rectangle<int> boundsOf (const juce::Image& image, const std::function<bool (juce::Colour)>& accept)
{
    juce::Rectangle<int> result;
    bool any = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (accept (image.getPixelAt (x, y)))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                result = any ? result.getUnion (pixel) : pixel;
                any = true;
            }

    return result;
}

// How much red light a pixel gives, whatever lies behind it: black shadows
// under a stroke change its alpha but add no red.
inline float emittedRed (juce::Colour c)
{
    return c.getFloatRed() * c.getFloatAlpha();
}
} // namespace rendering
