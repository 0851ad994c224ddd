// The built bundles, loaded through JUCE's hosting classes, process without allocating or
// locking a mutex, while the host changes parameters between blocks. An allocation counts
// when any code of the bundle's library is on the stack: to a host, the format wrapper
// compiled into the library is the plug-in too. JUCE's hosting classes (this test's host)
// and JUCE's plug-in wrappers take their own locks around each block, so a lock counts only
// with the plug-in's own functions on the stack, found from the library's symbol table.
#include <algorithm>
#include <cmath>
#include <link.h>

#include <gtest/gtest.h>

#include "tests/host/loadbundle.h"
#include "tests/support/audiothreadwatch.h"

namespace
{
    // Address ranges, relative to the library's load address, of the plug-in's own functions,
    // and of all the library's code.
    std::vector<std::pair<uintptr_t, uintptr_t>> ownranges;
    uintptr_t librarybase = 0;
    std::vector<std::pair<uintptr_t, uintptr_t>> libraryranges;

    bool inlibrary (void* const* frames, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto at = reinterpret_cast<uintptr_t> (frames[i]) - 1 - librarybase;
            for (const auto& [start, end] : libraryranges)
                if (at >= start && at < end)
                    return true;
        }
        return false;
    }

    bool owncode (void* const* frames, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto at = reinterpret_cast<uintptr_t> (frames[i]) - 1 - librarybase;
            auto it = std::upper_bound (ownranges.begin(), ownranges.end(), std::make_pair (at, UINTPTR_MAX));
            if (it != ownranges.begin() && at < std::prev (it)->second)
                return true;
        }
        return false;
    }

    juce::String libraryof (bundle which)
    {
        return which == bundle::vst3 ? juce::String (OKAVEL_VST3_BUNDLE) + "/Contents/x86_64-linux/Okavel.so"
                                     : juce::String (OKAVEL_LV2_BUNDLE) + "/libOkavel.so";
    }

    // Reads the library's function symbols with nm and keeps the plug-in's own.
    void findowncode (const juce::String& library)
    {
        juce::ChildProcess nm;
        ASSERT_TRUE (nm.start (juce::StringArray { "nm", "-C", "-S", "--defined-only", library }));
        const auto listing = juce::StringArray::fromLines (nm.readAllProcessOutput());
        const char* prefixes[] = {
            "OkavelAudioProcessor::", "okavelengine", "envelopefollower", "sidechainfilter", "enginehandoff", "linearsmoother", "levelmeter",
            "suboscillator",          "programbank",  "pluginpreset",     "curves::",        "dovetail_"
        };
        ownranges.clear();
        for (const auto& line : listing)
        {
            const auto fields = juce::StringArray::fromTokens (line, " ", "");
            if (fields.size() < 4 || ! juce::String ("tTwW").containsChar (fields[2][0]))
                continue;
            const auto name = fields.joinIntoString (" ", 3);
            if (std::none_of (std::begin (prefixes), std::end (prefixes), [&] (const char* p) { return name.startsWith (p); }))
                continue;
            const auto start = (uintptr_t) fields[0].getHexValue64(), size = (uintptr_t) fields[1].getHexValue64();
            ownranges.emplace_back (start, start + size);
        }
        std::sort (ownranges.begin(), ownranges.end());

        struct search
        {
            std::string path;
            uintptr_t base = 0;
            std::vector<std::pair<uintptr_t, uintptr_t>> code {};
        } s { library.toStdString() };
        dl_iterate_phdr (
            [] (dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<search*> (data);
            if (info->dlpi_name != nullptr && s->path == info->dlpi_name)
            {
                s->base = info->dlpi_addr;
                for (int i = 0; i < info->dlpi_phnum; ++i)
                    if (const auto& h = info->dlpi_phdr[i]; h.p_type == PT_LOAD && (h.p_flags & PF_X) != 0)
                        s->code.emplace_back (h.p_vaddr, h.p_vaddr + h.p_memsz);
            }
            return 0;
            },
            &s);
        librarybase = s.base;
        libraryranges = s.code;
    }

    class HostedRealTime : public ::testing::TestWithParam<bundle>
    {};

    TEST_P (HostedRealTime, ProcessingNeitherAllocatesNorLocks)
    {
        auto p = loadbundle (GetParam());
        ASSERT_NE (p, nullptr);
        ASSERT_TRUE (audiothreadwatch::selftest()) << "the counters do not see allocations and locks";
        findowncode (libraryof (GetParam()));
        ASSERT_GT (ownranges.size(), 20u);
        ASSERT_NE (librarybase, 0u) << "library not found among the loaded objects";
        ASSERT_FALSE (libraryranges.empty());

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        auto fill = [&] (int block) {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                {
                    const int t = (block * 512 + i) % 12000;
                    buffer.setSample (c, i, 0.8f * std::exp (-(float) t / 4000.0f) * std::sin (0.00785f * (float) t));
                }
        };
        // The first blocks may set things up; what counts is the steady state after them.
        for (int b = 0; b < 8; ++b)
        {
            fill (b);
            p->processBlock (buffer, midi);
        }

        audiothreadwatch::countonlywhen (owncode, owncode);
        // The filter does see the plug-in's own code: saving the state builds text.
        audiothreadwatch::allocations = 0;
        {
            const audiothreadwatch::watch w;
            juce::MemoryBlock state;
            p->getStateInformation (state);
        }
        EXPECT_GT (audiothreadwatch::allocations.load(), 0) << "the plug-in's own code is not recognised on the stack";

        audiothreadwatch::countonlywhen (inlibrary, owncode);
        auto& parameters = p->getParameters();
        int allocations = 0, locks = 0;
        for (int b = 0; b < 300; ++b)
        {
            fill (b);
            // Every parameter (the format's bypass too) moves now and then, as automation would.
            parameters[b % parameters.size()]->setValue ((float) ((b * 37) % 101) / 100.0f);
            audiothreadwatch::allocations = 0;
            audiothreadwatch::locks = 0;
            {
                const audiothreadwatch::watch w;
                p->processBlock (buffer, midi);
            }
            allocations += audiothreadwatch::allocations.load();
            locks += audiothreadwatch::locks.load();
        }
        audiothreadwatch::countonlywhen (nullptr, nullptr);
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (locks, 0);
    }

    // As a validator does: prepare at every rate and block size in turn, process a few blocks
    // after each. JUCE's LV2 host makes a new instance and restores its state at each prepare,
    // so this also covers the first blocks after a restore. The host's own allocations do not
    // count (its queue of the plug-in's outgoing messages grows while no message loop drains
    // it), only those with the bundle's code on the stack.
    TEST_P (HostedRealTime, NoAllocationAfterAnyPrepare)
    {
        auto p = loadbundle (GetParam());
        ASSERT_NE (p, nullptr);
        findowncode (libraryof (GetParam()));
        ASSERT_NE (librarybase, 0u);
        juce::MidiBuffer midi;
        audiothreadwatch::countonlywhen (inlibrary, owncode);
        for (double rate : { 44100.0, 48000.0, 96000.0 })
            for (int block : { 64, 128, 256, 512, 1024 })
            {
                p->releaseResources();
                p->prepareToPlay (rate, block);
                juce::AudioBuffer<float> buffer (2, block);
                audiothreadwatch::allocations = 0;
                audiothreadwatch::locks = 0;
                for (int b = 0; b < 40; ++b)
                {
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < block; ++i)
                            buffer.setSample (c, i, 0.5f * std::sin (0.01f * (float) (b * block + i)));
                    const audiothreadwatch::watch w;
                    p->processBlock (buffer, midi);
                }
                EXPECT_EQ (audiothreadwatch::allocations.load(), 0) << rate << " Hz, block " << block;
                EXPECT_EQ (audiothreadwatch::locks.load(), 0) << rate << " Hz, block " << block;
            }
        audiothreadwatch::countonlywhen (nullptr, nullptr);
    }

    INSTANTIATE_TEST_SUITE_P (Bundles, HostedRealTime, ::testing::Values (bundle::vst3, bundle::lv2),
                              [] (const auto& info) { return info.param == bundle::vst3 ? std::string ("VST3") : std::string ("LV2"); });
}
