#include <benchmark/benchmark.h>

#include "tests/support/harness.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blocksize = 512;

    // A minute of kicks: the envelope never rests, so the oscillator always runs.
    void run (benchmark::State& state, bool automatefrequency)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        OkavelAudioProcessor p;
        p.prepareToPlay (rate, blocksize);
        auto source = harness::kicks (2, (int) rate * 60, (float) rate, 12000);

        juce::AudioBuffer<float> buffer (2, blocksize);
        juce::MidiBuffer midi;
        auto* freq = p.parameters.getParameter ("freq");
        size_t position = 0, block = 0;
        const size_t total = source[0].size();

        for (auto _ : state)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, source[(size_t) c].data() + position, blocksize);
            if (automatefrequency)
                freq->setValueNotifyingHost ((float) (block % 100) / 100.0f);
            p.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            position = position + 2 * blocksize <= total ? position + blocksize : 0;
            ++block;
        }

        const auto frames = (double) state.iterations() * blocksize;
        state.counters["time_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["realtime_factor"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
    }

    void processblock_defaults (benchmark::State& state) { run (state, false); }
    void processblock_frequency_automated (benchmark::State& state) { run (state, true); }
}

BENCHMARK (processblock_defaults)->MinTime (2.0);
BENCHMARK (processblock_frequency_automated)->MinTime (2.0);
BENCHMARK_MAIN();
