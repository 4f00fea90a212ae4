/*
 * Gives the tests reach into the state and helpers of the processor, the editor and the dice
 * button through static forwarders, one for each member or method. Mutable references let a test
 * set state before a call and read it afterwards, while const references only allow reading.
 * Wrappers for methods that take derived ramps build those ramps from effort here, so tests pass
 * plain parameter values. The struct holds no data of its own; every function works on the object
 * it is handed.
 */
#pragma once

#include "Editor.h"
#include "Processor.h"
#include "SurpriseDiceButton.h"

// The tests' one door into the private state of the processor and the editor's classes.
struct QuillobrantineTestAccess
{
    using P = QuillobrantineAudioProcessor;

    // Returned by reference, so a test can assign a seeded generator, a sample rate or a tempo
    // directly.
    static juce::Random& random (P& p) { return p.random; }
    static double& currentSampleRate (P& p) { return p.currentSampleRate; }
    static double& hostBpm (P& p) { return p.hostBpm; }

    // Read-only views of the echo and history buffers. A writable alias of the history buffer is
    // further down.
    static const juce::AudioBuffer<float>& echoBuffer (const P& p) { return p.echoBuffer; }
    static const juce::AudioBuffer<float>& historyBuffer (const P& p) { return p.historyBuffer; }

    // The three fade values can be written. The tap speeds are read-only here, with a writable
    // alias further down.
    static float& reverseFade (P& p) { return p.reverseFade; }
    static float& glitchFade (P& p) { return p.glitchFade; }
    static float& microFade (P& p) { return p.microFade; }
    static const std::array<float, 4>& tapSpeed (const P& p) { return p.tapSpeed; }

    // Two entries each, one for each channel.
    static std::array<float, 2>& tiltLowState (P& p) { return p.tiltLowState; }
    static std::array<float, 2>& tiltHighState (P& p) { return p.tiltHighState; }

    // Gain and smoothing state. A test can preset these to skip a ramp, or read them after a
    // block.
    static float& autoGain (P& p) { return p.autoGain; }
    static float& outputGain (P& p) { return p.outputGain; }
    static float& smoothedEffort (P& p) { return p.smoothedEffort; }
    static float& smoothedOutputDb (P& p) { return p.smoothedOutputDb; }
    static float& smoothedMix (P& p) { return p.smoothedMix; }

    // State that carries over from block to block: the last choice indices, the crossfade counters
    // and the values faded from.
    static int& lastCharacter (P& p) { return p.lastCharacter; }
    static int& lastFocus (P& p) { return p.lastFocus; }
    static int& fadeRemaining (P& p) { return p.fadeRemaining; }
    static int& fadeLength (P& p) { return p.fadeLength; }
    static std::array<float, 2>& fadeFrom (P& p) { return p.fadeFrom; }
    static std::array<float, 2>& lastOutput (P& p) { return p.lastOutput; }
    static int& displayBlockCounter (P& p) { return p.displayBlockCounter; }

    // Static helpers are forwarded as static calls and need no instance.
    static float smoothStep (float t) { return P::smoothStep (t); }

    static float channelLevelDb (const juce::AudioBuffer<float>& b, int channel) { return P::channelLevelDb (b, channel); }
    static int spectrumBandBin (int band) { return P::spectrumBandBin (band); }
    // updateDisplayFeed works on an instance, so it takes one.
    static void updateDisplayFeed (P& p, const juce::AudioBuffer<float>& b) { p.updateDisplayFeed (b); }
    static float measureRms (const juce::AudioBuffer<float>& b) { return P::measureRms (b); }

    // Character stage.
    using CharacterRamps = P::CharacterRamps;
    using Filter = juce::dsp::IIR::Filter<float>;

    // The character-stage helpers start here.
    static float normalisedTanh (float x, float drive) { return P::normalisedTanh (x, drive); }
    static CharacterRamps characterRamps (float effort) { return P::characterRamps (effort); }
    // shaperDrive, dustyHoldLength and dustySteps always compute their ramps from effort, so a
    // test cannot pass ramps that effort would not produce.
    static float shaperDrive (int character, float effort) { return P::shaperDrive (character, P::characterRamps (effort)); }
    static int dustyHoldLength (float effort) { return P::dustyHoldLength (P::characterRamps (effort)); }
    static float dustySteps (float effort) { return P::dustySteps (effort, P::characterRamps (effort)); }
    // Unlike its neighbours, characterCutoffs takes effort directly.
    static auto characterCutoffs (int character, int focus, float effort, double rate) { return P::characterCutoffs (character, focus, effort, rate); }
    // The wrapper takes (character, effort, motion), while the processor's method takes character,
    // motion, then ramps. Arguments are reordered on the way through.
    static auto chorusSettings (int character, float effort, float motion) { return P::chorusSettings (character, motion, P::characterRamps (effort)); }
    // Here too the order differs: the processor receives motion and space first, then the ramps
    // built from effort.
    static auto echoSettings (int character, float effort, float motion, float space) { return P::echoSettings (character, motion, space, P::characterRamps (effort)); }
    static auto reverbSettings (int character, float effort, float space) { return P::reverbSettings (character, space, P::characterRamps (effort)); }

    // Runs the whole character stage in place on the buffer.
    static void processCharacter (P& p, juce::AudioBuffer<float>& b, int character, int focus, float effort, float motion, float space)
    {
        p.processCharacter (b, character, focus, effort, motion, space);
    }
    static void shapeCharacter (P& p, juce::AudioBuffer<float>& b, int character, float effort, float motion) { p.shapeCharacter (b, character, effort, motion); }
    static void updateCharacterFilters (P& p, int character, int focus, float effort) { p.updateCharacterFilters (character, focus, effort); }
    static void filterCharacterBand (P& p, juce::AudioBuffer<float>& b) { p.filterCharacterBand (b); }
    static void processChorus (P& p, juce::AudioBuffer<float>& b) { p.processChorus (b); }
    // Echo amount, feedback, delay in milliseconds and cross-feed are passed through unchanged.
    static void processEcho (P& p, juce::AudioBuffer<float>& b, float amount, float feedback, float delayMs, float crossFeed)
    {
        p.processEcho (b, amount, feedback, delayMs, crossFeed);
    }

    // Mutable references to the DSP objects and their running state, so a test can reset or
    // inspect them between calls.
    static juce::dsp::Chorus<float>& chorus (P& p) { return p.chorus; }
    static Filter& lowPassLeft (P& p) { return p.lowPassLeft; }
    static Filter& lowPassRight (P& p) { return p.lowPassRight; }
    static Filter& highPassLeft (P& p) { return p.highPassLeft; }
    static Filter& highPassRight (P& p) { return p.highPassRight; }
    static double& lfoPhase (P& p) { return p.lfoPhase; }
    static std::array<float, 2>& dustyHeld (P& p) { return p.dustyHeld; }
    static int& dustyHoldCounter (P& p) { return p.dustyHoldCounter; }
    static int& echoWritePos (P& p) { return p.echoWritePos; }

    // The editor's controls, by the names the design gives them.
    using E = QuillobrantineAudioProcessorEditor;

    // The editor's controls and labels, returned by reference so tests can drive them as a user
    // would.
    static juce::Image& skinImage (E& e) { return e.skinImage; }
    static juce::Slider& effortKnob (E& e) { return e.effortKnob; }
    static juce::Slider& motionKnob (E& e) { return e.motionKnob; }
    static juce::Slider& spaceKnob (E& e) { return e.spaceKnob; }
    static juce::Slider& glueKnob (E& e) { return e.glueKnob; }
    static juce::Slider& widthKnob (E& e) { return e.widthKnob; }
    static juce::Slider& outputKnob (E& e) { return e.outputKnob; }
    static juce::Slider& reverseAmountSlider (E& e) { return e.reverseAmountSlider; }
    static juce::Slider& glitchAmountSlider (E& e) { return e.glitchAmountSlider; }
    static juce::Slider& microAmountSlider (E& e) { return e.microAmountSlider; }
    static juce::Label& effortCaption (E& e) { return e.effortCaption; }
    static juce::Label& effortValueLabel (E& e) { return e.effortValueLabel; }
    static juce::Label& motionValueLabel (E& e) { return e.motionValueLabel; }
    static juce::Label& spaceValueLabel (E& e) { return e.spaceValueLabel; }
    static juce::Label& glueValueLabel (E& e) { return e.glueValueLabel; }
    static juce::Label& widthValueLabel (E& e) { return e.widthValueLabel; }
    static juce::Label& outputValueLabel (E& e) { return e.outputValueLabel; }
    static juce::Label& reverseAmountValueLabel (E& e) { return e.reverseAmountValueLabel; }
    static juce::Label& glitchAmountValueLabel (E& e) { return e.glitchAmountValueLabel; }
    static juce::Label& microAmountValueLabel (E& e) { return e.microAmountValueLabel; }
    // The index is converted to size_t and used as an element index.
    static juce::TextButton& characterButton (E& e, int i) { return e.characterButtons[(size_t) i]; }
    static juce::TextButton& focusButton (E& e, int i) { return e.focusButtons[(size_t) i]; }
    static juce::Button& diceButton (E& e) { return e.diceButton; }
    static juce::TextButton& reverseGrainButton (E& e) { return e.reverseGrainButton; }
    static juce::TextButton& glitchButton (E& e) { return e.glitchButton; }
    static juce::TextButton& microLoopButton (E& e) { return e.microLoopButton; }
    static juce::TextButton& previousPresetButton (E& e) { return e.previousPresetButton; }
    static juce::TextButton& nextPresetButton (E& e) { return e.nextPresetButton; }
    static juce::TextButton& savePresetButton (E& e) { return e.savePresetButton; }
    static juce::TextButton& flipToggle (E& e) { return e.flipToggle; }
    static juce::ComboBox& presetBox (E& e) { return e.presetBox; }
    // Animation and spectrum state, which a test can set before painting.
    static float& animPhase (E& e) { return e.animPhase; }
    static std::array<float, 32>& spectrumHold (E& e) { return e.spectrumHold; }
    // Flags that switch how painting is done, settable by a test.
    static bool& narrowPaintClips (E& e) { return e.narrowPaintClips; }
    static bool& drawFaceFromCache (E& e) { return e.drawFaceFromCache; }
    static const juce::Image& faceCache (const E& e) { return e.faceCache; }
    // Runs the editor's capture of the current display values on demand.
    static void captureDisplayValues (E& e) { e.captureDisplayValues(); }
    // Copies the first numRepaintedAreas entries into a new list, so later repaints do not change
    // what the test holds.
    static juce::RectangleList<int> repaintedAreas (const E& e)
    {
        juce::RectangleList<int> areas;

        for (size_t i = 0; i < e.numRepaintedAreas; ++i)
            areas.add (e.repaintedAreas[i]);

        return areas;
    }

    // The editor's parameter access, its A/B pair and its tick.
    static void setParameterDenormalised (E& e, const char* id, float v) { e.setParameterDenormalised (id, v); }
    // Sets a parameter through the editor's own path, in normalised units.
    static void setParameterNormalised (E& e, const char* id, float v) { e.setParameterNormalised (id, v); }
    // Passes both the index and lastIndex on to the editor.
    static void setChoiceParameter (E& e, const char* id, int index, int lastIndex) { e.setChoiceParameter (id, index, lastIndex); }
    static ParameterSnapshot captureSnapshot (const E& e) { return e.captureSnapshot(); }
    // Runs the editor's mode-button sync on demand.
    static void syncModeButtons (E& e) { e.syncModeButtons(); }

    // Static, so the opposite of a snapshot can be checked without an editor.
    static ParameterSnapshot makeOpposite (const ParameterSnapshot& a) { return E::makeOpposite (a); }
    // Read-only views of the A/B pair and morph progress.
    static bool hasPair (const E& e) { return e.hasPair; }
    static bool isB (const E& e) { return e.isB; }
    static bool morphing (const E& e) { return e.morphing; }
    static int morphStepIndex (const E& e) { return e.morphStepIndex; }
    static const ParameterSnapshot& snapshotA (const E& e) { return e.snapshotA; }
    static const ParameterSnapshot& snapshotB (const E& e) { return e.snapshotB; }

    // Runs one randomisation.
    static void randomise (E& e) { e.randomise(); }

    // Calls timerCallback directly, so each tick is one step run at once rather than on the
    // timer's schedule.
    static void tick (E& e) { e.timerCallback(); }

    // The editor's presets.
    static juce::Array<juce::File>& userPresetFiles (E& e) { return e.userPresetFiles; }
    // Preset list and file operations, forwarded with their name or item ID.
    static void refreshPresetList (E& e, const juce::String& name) { e.refreshPresetList (name); }
    static void savePreset (E& e, const juce::String& name) { e.savePreset (name); }
    static void loadUserPreset (E& e, int itemId) { e.loadUserPreset (itemId); }
    // Static, so the folder can be found without an editor.
    static juce::File presetFolder() { return E::presetFolder(); }

    // Surprise Dice button.
    static float& glow (SurpriseDiceButton& b) { return b.glow; }
    // Overload of tick for the dice button: one step of its timer.
    static void tick (SurpriseDiceButton& b) { b.timerCallback(); }
    // Reports whether the button's timer is still running.
    static bool isAnimating (const SurpriseDiceButton& b) { return b.isTimerRunning(); }

    // Texture engine.
    using TextureBlockValues = P::TextureBlockValues;

    // Forwards all switches, amounts, effort and motion unchanged.
    static void processGrainEffects (P& p, juce::AudioBuffer<float>& buffer, bool reverseOn, bool glitchOn, bool microOn,
                                     float reverseAmount, float glitchAmount, float microAmount, float effort, float motion)
    {
        p.processGrainEffects (buffer, reverseOn, glitchOn, microOn, reverseAmount, glitchAmount, microAmount, effort, motion);
    }

    // Computes the per-block values from a const processor.
    static TextureBlockValues textureBlockValues (const P& p, int numChannels, bool reverseOn, bool glitchOn, bool microOn,
                                                  float reverseAmount, float glitchAmount, float microAmount, float effort, float motion)
    {
        return p.textureBlockValues (numChannels, reverseOn, glitchOn, microOn, reverseAmount, glitchAmount, microAmount, effort, motion);
    }

    // With textureBlockValues these let a test step the texture engine one frame at a time and
    // then end the block.
    static void processTextureFrame (P& p, juce::AudioBuffer<float>& buffer, int frame, const TextureBlockValues& block) { p.processTextureFrame (buffer, frame, block); }
    static void finishTextureBlock (P& p, const TextureBlockValues& block) { p.finishTextureBlock (block); }
    // microLoopFrame is computed first from span, edge and the two gains, and its result is passed
    // into microLoopSample.
    static float microLoopSample (P& p, int channel, float y, int loopSpan, float edge, float microGain, float resonatorGain, const TextureBlockValues& block)
    {
        return p.microLoopSample (channel, y, p.microLoopFrame (loopSpan, edge, microGain, resonatorGain, block), block);
    }
    // The result depends on the processor's random generator, which is reachable above.
    static float chooseGrainSpeed (P& p, float amount, bool allowOctave) { return p.chooseGrainSpeed (amount, allowOctave); }

    // Pure static curves and helpers, callable without an instance.
    static float amountCurve (float x) { return P::amountCurve (x); }
    static float loopRemainder (float x, float y) { return P::loopRemainder (x, y); }
    static float resonatorTanh (float x) { return P::resonatorTanh (x); }

    // Reads from a raw history array of the given length, with four speeds and four offsets.
    static float resonatorTapSum (const float* history, int length, float position, float span, float start,
                                  const std::array<float, 4>& speeds, const std::array<float, 4>& offsets, bool shifted)
    {
        return P::resonatorTapSum (history, length, position, span, start, speeds, offsets, shifted);
    }
    // Length helpers forwarded with their arguments unchanged.
    static int reverseGrainLength (float curved, float motion, double sr, int e) { return P::reverseGrainLength (curved, motion, sr, e); }
    static int beatLengthFor (float amount, double bpm, double sr, int e) { return P::beatLengthFor (amount, bpm, sr, e); }
    static int glitchGrainLength (float r1, float curved, double sr, int e) { return P::glitchGrainLength (r1, curved, sr, e); }
    static int glitchStartSpan (float curved, double sr, int e, int grainLength) { return P::glitchStartSpan (curved, sr, e, grainLength); }
    static int glitchPause (float r, float curved, double sr) { return P::glitchPause (r, curved, sr); }
    static int microLoopLength (int beat, float factor, int e) { return P::microLoopLength (beat, factor, e); }
    static int microLoopCrossfadeLength (float curved, double sr) { return P::microLoopCrossfadeLength (curved, sr); }
    static int microLoopFewestPasses (float curved) { return P::microLoopFewestPasses (curved); }
    static int microLoopPassChoices (float curved) { return P::microLoopPassChoices (curved); }

    // A writable alias of the same history buffer that is exposed read-only above.
    static juce::AudioBuffer<float>& history (P& p) { return p.historyBuffer; }
    static int& historyWritePos (P& p) { return p.historyWritePos; }
    // Grain and loop counters and positions, writable so a test can start from any point in a
    // cycle.
    static float& reverseCounter (P& p) { return p.reverseCounter; }
    static int& glitchCountdown (P& p) { return p.glitchCountdown; }
    static int& glitchIndex (P& p) { return p.glitchIndex; }
    static int& glitchLength (P& p) { return p.glitchLength; }
    static int& loopPos (P& p) { return p.loopPos; }
    static int& loopStart (P& p) { return p.loopStart; }
    static int& loopPassCount (P& p) { return p.loopPassCount; }
    static int& loopLength (P& p) { return p.loopLength; }
    static int& loopPasses (P& p) { return p.loopPasses; }
    static int& prevLoopLength (P& p) { return p.prevLoopLength; }
    static int& loopXfadePos (P& p) { return p.loopXfadePos; }
    static int& loopXfadeLength (P& p) { return p.loopXfadeLength; }
    static float& loopSpeed (P& p) { return p.loopSpeed; }
    // Loop direction, first-pass silence and layer switches.
    static bool& loopReversed (P& p) { return p.loopReversed; }
    static bool& loopSilentFirstPass (P& p) { return p.loopSilentFirstPass; }
    static bool& layerHalf (P& p) { return p.layerHalf; }
    static bool& layerDouble (P& p) { return p.layerDouble; }
    static bool& layerQuad (P& p) { return p.layerQuad; }
    static std::array<float, 4>& tapOffset (P& p) { return p.tapOffset; }
    // A writable alias of the same tapSpeed array that is exposed read-only above.
    static std::array<float, 4>& tapSpeedMutable (P& p) { return p.tapSpeed; }
    static std::array<float, 2>& resonator (P& p) { return p.resonator; }
    // Two entries each, one for each channel.
    static std::array<float, 2>& tapSmooth (P& p) { return p.tapSmooth; }
};
