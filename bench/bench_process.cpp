/*
 * Measures what processBlock costs across sample rates and block sizes, at default settings, with
 * the frequency changing every block, and with the monitor on. The registered functions only
 * choose a scenario; one shared routine prepares a processor, feeds it looped input and turns the
 * iteration count into time per frame and a realtime factor.
 */
#include <benchmark/benchmark.h>

#include "tests/support/harness.h"

namespace
{
    enum class scenario { defaults, frequencyautomated, monitoron };

    // A minute of kicks: the envelope never rests, so the oscillator always runs.
    // Arguments: sample rate, block size.
    void run (benchmark::State& state, scenario what)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const double rate = (double) state.range (0);
        const int blocksize = (int) state.range (1);
        OkavelAudioProcessor p;
        if (what == scenario::monitoron)
            p.parameters().getParameter ("monitor")->setValueNotifyingHost (1.0f);
        p.prepareToPlay (rate, blocksize);
        // The length and the last argument scale with the rate (11025 at 44.1 kHz, 12000 at 48
        // kHz), so the input keeps the same timing at every rate.
        auto source = harness::kicks (2, (int) rate * 60, (float) rate, (int) (rate / 4.0));

        juce::AudioBuffer<float> buffer (2, blocksize);
        juce::MidiBuffer midi;
        auto* freq = p.parameters().getParameter ("freq");
        size_t position = 0, block = 0;
        const size_t total = source[0].size();

        for (auto _ : state)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, source[(size_t) c].data() + position, blocksize);
            // Steps through 0, 0.01 and so on to 0.99, then jumps back to 0. The notification is
            // part of the measured time; the lookup of the parameter, done once before the loop,
            // is not.
            if (what == scenario::frequencyautomated)
                freq->setValueNotifyingHost ((float) (block % 100) / 100.0f);
            p.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            // Moves on only if the block after this one fits whole, otherwise starts over. At 44.1
            // kHz with 512 frames the last start is 2644992, and the final 496 of 2646000 samples
            // go unused.
            position = position + 2 * (size_t) blocksize <= total ? position + (size_t) blocksize : 0;
            ++block;
        }

        const auto frames = (double) state.iterations() * blocksize;
        state.counters["time_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["realtime_factor"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
    }

    void processblock_defaults (benchmark::State& state) { run (state, scenario::defaults); }
    void processblock_frequency_automated (benchmark::State& state) { run (state, scenario::frequencyautomated); }
    void processblock_monitor_on (benchmark::State& state) { run (state, scenario::monitoron); }

    // Gives nine runs per scenario. The order inside Args matters: run reads the rate as range (0)
    // and the block size as range (1).
    void matrix (benchmark::internal::Benchmark* b)
    {
        for (int rate : { 44100, 48000, 96000 })
            for (int block : { 32, 512, 4096 })
                b->Args ({ rate, block });
        b->ArgNames ({ "rate", "block" })->MinTime (0.5);
    }
}

BENCHMARK (processblock_defaults)->Apply (matrix);
BENCHMARK (processblock_frequency_automated)->Apply (matrix);
BENCHMARK (processblock_monitor_on)->Apply (matrix);
BENCHMARK_MAIN();
