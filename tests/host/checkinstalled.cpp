// Loads an installed Okavel through JUCE's hosting classes, as a host does, and checks that
// it is the expected version and that it processes audio: run where the package is
// installed (the clean-root test), so it takes the plug-in's path or URI on the command line.
//
// Usage: okavel_checkinstalled vst3 BUNDLE [VERSION] | lv2 URI
// Prints one line; exits 0 when the plug-in loads, reports VERSION when given, and adds a
// sub under kicks. (JUCE's LV2 host reports no version: the LV2 data's is checked apart.)
#include <cmath>
#include <cstdio>

#include "tools/hosting/openplugin.h"

namespace
{
    int fail (const juce::String& message)
    {
        std::fprintf (stderr, "okavel_checkinstalled: %s\n", message.toRawUTF8());
        return 1;
    }

    // Kicks in, the output's summed difference from them out; NaN if any sample is not finite.
    double addedbyplugin (juce::AudioPluginInstance& plugin, int blocks, int block, double rate)
    {
        juce::AudioBuffer<float> buffer (2, block), input (2, block);
        juce::MidiBuffer midi;
        double difference = 0;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < block; ++i)
            {
                const double t = (double) ((b * block + i) % (int) (rate / 4)) / rate;
                const auto v = (float) (0.8 * std::exp (-t / 0.08) * std::sin (2 * juce::MathConstants<double>::pi * 60 * t));
                input.setSample (0, i, v);
                input.setSample (1, i, v);
            }
            buffer.makeCopyOf (input, true);
            plugin.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                {
                    if (! std::isfinite (buffer.getSample (c, i)))
                        return std::nan ("");
                    difference += std::abs (buffer.getSample (c, i) - input.getSample (c, i));
                }
        }
        return difference;
    }
}

int main (int argc, char* argv[])
{
    const juce::String format (argc > 1 ? argv[1] : "");
    if (! ((format == "vst3" && (argc == 3 || argc == 4)) || (format == "lv2" && argc == 3)))
        return fail ("usage: okavel_checkinstalled vst3 BUNDLE [VERSION] | lv2 URI");
    const juce::String where (argv[2]), version (argc == 4 ? argv[3] : "");

    const juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioPluginFormat> host;
    if (format == "vst3")
        host = std::make_unique<juce::VST3PluginFormat>();
    else
        host = std::make_unique<juce::LV2PluginFormat>();

    constexpr double rate = 48000.0;
    constexpr int block = 512, blocks = 200;
    juce::String error;
    auto plugin = openplugin (*host, where, rate, block, error);
    if (plugin == nullptr)
        return fail (format + " " + where + ": " + error);

    const auto description = plugin->getPluginDescription();
    if (description.name != "Okavel" || (version.isNotEmpty() && description.version != version))
        return fail (format + " " + where + " is \"" + description.name + "\" version \"" + description.version + "\", expected Okavel " + version);

    const double added = addedbyplugin (*plugin, blocks, block, rate);
    if (! (added > 10.0))
        return fail (format + " " + where + ": the output is " + (std::isnan (added) ? "not finite" : "the input: no sub added"));

    std::printf ("%s %s: %s %s, %d blocks of %d processed, sub added (summed difference %.1f)\n", format.toRawUTF8(), where.toRawUTF8(),
                 description.name.toRawUTF8(), description.version.toRawUTF8(), blocks, block, added);
    return 0;
}
