#pragma once

#include <array>
#include <atomic>

#include "../framework/dovetail_dsp.h"
#include "enginehandoff.h"
#include "envelopefollower.h"
#include "parameters.h"
#include "programbank.h"
#include "sidechainfilter.h"

class OkavelAudioProcessor : public dovetail_dsp, public juce::Timer
{
public:
    OkavelAudioProcessor();
    ~OkavelAudioProcessor() override;

    const juce::String getName() const override { return "Okavel"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return programcount; }
    int getCurrentProgram() override { return currentprogram.load(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int size) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::String get_preset (int program, char separator) override;
    void set_preset (const juce::String& text, int program, char separator, bool reporterrors) override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    juce::AudioProcessorValueTreeState::ParameterLayout create_parameters();

    // The values the pots are heading to and the monitor switch, as the last parameter
    // changes left them; safe to read on any thread (the editor starts from these).
    pluginpreset currentvalues() const;
    pluginparams paramsnapshot() const;

    // Sets a parameter from its normalised value and tells the host.
    void setparameter (const juce::String& id, float normalised);

    juce::AudioProcessorValueTreeState parameters;

    std::atomic<float> amplitude_sum { 0.0f };
    std::atomic<int> amplitude_count { 0 };

    int version = 3;
    int paramcount = potcount;

    // Engine values: owned by the audio thread once processing runs. Other threads post
    // changes through `handoff`; prepareToPlay applies them when no block is running.
    pluginpreset state;
    pluginparams params;

    std::array<std::atomic<bool>, potcount> knobheld {};
    std::atomic<int> currentprogram { 0 };
    std::array<programslot, programcount> presets;
    std::array<float, potcount> glidevalues {};
    std::atomic<float> glideprogress { 0.0f };

    double phase = 0.0;
    EnvelopeFollower follower;
    sidechainfilter filter;
    int channelcount = 0;
    int samplesperblock = 0;
    float samplerate = 44100.0f;

    enginehandoff handoff;

    // The monitor mix the render loop reached at the end of its last block.
    std::atomic<float> monitormix { 0.0f };

    static bool validprogram (int index) { return index >= 0 && index < programcount; }

    // Applies posted parameter changes to the engine; audio thread, or while no block runs.
    void applyparameterchanges();

private:
    int potindexof (const juce::String& id) const;
    void rendersample (float* const* channels, int n, int i, float& sum, int& count, float countlimit, bool lowpassed);
    void rendersteady (float* const* channels, int n, int start, int end, float& sum, int& count, float countlimit, bool lowpassed);

    struct steadyrun
    {
        float m = 0.0f;
        double wet = 0.0, dry = 0.0, keep = 1.0, increment = 0.0;
        bool lowpassed = true;
    };
    // The monitor switch settles at off or on; anything else is a mix kept general.
    enum class monitormode { off, on, mixed };
    template <bool counting>
    void rendersteadycounting (float* const* channels, int n, int start, int end, const steadyrun& run, float& sum);
    // One function per loop: inlined together into one large function, the loops competed
    // for registers and spilled their constants.
    template <int fixedchannels, monitormode mode, bool counting>
    [[gnu::noinline]] void rendersteadyfor (float* const* channels, int n, int start, int end, const steadyrun& run, float& sum);
    void setfiltercutoff (float v);
    // Stops a running program glide where it is; the pots keep their present values.
    void endglide();
    void applystatevalues (float monitorvalue);
    juce::String readstate (const juce::String& text, float& monitorvalue);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OkavelAudioProcessor)
};
