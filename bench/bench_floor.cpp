// The floor (bench/floorloop.h) alone, and block by block against the engine.
#include <chrono>

#include <benchmark/benchmark.h>

#include "bench/floorloop.h"
#include "tests/support/harness.h"

namespace
{
    constexpr int blocksize = 512;
    constexpr double rate = floorloop::rate;

    // kIsRate divides a count by the measured time, and kInvert turns that into time per item, so
    // the first counter reads as seconds per stereo frame. The second divides seconds of audio by
    // seconds spent: 10 means ten times faster than playback.
    void perframe (benchmark::State& state, double frames)
    {
        state.counters["time_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["realtime_factor"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
    }

    void floor_stereo_48k (benchmark::State& state)
    {
        auto source = harness::kicks (2, 48000 * 10, (float) rate, 12000);
        std::vector<float> left ((size_t) blocksize), right ((size_t) blocksize);
        floorloop loop;
        size_t position = 0;

        for (auto _ : state)
        {
            // Both channels are refilled each time because process overwrites them in place;
            // without this the loop would feed on its own output. The copying counts towards the
            // measured time.
            std::copy_n (source[0].data() + position, blocksize, left.data());
            std::copy_n (source[1].data() + position, blocksize, right.data());
            // Taking the remainder by the size less one block keeps a full block readable from any
            // position. With 480000 samples the modulus is 479488: position 479232 steps to 479744
            // and wraps to 256, so later passes cut the input at other offsets.
            position = (position + blocksize) % (source[0].size() - blocksize);
            loop.process (left.data(), right.data(), blocksize);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
        }
        // Nothing else reads sum, so without this the compiler could drop the work of adding it
        // up.
        benchmark::DoNotOptimize (loop.sum);
        benchmark::DoNotOptimize (loop.phase);
        perframe (state, (double) state.iterations() * blocksize);
    }

    // The engine and the floor block by block on the same input, so both see the same
    // machine state: on a shared virtual machine the ratio of one run is far steadier
    // than the ratio of two runs.
    void engine_against_floor_48k (benchmark::State& state)
    {
        // Declared before the processor so that it is destroyed after it: JUCE has to be up for
        // the processor's whole life.
        const juce::ScopedJuceInitialiser_GUI juce;
        OkavelAudioProcessor p;
        p.prepareToPlay (rate, blocksize);
        auto source = harness::kicks (2, 48000 * 60, (float) rate, 12000);
        juce::AudioBuffer<float> buffer (2, blocksize);
        juce::MidiBuffer midi;
        std::vector<float> left ((size_t) blocksize), right ((size_t) blocksize);
        floorloop loop;
        size_t position = 0;
        double engineseconds = 0, floorseconds = 0;
        using clock = std::chrono::steady_clock;

        for (auto _ : state)
        {
            // Engine and floor each get their own copy of the same block, since both write over
            // their input. The copies are made before t0, so neither total includes them.
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, source[(size_t) c].data() + position, blocksize);
            std::copy_n (source[0].data() + position, blocksize, left.data());
            std::copy_n (source[1].data() + position, blocksize, right.data());
            position = (position + blocksize) % (source[0].size() - blocksize);

            // t1 both ends the engine's span and starts the floor's, so three clock readings time
            // the two.
            const auto t0 = clock::now();
            p.processBlock (buffer, midi);
            const auto t1 = clock::now();
            loop.process (left.data(), right.data(), blocksize);
            const auto t2 = clock::now();
            engineseconds += std::chrono::duration<double> (t1 - t0).count();
            floorseconds += std::chrono::duration<double> (t2 - t1).count();
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
        }
        benchmark::DoNotOptimize (loop.sum);
        benchmark::DoNotOptimize (loop.phase);
        // The benchmark's own time per iteration covers copies, engine and floor together; these
        // counters separate them. A block of 512 frames taking 5.12 us gives 10 ns per frame.
        const double frames = (double) state.iterations() * blocksize;
        state.counters["engine_ns_per_frame"] = engineseconds / frames * 1e9;
        state.counters["floor_ns_per_frame"] = floorseconds / frames * 1e9;
        state.counters["engine_over_floor"] = engineseconds / floorseconds;
    }
}

BENCHMARK (floor_stereo_48k)->MinTime (2.0);
BENCHMARK (engine_against_floor_48k)->MinTime (3.0);
