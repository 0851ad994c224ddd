#include "processor.h"

#include "editor.h"

#include <cmath>

OkavelAudioProcessor::OkavelAudioProcessor()
    : dovetail_dsp (BusesProperties()
                        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                        .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                    &parameters),
      parameters (*this, &undomanager, "Parameters", create_parameters())
{
    // Until the host prepares us the filter must still hold defined coefficients and memory.
    filter.setup (samplerate, 1000.0f, 1.0f / std::sqrt (2.0f));
    setfiltercutoff (state.values[potlowpass]);
    filter.reset();

    init_settings();

    for (int i = 0; i < getNumPrograms(); ++i)
        presets[(size_t) i].name = "Program " + juce::String (i + 1);

    for (int k = 0; k < paramcount; ++k)
    {
        auto& p = params.pots[(size_t) k];
        p.name = potdescriptions[(size_t) k].name;
        p.id = potdescriptions[(size_t) k].id;
        p.smoothtime = potdescriptions[(size_t) k].smoothtime;
        p.minimumvalue = 0.0f;
        p.maximumvalue = 1.0f;
        p.defaultvalue = presets[0].value (k);
    }

    for (int k = 0; k < paramcount; ++k)
    {
        auto& p = params.pots[(size_t) k];
        const float v = p.denormalise (parameters.getParameter (p.id)->getValue());
        state.values[(size_t) k] = v;
        if (p.smoothtime > 0.0f)
            p.smooth.setcurrentandtarget (v);
        handoff.potvalues[(size_t) k].store (v);
        parameters.addParameterListener (p.id, this);
        listenedparameterids.push_back (p.id);
    }

    const float m = parameters.getParameter (monitorid)->getValue() > 0.5f ? 1.0f : 0.0f;
    params.monitor = m;
    params.monitorsmooth.setcurrentandtarget (m);
    handoff.monitortarget.store (m);
    monitormix.store (m);
    parameters.addParameterListener (monitorid, this);
    listenedparameterids.push_back (monitorid);
}

OkavelAudioProcessor::~OkavelAudioProcessor()
{
    for (const auto& id : listenedparameterids)
        parameters.removeParameterListener (id, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout OkavelAudioProcessor::create_parameters()
{
    return makeparameterlayout();
}

bool OkavelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.isEmpty())
        return false;
    const auto in = layouts.getMainInputChannelSet();
    if (layouts.getMainOutputChannelSet() != in)
        return false;
    return in.size() > 0;
}

void OkavelAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    samplesperblock = samplesPerBlock;
    samplerate = (float) sampleRate;
    if (samplesPerBlock < 1)
        return;

    applyparameterchanges();

    for (auto& p : params.pots)
        if (p.smoothtime > 0.0f)
            p.smooth.reset (p.smoothtime, samplerate);
    params.monitorsmooth.reset (monitorsmoothtime, samplerate);

    const int rate = (int) samplerate;
    follower.setattack (curves::attackms (state.values[potattack]), rate);
    follower.setrelease (curves::releasems (state.values[potrelease]), rate);
    follower.setthreshold (curves::thresholdgain (state.values[potthreshold]), rate);

    filter.setup ((double) samplerate, filter.getcutoff(), 1.0f / std::sqrt (2.0f));
    setfiltercutoff (state.values[potlowpass]);
    filter.reset();
}

void OkavelAudioProcessor::setfiltercutoff (float v)
{
    // At rates below 40 kHz the top of the range reaches half the sample rate, where the
    // filter's tan() prewarp blows up; stay just below it.
    const float hz = (float) curves::cutoffhz (v);
    filter.setcutoff (std::min (hz, 0.49f * samplerate));
}

int OkavelAudioProcessor::potindexof (const juce::String& id) const
{
    for (int k = 0; k < paramcount; ++k)
        if (params.pots[(size_t) k].id == id)
            return k;
    return -1;
}

void OkavelAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == monitorid)
    {
        handoff.postmonitor (newValue > 0.5f ? 1.0f : 0.0f);
        return;
    }

    const int k = potindexof (parameterID);
    if (k < 0)
        return;

    handoff.postpot (k, newValue);

    if ((double) glideprogress.load() < 0.001 || knobheld[(size_t) k].load())
    {
        const int program = currentprogram.load();
        if (validprogram (program))
            presets[(size_t) program].setvalue (k, newValue);
    }
}

void OkavelAudioProcessor::applyparameterchanges()
{
    const auto changed = handoff.changed.exchange (0, std::memory_order_acquire);
    const auto jumps = handoff.jumps.exchange (0, std::memory_order_acquire);
    if ((changed | jumps) == 0)
        return;

    const int rate = (int) samplerate;
    for (int k = 0; k < paramcount; ++k)
    {
        const auto bit = 1u << k;
        if (((changed | jumps) & bit) == 0)
            continue;

        const float v = handoff.potvalue (k);
        auto& p = params.pots[(size_t) k];
        if (p.smoothtime > 0.0f)
        {
            if ((jumps & bit) != 0)
            {
                p.smooth.setcurrentandtarget (v);
                state.values[(size_t) k] = v;
            }
            else
            {
                p.smooth.settarget (v);
            }
            continue;
        }

        state.values[(size_t) k] = v;
        switch (k)
        {
            case potattack: follower.setattack (curves::attackms (v), rate); break;
            case potrelease: follower.setrelease (curves::releasems (v), rate); break;
            case potthreshold: follower.setthreshold (curves::thresholdgain (v), rate); break;
            case potlowpass: setfiltercutoff (v); break;
            default: break;
        }
    }

    const auto monitorbit = 1u << enginehandoff::monitorbit;
    if (((changed | jumps) & monitorbit) != 0)
    {
        const float target = handoff.monitor();
        if ((jumps & monitorbit) != 0)
        {
            params.monitorsmooth.setcurrentandtarget (target);
            params.monitor = target;
        }
        else
        {
            params.monitorsmooth.settarget (target);
        }
    }
}

pluginpreset OkavelAudioProcessor::currentvalues() const
{
    pluginpreset p;
    for (int k = 0; k < potcount; ++k)
        p.values[(size_t) k] = handoff.potvalue (k);
    return p;
}

pluginparams OkavelAudioProcessor::paramsnapshot() const
{
    pluginparams copy;
    for (int k = 0; k < potcount; ++k)
    {
        const auto& from = params.pots[(size_t) k];
        auto& to = copy.pots[(size_t) k];
        to.name = from.name;
        to.id = from.id;
        to.minimumvalue = from.minimumvalue;
        to.maximumvalue = from.maximumvalue;
        to.defaultvalue = from.defaultvalue;
        to.smoothtime = from.smoothtime;
        to.smooth.setcurrentandtarget (handoff.potvalue (k));
    }
    const float m = handoff.monitor();
    copy.monitor = monitormix.load();
    copy.monitorsmooth.setcurrentandtarget (m);
    return copy;
}

void OkavelAudioProcessor::setparameter (const juce::String& id, float normalised)
{
    if (auto* parameter = parameters.getParameter (id))
        parameter->setValueNotifyingHost (normalised);
}

juce::AudioProcessorEditor* OkavelAudioProcessor::createEditor()
{
    return new OkavelAudioProcessorEditor (*this, currentvalues(), paramsnapshot());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OkavelAudioProcessor();
}
