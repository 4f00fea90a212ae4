/*
 * Declares the effect's processor. Its public side is the parameter tree and the atomics the
 * editor reads, and its private side holds the block chain. The chain has a character stage
 * (shaping, band filters, chorus, echo, reverb), a texture engine (reverse, glitch and a micro
 * loop with resonator taps over a history buffer) and an analysis feed. Most of the arithmetic
 * lives in static helpers that take every input as an argument, while the member fields carry the
 * chain's state from one block to the next. prepareToPlay sizes the chain's buffers and block
 * limit, and resetDspState clears the same state without allocating.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

#include "Parameters.h"

// Only declared here, so the friend declaration below can name it; as a friend it reaches every
// private stage, helper and state member.
struct QuillobrantineTestAccess;

class QuillobrantineAudioProcessor final : public juce::AudioProcessor
{
public:
    QuillobrantineAudioProcessor();
    ~QuillobrantineAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    // The using declaration below brings the base class's double-precision processBlock back into
    // view, which declaring this float overload would otherwise hide from name lookup.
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

    // Both are defined beside the state-parsing code: the tree is saved as XML in binary form, and
    // a block that fails to parse or carries the wrong tag leaves the parameters unchanged.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Static because the constructor calls it while initialising apvts, before any other member
    // exists, so it cannot rely on the instance.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Built first and destroyed last: every other member may rely on it.
    juce::AudioProcessorValueTreeState apvts;

    // Written by the audio thread once per block, read by the editor without a lock.
    std::atomic<float> outputLevelLeftDb { -60.0f };
    std::atomic<float> outputLevelRightDb { -60.0f };
    // Brace initialisation starts every band and scope point at zero; each element is a separate
    // atomic, so a reader taking them all gets no single snapshot of the array.
    std::array<std::atomic<float>, 32> spectrumBands {};
    std::array<std::atomic<float>, 96> scopeLeft {};
    std::array<std::atomic<float>, 96> scopeRight {};

private:
    friend struct QuillobrantineTestAccess;

    // The block chain's own stages and helpers.
    static float onePoleStep (float k, float& state, float target) noexcept;
    // This and the helpers up to midSideWidth are static, so they see no member data of the
    // instance and work only from what they are passed.
    static float smoothStep (float t) noexcept;
    static int declickLength (double sampleRate) noexcept;
    static float measureRms (const juce::AudioBuffer<float>& buffer) noexcept;
    static float characterWidthFactor (int character, float effort) noexcept;
    static void midSideWidth (juce::AudioBuffer<float>& buffer, float width) noexcept;
    void focusTilt (juce::AudioBuffer<float>& buffer, int focus, float effort) noexcept;

    float rawValue (const char* parameterId) noexcept;

    // What prepareToPlay makes of what the caller announced.
    static double usableSampleRate (double sampleRate) noexcept;
    static int usableBlockSize (int maximumBlockSize) noexcept;

    // The whole chain on one block of at most preparedBlockSize samples.
    void processChain (juce::AudioBuffer<float>& buffer);

    // What prepareToPlay resets, without its allocations, so the audio thread
    // can start the chain afresh.
    void resetDspState() noexcept;

    // Character stage.
    struct CharacterRamps
    {
        // Unlike TextureBlockValues and MicroLoopFrame, this struct and the three below give their
        // members no default initialisers, so an instance made without braces holds indeterminate
        // values until each field is assigned.
        float lowRamp;
        float highRamp;
        float drive;
    };

    struct CharacterCutoffs
    {
        float lowPassHz;
        float highPassHz;
    };

    struct ChorusSettings
    {
        float rate;
        float depth;
        float feedback;
        float mix;
    };

    struct EchoSettings
    {
        bool active;
        float amount;
        float feedback;
        float delayMs;
        float crossFeed;
    };

    // The helpers down to reverbSettings are static and take every input as an argument.
    // characterRamps turns effort into a CharacterRamps, which shaperDrive, the dusty helpers and
    // the chorus, echo and reverb settings all take as input.
    static float normalisedTanh (float x, float drive) noexcept;
    static CharacterRamps characterRamps (float effort) noexcept;
    static float shaperDrive (int character, const CharacterRamps& ramps) noexcept;
    static int dustyHoldLength (const CharacterRamps& ramps) noexcept;
    static float dustySteps (float effort, const CharacterRamps& ramps) noexcept;
    static CharacterCutoffs characterCutoffs (int character, int focus, float effort, double sampleRate) noexcept;
    static ChorusSettings chorusSettings (int character, float motion, const CharacterRamps& ramps) noexcept;
    static EchoSettings echoSettings (int character, float motion, float space, const CharacterRamps& ramps) noexcept;
    static int echoDelaySamples (float delayMs, double sampleRate, int echoLength) noexcept;
    static juce::Reverb::Parameters reverbSettings (int character, float space, const CharacterRamps& ramps) noexcept;
    static juce::dsp::IIR::Coefficients<float>::Ptr shareCoefficients (juce::dsp::IIR::Filter<float>& left,
                                                                       juce::dsp::IIR::Filter<float>& right);

    void processCharacter (juce::AudioBuffer<float>& buffer, int character, int focus, float effort, float motion, float space) noexcept;
    void shapeCharacter (juce::AudioBuffer<float>& buffer, int character, float effort, float motion) noexcept;
    void updateCharacterFilters (int character, int focus, float effort) noexcept;
    void filterCharacterBand (juce::AudioBuffer<float>& buffer) noexcept;
    void processChorus (juce::AudioBuffer<float>& buffer) noexcept;
    void processEcho (juce::AudioBuffer<float>& buffer, float amount, float feedback, float delayMs, float crossFeed) noexcept;

    // Texture engine.
    struct TextureBlockValues
    {
        // textureBlockValues returns one of these, and processTextureFrame, recordIdleBlock and
        // finishTextureBlock receive it by const reference, so none of them can change it.
        bool reverseOn = false, glitchOn = false, microOn = false;
        int numChannels = 0;
        float reverseCurved = 0.0f, glitchCurved = 0.0f, microCurved = 0.0f;
        float fadeStep = 1.0f;
        int reverseLength = 256;
        int beatLength = 192;
        float reverseBase = 0.0f, glitchBase = 0.0f, microBase = 0.0f, resonatorBase = 0.0f;
        float edgeWidth = 0.001f;
        float halfLayerGain = 0.0f, doubleLayerGain = 0.0f, quadLayerGain = 0.0f;
        float tapSmoothing = 0.17f;
        float resonatorCrossFeed = 0.08f, resonatorTapBlend = 0.42f, resonatorFeedback = 0.72f;
    };

    // The micro loop's values that are the same for both channels of a frame.
    struct MicroLoopFrame
    {
        // microLoopFrame is const and returns this by value, so building a frame changes no
        // member; microLoopSample, which is not const, takes it together with a channel index.
        float span = 192.0f, start = 0.0f, position = 0.0f;
        float edge = 0.0f, microGain = 0.0f, resonatorGain = 0.0f;
        float halfGain = 0.0f, doubleGain = 0.0f, quadGain = 0.0f;
        float halfPosition = 0.0f, doublePosition = 0.0f, quadPosition = 0.0f, stereoPosition = 0.0f;
        bool crossfading = false;
        float previousPosition = 0.0f, previousGain = 0.0f, currentGain = 0.0f;
        int layers = 0;
    };

    void processGrainEffects (juce::AudioBuffer<float>& buffer, bool reverseOn, bool glitchOn, bool microOn,
                              float reverseAmount, float glitchAmount, float microAmount,
                              float effort, float motion) noexcept;
    TextureBlockValues textureBlockValues (int numChannels, bool reverseOn, bool glitchOn, bool microOn,
                                           float reverseAmount, float glitchAmount, float microAmount,
                                           float effort, float motion) const noexcept;
    void processTextureFrame (juce::AudioBuffer<float>& buffer, int frame, const TextureBlockValues& block) noexcept;
    void recordIdleBlock (const juce::AudioBuffer<float>& buffer, const TextureBlockValues& block) noexcept;
    void finishTextureBlock (const TextureBlockValues& block) noexcept;
    void startGlitchGrain (float glitchCurved) noexcept;
    void chooseMicroLoop (float microCurved, int beatLength) noexcept;
    MicroLoopFrame microLoopFrame (int loopSpan, float edge, float microGain, float resonatorGain,
                                   const TextureBlockValues& block) const noexcept;
    float microLoopSample (int channel, float y, const MicroLoopFrame& frame, const TextureBlockValues& block) noexcept;
    float chooseGrainSpeed (float amount, bool allowOctave) noexcept;
    // Accepts fractional positions and is const, so reading leaves historyBuffer and
    // historyWritePos untouched.
    float readHistory (int channel, float position) const noexcept;

    // std::fmod, bit for bit, for the loop's positions: a remainder is exact, so
    // an exact method gives the same value, and this one is several times faster
    // than the library's bit-by-bit loop on the six remainders of every frame.
    static float loopRemainder (float x, float y) noexcept;

    // tanhf, or within three float steps of it, at less latency (the resonators' feedback).
    static float resonatorTanh (float x) noexcept;

    // The sum of the four taps' history reads, tap k at position * speeds[k] +
    // offsets[k] (plus the second channel's shift) wrapped into the span.
    static float resonatorTapSum (const float* history, int length, float position, float span, float start,
                                  const std::array<float, 4>& speeds, const std::array<float, 4>& offsets,
                                  bool shifted) noexcept;

    // Being static, the sizing helpers below take sampleRate and historyLength as arguments rather
    // than reading currentSampleRate or historyBuffer.
    static float amountCurve (float x) noexcept;
    static float slewFade (float fade, bool on, float step) noexcept;
    static float textureFadeStep (double sampleRate) noexcept;
    static int reverseGrainLength (float reverseCurved, float motion, double sampleRate, int historyLength) noexcept;
    static int beatLengthFor (float microAmount, double bpm, double sampleRate, int historyLength) noexcept;
    static int glitchGrainLength (float r1, float glitchCurved, double sampleRate, int historyLength) noexcept;
    static int glitchStartSpan (float glitchCurved, double sampleRate, int historyLength, int grainLength) noexcept;
    static int glitchPause (float r, float glitchCurved, double sampleRate) noexcept;
    static int microLoopLength (int beatLength, float factor, int historyLength) noexcept;
    static int microLoopCrossfadeLength (float microCurved, double sampleRate) noexcept;
    static int microLoopFewestPasses (float microCurved) noexcept;
    static int microLoopPassChoices (float microCurved) noexcept;

    // Analysis feed.
    static float channelLevelDb (const juce::AudioBuffer<float>& buffer, int channel) noexcept;
    static float meterLevelDb (float rmsLevel) noexcept;
    static int spectrumBandBin (int band) noexcept;
    void updateDisplayFeed (const juce::AudioBuffer<float>& buffer) noexcept;

    juce::dsp::Compressor<float> compressor;
    juce::dsp::Chorus<float> chorus;
    juce::Reverb reverb;
    juce::dsp::IIR::Filter<float> lowPassLeft;
    juce::dsp::IIR::Filter<float> lowPassRight;
    juce::dsp::IIR::Filter<float> highPassLeft;
    juce::dsp::IIR::Filter<float> highPassRight;
    // Each pair shares one set, made here once and rewritten in place per block so the audio thread never allocates.
    juce::dsp::IIR::Coefficients<float>::Ptr lowPassCoefficients = shareCoefficients (lowPassLeft, lowPassRight);
    juce::dsp::IIR::Coefficients<float>::Ptr highPassCoefficients = shareCoefficients (highPassLeft, highPassRight);
    juce::AudioBuffer<float> echoBuffer;
    juce::AudioBuffer<float> historyBuffer;

    int echoWritePos = 0;
    int historyWritePos = 0;
    float reverseCounter = 0.0f;
    int loopPos = 0;
    int loopStart = 0;
    // Start, length, speed and direction each keep a prev copy beside the current one, matching
    // MicroLoopFrame's previousPosition and previousGain next to currentGain while crossfading is
    // set.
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
    // Given to resonatorTapSum as its speeds, with tapOffset's zeros as offsets, position 100
    // would read the four taps at 100, 150, 75 and 50, each wrapped into the span.
    std::array<float, 4> tapSpeed { 1.0f, 1.5f, 0.75f, 0.5f };
    // Two slots match the most channels a supported layout carries, since isBusesLayoutSupported
    // accepts only mono or stereo with a matching input.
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

    // 44100 Hz and 120 BPM are only starting values; the static helpers take the rate and tempo as
    // arguments instead of reading these fields.
    double currentSampleRate = 44100.0;
    // The largest block the chain is sized for; 0 until the first prepareToPlay.
    int preparedBlockSize = 0;
    double hostBpm = 120.0;
    double lfoPhase = 0.0;
    std::array<float, 2> dustyHeld {};
    std::array<float, 2> tiltLowState {};
    std::array<float, 2> tiltHighState {};
    int dustyHoldCounter = 0;
    juce::Random random;

    float autoGain = 1.0f;
    // Each smoothed value starts at its parameter's default, which is the value the parameter
    // holds once constructed and what lastFiniteValues records for it in the constructor.
    float smoothedEffort = Parameters::defaultOf<ParamIDs::effort>;
    float smoothedMotion = Parameters::defaultOf<ParamIDs::motion>;
    float smoothedSpace = Parameters::defaultOf<ParamIDs::space>;
    float smoothedGlue = Parameters::defaultOf<ParamIDs::glue>;
    float smoothedWidth = Parameters::defaultOf<ParamIDs::width>;
    float smoothedOutputDb = Parameters::defaultOf<ParamIDs::output>;
    float smoothedMix = Parameters::defaultOf<ParamIDs::mix>;
    float smoothedReverseAmount = Parameters::defaultOf<ParamIDs::reverseAmount>;
    float smoothedGlitchAmount = Parameters::defaultOf<ParamIDs::glitchAmount>;
    float smoothedMicroAmount = Parameters::defaultOf<ParamIDs::microAmount>;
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

    // Each parameter's last finite value, beside the raw value it was read from (see rawValue).
    struct LastFiniteValue
    {
        // Points into apvts, which is declared first and so outlives this vector; the pointer is
        // to const, so an entry can only load the parameter's value, never store it.
        const std::atomic<float>* raw;
        float value;
    };

    // Filled in the constructor with one entry per parameter, in getParameters() order, each
    // starting at the value its parameter held then.
    std::vector<LastFiniteValue> lastFiniteValues;

    // Deletes the copy constructor and copy assignment, and adds JUCE's leak detector, which
    // counts live instances in debug builds.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillobrantineAudioProcessor)
};
