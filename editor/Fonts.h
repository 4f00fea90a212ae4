#pragma once

#include <juce_graphics/juce_graphics.h>

// The default typeface with the legacy metrics, which the face's text was
// sized and placed for: JUCE's portable metrics would set it larger.
inline juce::Font legacyFont (float height, int styleFlags)
{
    return juce::Font (juce::FontOptions (height, styleFlags).withMetricsKind (juce::TypefaceMetricsKind::legacy));
}
