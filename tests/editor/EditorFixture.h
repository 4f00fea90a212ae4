#pragma once

#include <gtest/gtest.h>

#include "TestAccess.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace juce::detail
{
// JUCE's own message pump, which its modal loops use; the tests' message
// thread runs it to deliver what a click posts.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

inline void deliverPendingMessages()
{
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// An editor made and deleted the way a wrapper does it.
struct EditorFixture : public ::testing::Test
{
    using Editor = QuillobrantineAudioProcessorEditor;

    QuillobrantineAudioProcessor processor;
    std::unique_ptr<Editor> editor;

    void open()
    {
        editor.reset (dynamic_cast<Editor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr) << "createEditor must build the effect's own editor";
    }

    void close()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        editor.reset();
    }

    void TearDown() override { close(); }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
    float raw (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    void setRaw (const char* id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }
};

inline juce::MouseEvent mouseEventFor (juce::Component& component, juce::ModifierKeys mods, int clicks)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             centre,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             centre,
             now,
             clicks,
             false };
}

// A press and a release of the left button in the middle of the component.
inline void click (juce::Component& component)
{
    const auto press = mouseEventFor (component, juce::ModifierKeys::leftButtonModifier, 1);
    component.mouseDown (press);
    component.mouseUp (press.withNewPosition (press.position));
}

// What the host hears of the parameters: every change, and every gesture.
struct HostRecorder final : public juce::AudioProcessorListener
{
    explicit HostRecorder (juce::AudioProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        const auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        changes.push_back ({ withID != nullptr ? withID->paramID : juce::String(), newValue });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    // How many changes the host heard of this parameter.
    int count (const juce::String& id) const
    {
        return (int) std::count_if (changes.begin(), changes.end(), [&] (const auto& c)
                                    { return c.first == id; });
    }

    juce::AudioProcessor& processor;
    std::vector<std::pair<juce::String, float>> changes;
    int gestures = 0;
};

// The same sound: the continuous values agree far closer than their 0.001
// step (a parameter's stored default and its snapped value may differ in the
// last bit), and the choices and switches agree exactly.
inline bool snapshotsEqual (const ParameterSnapshot& a, const ParameterSnapshot& b)
{
    for (const auto& [id, field] : continuousSnapshotFields)
        if (std::abs (a.*field - b.*field) > 1.0e-6f)
            return false;

    return a.character == b.character && a.focus == b.focus && a.reverseGrain == b.reverseGrain
           && a.glitch == b.glitch && a.microLoop == b.microLoop;
}
