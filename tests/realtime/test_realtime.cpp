#include <gtest/gtest.h>

#include "tests/support/audiothreadwatch.h"
#include "tests/support/harness.h"
#include "tests/support/testview.h"

namespace
{
    // Process blocks with parameter changes landing on the audio thread (our listener),
    // across a program glide, a monitor switch and every parameter's range.
    TEST (RealTime, ProcessBlockNeitherAllocatesNorLocks)
    {
        OkavelAudioProcessor p;
        p.prepareToPlay (48000, 512);
        auto source = harness::kicks (2, 48000, 48000.0f);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        ASSERT_TRUE (audiothreadwatch::selftest()) << "the counters do not see allocations and locks";

        p.programs().setvalue (4, potfreq, 0.0f);
        std::vector<juce::String> ids;
        for (const auto& row : parametertable)
            ids.emplace_back (row.id);
        for (int b = 0; b < 400; ++b)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, source[(size_t) c].data() + (b % 90) * 512, 512);
            if (b == 50)
                p.setCurrentProgram (4);
            if (b >= 50 && okaveltestview::glidetimerrunning (p))
                p.programs().glidestep(); // the glide, as the message thread would run it between blocks

            const audiothreadwatch::watch w;
            p.parameterChanged (ids[(size_t) b % ids.size()], (float) ((b * 37) % 101) / 100.0f);
            p.processBlock (buffer, midi);
        }
        EXPECT_EQ (audiothreadwatch::allocations.load(), 0);
        EXPECT_EQ (audiothreadwatch::locks.load(), 0);
    }
}
