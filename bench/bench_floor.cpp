// The floor: the per-sample steps with nothing around them (no plug-in, no smoothers,
// no meter hand-off, no hostile-input guards), in locals the compiler can keep in
// registers. The engine's cost over this is what the plug-in adds.
#include <cmath>

#include <benchmark/benchmark.h>

#include "tests/support/harness.h"

namespace
{
    void floor_stereo_48k (benchmark::State& state)
    {
        constexpr int blocksize = 512;
        constexpr double rate = 48000.0, twopi = 6.283185307179586;
        auto source = harness::kicks (2, 48000 * 10, (float) rate, 12000);
        std::vector<float> left ((size_t) blocksize), right ((size_t) blocksize);

        const double increment = std::pow (10.0, 1.3010299956639813 + 0.6989700043360187 * 0.58) / rate;
        const double stepsin = std::sin (twopi * increment), stepcos = std::cos (twopi * increment);
        const float g = (float) std::tan (3.141592653589793 * 100.0 / rate), r2 = 1.4142135f, h = 1.0f / (1.0f + r2 * g + g * g);
        const double attack = 0.998884, release = 0.999639, threshold = 0.00028316, dry = 1.0, wet = 0.18;
        double phase = 0, sine = 0, cosine = 1, envelope = 0, sum = 0;
        float s1 = 0, s2 = 0;
        size_t position = 0;

        for (auto _ : state)
        {
            std::copy_n (source[0].data() + position, blocksize, left.data());
            std::copy_n (source[1].data() + position, blocksize, right.data());
            position = (position + blocksize) % (source[0].size() - blocksize);
            for (int i = 0; i < blocksize; ++i)
            {
                const double a = wet * envelope * 20.0, amplitude = a < 1.0 ? a : 1.0;
                sum += amplitude;
                phase += increment;
                if (phase >= 1.0)
                    phase -= 1.0;
                const double rotated = sine * stepcos + cosine * stepsin;
                cosine = cosine * stepcos - sine * stepsin;
                sine = rotated;
                const double osc = amplitude * sine;
                const float x0 = left[(size_t) i], x1 = right[(size_t) i];
                left[(size_t) i] = (float) (dry * x0 + osc);
                right[(size_t) i] = (float) (dry * x1 + osc);
                const double mean = ((double) x0 + (double) x1) * 0.5;

                const float yhp = h * ((float) mean - s1 * (g + r2) - s2);
                const float ybp = yhp * g + s1;
                s1 = yhp * g + ybp;
                const float ylp = ybp * g + s2;
                s2 = ybp * g + ylp;

                const double detection = ylp, above = std::abs (detection) - threshold;
                const double target = above > 0.0 ? above : 0.0;
                envelope = (envelope - target) * (detection > envelope ? attack : release) + target;
                if (envelope <= 0.00001)
                    envelope = 0.0;
                envelope = envelope < 1.0 ? envelope : 1.0;
            }
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
        }
        benchmark::DoNotOptimize (sum);
        const auto frames = (double) state.iterations() * blocksize;
        state.counters["time_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["realtime_factor"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
    }
}

BENCHMARK (floor_stereo_48k)->MinTime (2.0);
