#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Loads a plug-in through one of JUCE's hosting formats (a VST3 bundle by its path, an LV2
// plug-in by its URI) and prepares it for stereo at `rate` with blocks of up to `block`
// samples. On failure: nullptr, with the reason in `error`.
inline std::unique_ptr<juce::AudioPluginInstance> openplugin (juce::AudioPluginFormat& host, const juce::String& fileorid, double rate, int block,
                                                              juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    host.findAllTypesForFile (found, fileorid);
    if (found.isEmpty())
    {
        error = host.getName() + " finds no plug-in in " + fileorid;
        return nullptr;
    }
    auto instance = host.createInstanceFromDescription (*found[0], rate, block, error);
    if (instance != nullptr)
    {
        instance->setPlayConfigDetails (2, 2, rate, block);
        instance->prepareToPlay (rate, block);
    }
    return instance;
}
