#include "processor.h"

#include "editor.h"

OkavelAudioProcessor::OkavelAudioProcessor()
    : dovetail_dsp (
        BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true).withOutput ("Output", juce::AudioChannelSet::stereo(), true),
        &tree),
      tree (*this, &undomanager, "Parameters", makeparameterlayout()),
      bank (undomanager, [this] (potindex pot, float value) { setparameter (potfacts (pot).id, value); })
{
    init_settings();

    // An LV2 host sets its control ports after the plug-in is prepared and has them read at
    // the first run, as the values that run starts from: ramping there from the defaults
    // would make a render of set values differ from the same render with those values set
    // before preparing. Every other host's change after preparing ramps.
    audio.landchangesuntilfirstblock (wrapperType == wrapperType_LV2);

    for (const auto& row : parametertable)
    {
        tree.addParameterListener (row.id, this);
        listenedparameterids.push_back (row.id);
    }
}

OkavelAudioProcessor::~OkavelAudioProcessor()
{
    // The glide's and the parameter tree's timers must not fire into members being destroyed.
    hold_message_thread_while_destroyed();
    for (const auto& id : listenedparameterids)
        tree.removeParameterListener (id, this);
}

// Input and output must have the same, non-empty channel set: mono to mono passes, mono to stereo
// does not.
bool OkavelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.isEmpty())
        return false;
    const auto in = layouts.getMainInputChannelSet();
    if (layouts.getMainOutputChannelSet() != in)
        return false;
    return in.size() > 0;
}

void OkavelAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock) { audio.prepare (sampleRate, samplesPerBlock); }

void OkavelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumChannels();
    const int length = buffer.getNumSamples();
    if (n == 0 || length == 0)
        return;

    // Output channels without an input can hold leftover data, which must not be taken for signal.
    // The c < n test covers a buffer with fewer channels than the bus layout.
    for (int c = getTotalNumInputChannels(); c < getTotalNumOutputChannels() && c < n; ++c)
        buffer.clear (c, 0, length);

    audio.process (buffer.getArrayOfWritePointers(), n, length);
}

potindex OkavelAudioProcessor::potindexof (const juce::String& id) const
{
    const controlindex control = controlofid (id.toRawUTF8());
    return control == notacontrol ? notapot : potof (control);
}

void OkavelAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == monitorid)
    {
        audio.postmonitor (newValue > 0.5f ? 1.0f : 0.0f);
        return;
    }

    const potindex k = potindexof (parameterID);
    if (k == notapot)
        return;

    audio.post (k, newValue);
    bank.potchanged (k, newValue);
}

pluginpreset OkavelAudioProcessor::currentvalues() const
{
    pluginpreset p;
    for (const potindex k : allpots)
        p.values[(size_t) k] = audio.posted (k);
    return p;
}

void OkavelAudioProcessor::setparameter (const juce::String& id, float normalised)
{
    // An unknown id gives null and is ignored. The value must already lie in 0..1.
    if (auto* parameter = tree.getParameter (id))
        parameter->setValueNotifyingHost (normalised);
}

const juce::String OkavelAudioProcessor::getProgramName (int index) { return programbank::valid (index) ? bank.name (index) : juce::String(); }

void OkavelAudioProcessor::changeProgramName (int index, const juce::String& name)
{
    if (programbank::valid (index))
        bank.rename (index, name);
}

juce::AudioProcessorEditor* OkavelAudioProcessor::createEditor() { return new OkavelAudioProcessorEditor (*this); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new OkavelAudioProcessor(); }
