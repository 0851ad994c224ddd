// A hundred instances in one process: resident memory each, and the cost of processing
// them all, as a session with the plug-in on many tracks would.
#include <fstream>

#include <benchmark/benchmark.h>

#include "tests/support/harness.h"

namespace
{
    double residentbytes()
    {
        // The second number is the resident page count; the first is read only to get past it.
        // Pages are counted as 4096 bytes. If nothing can be read, resident is 0 and so is the
        // result.
        std::ifstream statm ("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return (double) resident * 4096.0;
    }

    void hundred_instances (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        constexpr int count = 100, blocksize = 512;
        std::vector<std::unique_ptr<OkavelAudioProcessor>> instances;
        const double before = residentbytes();
        for (int i = 0; i < count; ++i)
        {
            instances.push_back (std::make_unique<OkavelAudioProcessor>());
            instances.back()->prepareToPlay (48000.0, blocksize);
        }
        // Taken before the input and buffers below are allocated, so they do not count. Anything
        // the instances share is spread over all hundred.
        const double perinstance = (residentbytes() - before) / count;

        const auto source = harness::kicks (2, blocksize * 90, 48000.0f, 12000);
        juce::AudioBuffer<float> buffer (2, blocksize);
        juce::MidiBuffer midi;
        size_t block = 0;
        for (auto _ : state)
        {
            for (auto& p : instances)
            {
                // Refilled for each instance, because processBlock works in place and the next one
                // would otherwise get processed sound. The input is 90 blocks long, so the last
                // offset, 89 * 512, still leaves exactly one block.
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, source[(size_t) c].data() + (block % 90) * blocksize, blocksize);
                p->processBlock (buffer, midi);
            }
            ++block;
        }
        // Frames count once per round, not once per instance, so a realtime factor of 2 means all
        // hundred together need half the time the audio lasts.
        const auto frames = (double) state.iterations() * blocksize;
        state.counters["resident_kib_per_instance"] = perinstance / 1024.0;
        state.counters["time_per_block_of_all_100"] =
            benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["realtime_factor_all_100"] = benchmark::Counter (frames / 48000.0, benchmark::Counter::kIsRate);
    }
}

// A fixed count: 2000 blocks of 512 frames are about 21 s of audio at 48 kHz.
BENCHMARK (hundred_instances)->Iterations (2000);
