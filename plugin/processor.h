#pragma once

#include <optional>
#include <vector>

#include "../framework/dovetail_dsp.h"
#include "engine.h"
#include "factorypresets.h"
#include "parameters.h"
#include "programbank.h"

// The adapter between a host and the plug-in: it owns the parameter tree, the programs and
// the engine, passes parameter changes to the engine and the current program, and keeps
// the saved state.
class OkavelAudioProcessor : public dovetail_dsp, public juce::StateAcceptance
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
    int getCurrentProgram() override { return bank.current(); }
    void setCurrentProgram (int index) override { bank.select (index); }
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int size) override;
    // Whether the last state loaded read without a failure (the LV2 wrapper asks).
    bool wasLastStateAccepted() const override { return laststateaccepted; }

    // What failed in a load, in the words the message log gives it after
    // loadfailuremessage's lead; nothing when everything read.
    using loadfailure = std::optional<juce::String>;
    // The message log's line for a failed load.
    static juce::String loadfailuremessage (const juce::String& failure) { return "Error loading saved data: " + failure; }

    // Reads a saved state and applies it, as setStateInformation does, which logs what this
    // returns. What was read before a failing line is applied all the same.
    loadfailure loadstate (const void* data, int size);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::String get_preset (int program, char separator) override;
    void set_preset (const juce::String& text, int program, char separator, bool reporterrors) override;

    // What a preset text's load came to. The values are those the text holds, which the
    // program keeps as the parameters clamp them when it is the current one.
    struct presetload
    {
        loadfailure failure;
        std::array<float, potcount> values {};
        std::array<juce::String, potcount> fields; // the value fields as the text writes them
    };
    // Reads a preset text into the program, as set_preset does, which logs the failure when
    // asked to. After a failure the program holds what it held before.
    presetload loadpresettext (const juce::String& text, int program, char separator);
    // Reads a factory preset into the current program as a paste does, and names the program
    // after it; the renaming is an undoable action in the undo manager's current transaction.
    void loadfactorypreset (const factorypreset& preset);

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState& parameters() { return tree; }
    programbank& programs() { return bank; }
    const okavelengine& engine() const { return audio; }
    levelmeter& meter() { return audio.meter(); }

    // The values the pots are heading to and the monitor switch, as the last parameter
    // changes left them; safe to read on any thread (the editor starts from these).
    pluginpreset currentvalues() const;
    float monitortarget() const { return audio.postedmonitor(); }

    // Starts the sub-oscillator at a phase, in cycles; for offline renders, before the first block.
    void setsubphase (double cycles) { audio.setphase (cycles); }

    // Sets a parameter from its normalised value and tells the host.
    void setparameter (const juce::String& id, float normalised);

    // The version of the saved state and preset text this code writes.
    static constexpr int version = 3;

private:
    friend struct okaveltestview;

    potindex potindexof (const juce::String& id) const;
    void applystatevalues (float monitorvalue);

    juce::AudioProcessorValueTreeState tree;
    programbank bank;
    okavelengine audio;
    std::vector<juce::String> listenedparameterids;
    bool laststateaccepted = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OkavelAudioProcessor)
};
