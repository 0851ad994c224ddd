#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

#include "tools/hosting/openplugin.h"

enum class bundle { vst3, lv2 };

// The bundles this platform's build makes: Windows hosts load VST3 only.
inline std::vector<bundle> builtbundles()
{
#ifdef OKAVEL_LV2_BUNDLE
    return { bundle::vst3, bundle::lv2 };
#else
    return { bundle::vst3 };
#endif
}

inline std::string bundlename (bundle which) { return which == bundle::vst3 ? "VST3" : "LV2"; }

// A bundle's path as the build names it: absolute, or (in the Windows build, whose tests run
// under Wine, where the build machine's paths lie on another drive) relative to the folder of
// the test executable.
inline juce::String builtpath (const char* path)
{
    const auto native = juce::String (path).replaceCharacter ('/', juce::File::getSeparatorChar());
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile (native).getFullPathName();
}

// Loads the built VST3 or LV2 bundle through JUCE's hosting classes and prepares it for
// stereo at `rate` with blocks of up to `block` samples.
inline std::unique_ptr<juce::AudioPluginInstance> loadbundle (bundle which, double rate = 48000.0, int block = 512)
{
    std::unique_ptr<juce::AudioPluginFormat> host;
    juce::String fileorid;
    if (which == bundle::vst3)
    {
        host = std::make_unique<juce::VST3PluginFormat>();
        fileorid = builtpath (OKAVEL_VST3_BUNDLE);
    }
#ifdef OKAVEL_LV2_BUNDLE
    else
    {
        // The test main's temporary HOME keeps a copy installed in ~/.lv2 out of the way;
        // JUCE's LV2 host ignores LV2_PATH, so search the bundle's folder and pick ours by URI.
        host = std::make_unique<juce::LV2PluginFormat>();
        const juce::File lv2 (OKAVEL_LV2_BUNDLE);
        const auto ids = host->searchPathsForPlugins (juce::FileSearchPath (lv2.getParentDirectory().getFullPathName()), false, false);
        EXPECT_TRUE (ids.contains (OKAVEL_LV2URI)) << ids.joinIntoString (" ");
        fileorid = OKAVEL_LV2URI;
    }
#endif

    juce::String error;
    auto instance = openplugin (*host, fileorid, rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
