#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

#include "ParameterIds.h"

struct QuillobrantineTestAccess;

class QuillobrantineAudioProcessor final : public juce::AudioProcessor
{
public:
    QuillobrantineAudioProcessor();
    ~QuillobrantineAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Built first and destroyed last: every other member may rely on it.
    juce::AudioProcessorValueTreeState apvts;

    // Written by the audio thread once per block, read by the editor without a lock.
    std::atomic<float> outputLevelLeftDb { -60.0f };
    std::atomic<float> outputLevelRightDb { -60.0f };
    std::array<std::atomic<float>, 32> spectrumBands {};
    std::array<std::atomic<float>, 96> scopeLeft {};
    std::array<std::atomic<float>, 96> scopeRight {};

private:
    friend struct QuillobrantineTestAccess;

    // The block chain's own stages and helpers.
    static float onePoleStep (float k, float& state, float target) noexcept;
    static float smoothStep (float t) noexcept;
    static int declickLength (double sampleRate) noexcept;
    static float measureRms (const juce::AudioBuffer<float>& buffer) noexcept;
    static float characterWidthFactor (int character, float effort) noexcept;
    static void midSideWidth (juce::AudioBuffer<float>& buffer, float width) noexcept;
    void focusTilt (juce::AudioBuffer<float>& buffer, int focus, float effort) noexcept;

    float rawValue (const char* parameterId) const noexcept;

    // Character stage.

    // Texture engine.

    // Analysis feed.
    static float channelLevelDb (const juce::AudioBuffer<float>& buffer, int channel) noexcept;
    static int spectrumBandBin (int band) noexcept;
    void updateDisplayFeed (const juce::AudioBuffer<float>& buffer) noexcept;

    juce::dsp::Compressor<float> compressor;
    juce::dsp::Chorus<float> chorus;
    juce::Reverb reverb;
    juce::dsp::IIR::Filter<float> lowPassLeft;
    juce::dsp::IIR::Filter<float> lowPassRight;
    juce::dsp::IIR::Filter<float> highPassLeft;
    juce::dsp::IIR::Filter<float> highPassRight;
    juce::AudioBuffer<float> echoBuffer;
    juce::AudioBuffer<float> historyBuffer;

    int echoWritePos = 0;
    int historyWritePos = 0;
    float reverseCounter = 0.0f;
    int loopPos = 0;
    int loopStart = 0;
    int prevLoopStart = 0;
    int loopPassCount = 0;
    int loopLength = 0;
    int prevLoopLength = 0;
    int loopPasses = 4;
    float loopSpeed = 1.0f;
    float prevLoopSpeed = 1.0f;
    bool loopReversed = false;
    bool prevLoopReversed = false;
    int loopXfadePos = 0;
    int loopXfadeLength = 0;
    bool loopSilentFirstPass = false;
    bool layerHalf = true;
    bool layerDouble = false;
    bool layerQuad = false;
    float stereoOffset = 0.0f;
    std::array<float, 4> tapOffset {};
    std::array<float, 4> tapSpeed { 1.0f, 1.5f, 0.75f, 0.5f };
    std::array<float, 2> resonator {};
    std::array<float, 2> tapSmooth {};
    float reverseFade = 0.0f;
    float glitchFade = 0.0f;
    float microFade = 0.0f;
    int glitchCountdown = 0;
    int glitchIndex = 0;
    int glitchLength = 0;
    int glitchStart = 0;
    int glitchDirection = 1;
    float glitchSpeed = 1.0f;
    int displayBlockCounter = 0;

    double currentSampleRate = 44100.0;
    double hostBpm = 120.0;
    double lfoPhase = 0.0;
    std::array<float, 2> dustyHeld {};
    std::array<float, 2> tiltLowState {};
    std::array<float, 2> tiltHighState {};
    int dustyHoldCounter = 0;
    juce::Random random;

    float autoGain = 1.0f;
    float smoothedEffort = 0.37f;
    float smoothedMotion = 0.42f;
    float smoothedSpace = 0.28f;
    float smoothedGlue = 0.56f;
    float smoothedWidth = 1.18f;
    float smoothedOutputDb = 0.0f;
    float smoothedMix = 1.0f;
    float smoothedReverseAmount = 0.26f;
    float smoothedGlitchAmount = 0.18f;
    float smoothedMicroAmount = 0.24f;
    float outputGain = 1.0f;
    int lastCharacter = -1;
    int lastFocus = -1;
    int fadeRemaining = 0;
    int fadeLength = 1;
    std::array<float, 2> fadeFrom {};
    std::array<float, 2> lastOutput {};

    // The unprocessed input of the current block, for the mix and the gain
    // match. Sized in prepareToPlay so that the audio thread never allocates.
    juce::AudioBuffer<float> dryBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillobrantineAudioProcessor)
};
