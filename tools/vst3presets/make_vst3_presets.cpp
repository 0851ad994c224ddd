// The second half of the VST3 presets: each state make_preset_states wrote, given to the
// built VST3 bundle through JUCE's VST3 host as a host restores a session, and saved back as
// the host's preset file (Steinberg's layout: the 'VST3' header with the plug-in's class ID,
// the component's state as 'Comp' and the controller's as 'Cont'). What the file holds is
// what the plug-in itself writes as its VST3 state.
// Usage: make_vst3_presets BUNDLE.vst3 STATESDIR OUTDIR   ("Tight kick.vstpreset" and so on)
#include <cstdio>

#include <juce_audio_processors/juce_audio_processors.h>

#include "tools/hosting/openplugin.h"

namespace
{
    int fail (const juce::String& message)
    {
        std::fprintf (stderr, "make_vst3_presets: %s\n", message.toRawUTF8());
        return 1;
    }

    // The plug-in's own state as JUCE's VST3 host stores it in a session: the component's
    // state, base64-encoded, in its XML wrapper.
    juce::MemoryBlock sessionstate (const juce::MemoryBlock& pluginstate)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (pluginstate.toBase64Encoding());
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (state, blob);
        return blob;
    }

    juce::MemoryBlock presetfile (juce::AudioPluginInstance& instance)
    {
        struct visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }
            juce::MemoryBlock preset;
        } v;
        instance.getExtensions (v);
        return v.preset;
    }
}

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: make_vst3_presets BUNDLE.vst3 STATESDIR OUTDIR\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto bundle = here.getChildFile (argv[1]).getFullPathName();
    const auto states = here.getChildFile (argv[2]).findChildFiles (juce::File::findFiles, false, "*.state");
    const auto out = here.getChildFile (argv[3]);
    if (states.isEmpty())
        return fail ("no states in " + juce::String (argv[2]));
    out.deleteRecursively();
    out.createDirectory();

    juce::VST3PluginFormat vst3;
    for (const auto& file : states)
    {
        juce::String error;
        auto instance = openplugin (vst3, bundle, 48000.0, 512, error);
        if (instance == nullptr)
            return fail (error);
        juce::MemoryBlock state;
        if (! file.loadFileAsData (state))
            return fail ("cannot read " + file.getFullPathName());
        const auto session = sessionstate (state);
        instance->setStateInformation (session.getData(), (int) session.getSize());
        const auto preset = presetfile (*instance);
        if (preset.isEmpty())
            return fail ("the VST3 host wrote no preset for " + file.getFileName());
        const auto target = out.getChildFile (file.getFileNameWithoutExtension() + ".vstpreset");
        if (! target.replaceWithData (preset.getData(), preset.getSize()))
            return fail ("cannot write " + target.getFullPathName());
    }
    return 0;
}
