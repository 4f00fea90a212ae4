#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's shared palette (ARGB), used by the editor, its look and feel
// and the dice button alike.
inline const juce::Colour mintColour { 0xff6fe0be };
inline const juce::Colour sageColour { 0xffb0c2b3 };
inline const juce::Colour creamColour { 0xfff5ebcd };
inline const juce::Colour amberColour { 0xffdd8442 };
inline const juce::Colour brassColour { 0xffab8b54 };
