// Writes the LV2 bundle that offers the preset library in hosts' preset menus: for each
// preset text file, its values as the control ports take them, converted by the plug-in's
// own parameters, so loading the preset in a host sets what pasting the file sets.
// Usage: make_lv2_presets OUTDIR FILE.txt...   (a file's name is the preset's: tight-kick.txt
// is "Tight kick")
#include <cstdio>

#include "framework/dovetail_unitsparameter.h"
#include "plugin/factorypresets.h"
#include "plugin/parameters.h"
#include "render/presetfile.h"

namespace
{
    const juce::String pluginuri = JucePlugin_LV2URI;
    const juce::String prefixes = "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n";

    // Stable across install places: hosts keep a chosen preset's URI in their sessions.
    juce::String preseturi (const juce::String& name) { return pluginuri + "/preset/" + name; }

    bool write (const juce::File& file, const juce::String& text)
    {
        if (file.replaceWithText (text, false, false, "\n"))
            return true;
        std::fprintf (stderr, "make_lv2_presets: cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
}

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: make_lv2_presets OUTDIR FILE.txt...\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    bundle.deleteRecursively();
    bundle.createDirectory();

    auto manifest = prefixes;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String path = juce::String::fromUTF8 (argv[i]);
        OkavelAudioProcessor processor;
        juce::String error;
        if (! loadpresetfile (processor, path, error))
        {
            std::fprintf (stderr, "make_lv2_presets: %s\n", error.toRawUTF8());
            return 1;
        }
        const auto name = presetname (path);
        auto ttl = prefixes + "<" + preseturi (name) + ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" + pluginuri + "> ;\n\trdfs:label \""
                   + presetlabel (name) + "\" ;\n\tlv2:port";
        juce::StringArray ports;
        for (const auto& row : parametertable)
        {
            if (row.isswitch())
                continue; // preset text has no monitor value: loading a preset leaves it alone
            auto* param = processor.parameters().getParameter (row.id);
            const auto* units = dynamic_cast<dovetail_unitsparameter*> (param);
            jassert (units != nullptr);
            ports.add ("\t\t[ lv2:symbol \"" + juce::String (row.id) + "\" ; pset:value "
                       + juce::String (units->toPortValue (param->getValue()), 6, false) + " ]");
        }
        ttl << "\n" << ports.joinIntoString (" ,\n") << " .\n";
        if (! write (bundle.getChildFile (name + ".ttl"), ttl))
            return 1;
        manifest << "<" << preseturi (name) << ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" << pluginuri << "> ;\n\trdfs:seeAlso <" << name
                 << ".ttl> .\n\n";
    }
    return write (bundle.getChildFile ("manifest.ttl"), manifest) ? 0 : 1;
}
