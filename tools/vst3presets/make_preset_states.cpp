// The first half of the VST3 presets: for each factory preset, the plug-in's saved state
// once the preset is loaded into a new instance's current program, as the editor's Presets
// menu loads it (so the program carries the preset's name). make_vst3_presets hands these to
// the VST3 bundle itself; this half runs the plug-in's code directly, which a program
// hosting the bundle through JUCE cannot link beside JUCE's hosting classes.
// Usage: make_preset_states OUTDIR   (writes "Tight kick.state" and so on)
#include <cstdio>

#include "plugin/processor.h"

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_preset_states OUTDIR\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.deleteRecursively();
    folder.createDirectory();
    for (const auto& preset : factorypresets())
    {
        OkavelAudioProcessor processor;
        processor.loadfactorypreset (preset);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto file = folder.getChildFile (preset.name + ".state");
        if (! file.replaceWithData (state.getData(), state.getSize()))
        {
            std::fprintf (stderr, "make_preset_states: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
    }
    return 0;
}
