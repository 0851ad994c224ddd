/*
 * Runs the plug-in's audio loop against referenceengine, and checks directly the properties that
 * need no reference. compare renders the same input through both, block by block, with parameter
 * changes landing at block starts, and then compares samples, oscillator phase, envelope and
 * meter. The later tests use a processor alone for pass-through, the monitor signal, empty blocks,
 * the meter's limit, frequency steps and non-finite input. Order matters at the start: a pot set
 * before prepareToPlay is in place from the first sample, while one set after it ramps, except in
 * an LV2 host.
 */
#include <gtest/gtest.h>

#include "tests/support/harness.h"
#include "tests/support/referenceengine.h"
#include "tests/support/testview.h"

namespace
{
    // A parameter move at a sample position. compare looks for moves at block starts alone, so
    // atsample has to be a multiple of the case's blocksize and less than the length; at other
    // positions the move is not applied. With blocks of 128, 1024 is the start of the ninth block.
    struct change
    {
        int atsample;
        const char* id;
        float value;
    };

    // One render. The input is computed from channel and sample index, so a case fits whatever
    // length compare is given. Changes at the same position are applied in list order.
    struct rendercase
    {
        const char* what;
        float rate;
        int blocksize;
        int channels;
        std::vector<change> changes;
        std::function<float (int channel, int i)> input;
    };

    // Gives notapot for an ID outside the table. compare handles monitor before asking here, since
    // the reference takes it as an on/off switch and not as a pot.
    potindex potnamed (const char* id)
    {
        for (const auto& row : parametertable)
            if (juce::String (row.id) == id)
                return row.pot;
        return notapot;
    }

    // A 55 Hz sine that decays with a time constant of 0.1 s and restarts after 9000 samples,
    // about 0.2 s at 44.1 kHz. t is 0 at a restart, so the sine begins at 0; the decay has by then
    // reached e^-2.04 = 0.13.
    float kick (int i, float rate)
    {
        const int t = i % 9000;
        return 0.9f * std::exp (-(float) t / (0.1f * rate)) * std::sin (2.0f * 3.14159265f * 55.0f * (float) t / rate);
    }

    // Renders with the plug-in, created by `host`'s plug-in client, and with the reference;
    // changes land between blocks, the first ones after preparing.
    void compare (const rendercase& c, int length, juce::AudioProcessor::WrapperType host = juce::AudioProcessor::wrapperType_Undefined)
    {
        auto created = harness::createdby (host);
        auto& p = *created;
        referenceengine ref;
        std::vector<std::vector<float>> mine ((size_t) c.channels, std::vector<float> ((size_t) length));
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < length; ++i)
                mine[(size_t) ch][(size_t) i] = c.input (ch, i);
        // Copied before any processing, because both renders overwrite their input.
        auto theirs = mine;

        auto setreference = [&ref] (const change& ch) {
            if (juce::String (ch.id) == "monitor")
                ref.setmonitor (ch.value > 0.5f);
            else
                ref.set (potnamed (ch.id), ch.value);
        };
        // An LV2 host's control ports, set after preparing, are the values its first run starts
        // from: the reference hears them as set before preparing.
        const bool firstvaluesland = host == juce::AudioProcessor::wrapperType_LV2;
        if (firstvaluesland)
            for (const auto& ch : c.changes)
                if (ch.atsample == 0)
                    setreference (ch);

        // For LV2 the reference prepares with its first values already set, while the plug-in
        // receives them after this call and must still sound the same.
        p.prepareToPlay (c.rate, c.blocksize);
        ref.prepare (c.rate);

        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += c.blocksize)
        {
            for (const auto& ch : c.changes)
                if (ch.atsample == start)
                {
                    // Both sides take a change before the block that begins here is processed. For
                    // LV2 the reference already has its values for sample 0, and setting them
                    // again would count as a change after preparing.
                    harness::set (p, ch.id, ch.value);
                    if (! (firstvaluesland && start == 0))
                        setreference (ch);
                }

            // The last block may be shorter: 44100 samples in blocks of 512 leave 68 for the end.
            const int n = std::min (c.blocksize, length - start);
            std::vector<float*> a, b;
            std::vector<std::vector<float>> slice;
            for (auto& v : mine)
                a.push_back (v.data() + start);
            // The buffer refers to the memory of mine without copying it, so processBlock writes
            // the output over the input. mine must not be resized while these pointers are in use.
            juce::AudioBuffer<float> buffer (a.data(), (int) a.size(), n);
            p.processBlock (buffer, midi);

            for (auto& v : theirs)
                slice.emplace_back (v.begin() + start, v.begin() + start + n);
            ref.process (slice);
            for (size_t ch = 0; ch < slice.size(); ++ch)
                std::copy (slice[ch].begin(), slice[ch].end(), theirs[ch].begin() + start);
        }

        double worst = 0;
        for (size_t ch = 0; ch < mine.size(); ++ch)
            for (int i = 0; i < length; ++i)
                worst = std::max (worst, (double) std::abs (mine[ch][(size_t) i] - theirs[ch][(size_t) i]));
        EXPECT_LT (worst, 1e-6) << c.what;
        // The final state is compared too: a small error in phase or envelope may not be audible
        // yet at the end of a short render, but would grow in a long one.
        EXPECT_NEAR (okaveltestview::phase (p), ref.phase, 1e-9) << c.what;
        EXPECT_NEAR (okaveltestview::follower (p).envelope, ref.env, 1e-6) << c.what;
        EXPECT_EQ (p.meter().peek().count, ref.metercount) << c.what;
        // The tolerance is relative, as rounding grows with the sum; a sum of 0 must match
        // exactly.
        EXPECT_NEAR (p.meter().peek().sum, ref.metersum, 1e-5 * ref.metersum) << c.what;
    }

    TEST (RenderLoop, MatchesTheReference)
    {
        // The cases vary rate, channel count and block size, 77 samples among them. Some give the
        // channels different gains, so that their mean differs from each single channel: gains 1
        // and 0.5 make 0.75.
        const std::vector<rendercase> cases = {
            { "defaults, stereo kick", 44100, 512, 2, {}, [] (int c, int i) { return (c ? 0.5f : 1.0f) * kick (i, 44100); } },
            { "mono, 48k, odd blocks", 48000, 77, 1, {}, [] (int, int i) { return kick (i, 48000); } },
            { "lowpass off, hot threshold",
              96000,
              256,
              2,
              { { 0, "lowpass", 1.0f }, { 0, "threshold", 0.3f }, { 0, "attack", 0.0f }, { 0, "release", 1.0f } },
              [] (int, int i) { return kick (i, 96000); } },
            { "automation between blocks",
              44100,
              128,
              2,
              { { 1024, "freq", 0.1f },
                { 4096, "wet", 0.9f },
                { 8192, "dry", 0.2f },
                { 10240, "lowpass", 0.6f },
                { 12288, "threshold", 0.2f },
                { 14336, "freq", 1.0f },
                { 16384, "monitor", 1.0f },
                { 30720, "monitor", 0.0f } },
              [] (int c, int i) { return (c ? -0.3f : 0.8f) * kick (i, 44100); } },
            { "22.05k keeps the filter stable", 22050, 64, 2, { { 0, "lowpass", 0.999f } }, [] (int, int i) { return kick (i, 22050); } },
            { "three channels, monitor on then off",
              48000,
              480,
              3,
              { { 9600, "monitor", 1.0f }, { 24000, "monitor", 0.0f } },
              [] (int c, int i) { return (float) (c + 1) * 0.3f * kick (i, 48000); } },
        };
        for (const auto& c : cases)
            compare (c, 44100);
    }

    // Values set after preparing and before the first block, as a host sets up a render.
    std::vector<rendercase> firstblockcases()
    {
        const auto kicks = [] (int c, int i) { return (c ? 0.7f : 1.0f) * kick (i, 48000); };
        return {
            { "monitor on", 48000, 512, 2, { { 0, "monitor", 1.0f } }, kicks },
            { "dry 0", 48000, 512, 2, { { 0, "dry", 0.0f } }, kicks },
            { "wet 1, hot threshold, fast attack, slow release",
              48000,
              512,
              2,
              { { 0, "wet", 1.0f }, { 0, "threshold", 0.3f }, { 0, "attack", 0.0f }, { 0, "release", 1.0f } },
              kicks },
            { "frequency, dry and wet with the follower's settings",
              48000,
              512,
              2,
              { { 0, "freq", 0.1f }, { 0, "dry", 0.3f }, { 0, "wet", 0.7f }, { 0, "attack", 0.4f }, { 0, "release", 0.6f }, { 0, "lowpass", 0.5f } },
              kicks },
            { "the envelope's cap, input above full scale",
              48000,
              512,
              2,
              { { 0, "wet", 1.0f }, { 0, "threshold", 0.0f }, { 0, "dry", 0.5f } },
              [] (int c, int i) { return (c ? 2.0f : 3.0f) * kick (i, 48000); } },
        };
    }

    // A change after preparing ramps from the value before it, whether or not a block has run.
    TEST (RenderLoop, ChangesBeforeTheFirstBlockRamp)
    {
        // 4800 samples are 0.1 s at 48 kHz, well past the 479-sample ramps, so both the ramp and
        // the settled sound after it are compared.
        for (const auto host :
             { juce::AudioProcessor::wrapperType_Undefined, juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
            for (const auto& c : firstblockcases())
                compare (c, 4800, host);
    }

    // An LV2 host's control ports, set after preparing, are heard from the first sample.
    TEST (RenderLoop, AnLV2HostsFirstValuesLandAtOnce)
    {
        for (const auto& c : firstblockcases())
            compare (c, 4800, juce::AudioProcessor::wrapperType_LV2);
    }

    // Every row of the parameter table, moved alone mid-run: the engine must hear it, and hear
    // it as the reference does (a row the engine or the reference leaves out fails here).
    TEST (RenderLoop, EveryParameterIsHeardAsTheReferenceHearsIt)
    {
        const auto input = [] (int c, int i) { return (c ? 0.4f : 0.9f) * kick (i, 44100); };
        for (const auto& row : parametertable)
        {
            // Moves to the other side of 0.5, so that a pot travels far and monitor switches: 0.58
            // goes to 0.1, 0.02 to 0.9.
            const float moved = row.defaultvalue < 0.5f ? 0.9f : 0.1f;
            const rendercase c { row.id, 44100, 256, 2, { { 4096, row.id, moved } }, input };
            compare (c, 22050);

            // compare would still pass if both engines ignored a row. Two plug-ins that differ in
            // this one parameter rule that out.
            OkavelAudioProcessor plain, changed;
            plain.prepareToPlay (44100, 256);
            changed.prepareToPlay (44100, 256);
            std::vector<std::vector<float>> a (2, std::vector<float> (22050));
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 22050; ++i)
                    a[(size_t) ch][(size_t) i] = input (ch, i);
            auto b = a;
            harness::process (plain, a, 256);
            harness::set (changed, row.id, moved);
            harness::process (changed, b, 256);
            EXPECT_NE (a, b) << row.id << " changes nothing in the output";
        }
    }

    // Minutes of audio with Frequency, Dry and Wet moving: phase drift or accumulated error would show.
    TEST (RenderLoop, StaysOnTheReferenceOverMinutes)
    {
        rendercase c { "three minutes, automated", 48000, 512, 2, {}, [] (int ch, int i) { return (ch ? 0.6f : 0.9f) * kick (i, 48000); } };
        const char* ids[] = { "freq", "dry", "wet" };
        // One move per 24064 samples, which is 47 whole blocks or about half a second; the last,
        // at 8638976, still falls inside the 8640000 rendered. The multiplication scatters the
        // values without a random source, so runs repeat exactly: k = 0, 1, 2 give 0, 0.919,
        // 0.838.
        for (int k = 0; k < 360; ++k)
            c.changes.push_back ({ k * 24064, ids[k % 3], (float) ((k * 7919) % 1000) / 1000.0f });
        compare (c, 48000 * 180);
    }

    TEST (RenderLoop, DryOnlyIsExactPassThrough)
    {
        OkavelAudioProcessor p;
        // Set before preparing, so wet is 0 from the first sample; a ramp down from its default
        // 0.18 would let the oscillator into the output. Dry keeps its default 1.
        harness::set (p, "wet", 0.0f);
        p.prepareToPlay (44100, 512);
        auto audio = harness::kicks (2, 20000, 44100);
        const auto input = audio;
        harness::process (p, audio, 512);
        EXPECT_EQ (audio, input);
    }

    TEST (RenderLoop, MonitorCarriesTheDetectionSignalAlone)
    {
        OkavelAudioProcessor p;
        harness::set (p, "monitor", 1.0f);
        harness::set (p, "lowpass", 1.0f);
        p.prepareToPlay (44100, 512);
        auto audio = harness::kicks (2, 8192, 44100);
        const auto input = audio;
        harness::process (p, audio, 512);
        // Past the 0.01 s ramp every channel is the channel mean, exactly.
        for (size_t i = 441; i < 8192; ++i)
        {
            // Summed in double and rounded to float once; the exact comparison holds the engine to
            // the same precision. With lowpass at 1 the mean passes unfiltered.
            const float mean = (float) (((double) input[0][i] + (double) input[1][i]) / 2.0);
            ASSERT_EQ (audio[0][i], mean) << i;
            ASSERT_EQ (audio[1][i], mean) << i;
        }
    }

    TEST (RenderLoop, SilenceAndOppositePolarityKeepTheOscillatorOff)
    {
        for (bool opposite : { false, true })
        {
            OkavelAudioProcessor p;
            p.prepareToPlay (44100, 512);
            auto audio = harness::kicks (2, 44100, 44100);
            // For silence the inner assignment clears the left sample and hands the 0 on to the
            // right. With opposite polarity the channels cancel in the mean, so the follower sees
            // 0 although both carry sound.
            for (size_t i = 0; i < audio[0].size(); ++i)
                audio[1][i] = opposite ? -audio[0][i] : (audio[0][i] = 0.0f);
            const auto input = audio;
            const double phasebefore = okaveltestview::phase (p);
            harness::process (p, audio, 512);
            EXPECT_EQ (okaveltestview::follower (p).envelope, 0.0);
            EXPECT_EQ (audio, input) << (opposite ? "opposite polarity" : "silence");
            EXPECT_NE (okaveltestview::phase (p), phasebefore) << "the phase keeps running";
        }
    }

    TEST (RenderLoop, EmptyBlockChangesNothing)
    {
        OkavelAudioProcessor p;
        p.prepareToPlay (44100, 512);
        auto audio = harness::kicks (2, 512, 44100);
        // A real block first, so that count and phase hold values an empty block could spoil.
        harness::process (p, audio, 512);
        const int count = p.meter().peek().count;
        const double phase = okaveltestview::phase (p);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> none (2, 0);
        p.processBlock (none, midi);
        // The opposite case: a length of 64 but no channels, which must not advance phase or meter
        // either.
        juce::AudioBuffer<float> nochannels (0, 64);
        p.processBlock (nochannels, midi);
        EXPECT_EQ (p.meter().peek().count, count);
        EXPECT_EQ (okaveltestview::phase (p), phase);
    }

    TEST (RenderLoop, MeterStopsAtTwiceTheRate)
    {
        OkavelAudioProcessor p;
        p.prepareToPlay (44100, 1024);
        auto audio = harness::kicks (2, 44100 * 3, 44100);
        harness::process (p, audio, 1024);
        // Three seconds are 132300 samples, but the count stops at 2 * 44100. From then on further
        // audio must leave the sum alone too.
        EXPECT_EQ (p.meter().peek().count, 88200);
        const float sum = p.meter().peek().sum;
        EXPECT_GT (sum, 0.0f);
        audio = harness::kicks (2, 44100, 44100);
        harness::process (p, audio, 1024);
        EXPECT_EQ (p.meter().peek().count, 88200);
        EXPECT_EQ (p.meter().peek().sum, sum);
    }

    // The oscillator alone (dry 0): a frequency step must bend the sine, never jump it.
    TEST (RenderLoop, FrequencyChangeHasNoPhaseJump)
    {
        OkavelAudioProcessor p;
        harness::set (p, "dry", 0.0f);
        harness::set (p, "wet", 1.0f);
        harness::set (p, "threshold", 0.0f);
        p.prepareToPlay (48000, 480);
        // A steady 0.5 for one second brings the envelope up and holds it there, so the amplitude
        // stands still and the frequency step below is all that changes.
        std::vector<std::vector<float>> audio (1, std::vector<float> (48000, 0.5f));
        harness::process (p, audio, 480);
        ASSERT_GT (okaveltestview::follower (p).envelope * 20.0, 1.0) << "full oscillator amplitude";

        std::vector<std::vector<float>> out (1, std::vector<float> (4800, 0.5f));
        harness::set (p, "freq", 0.0f);
        harness::process (p, out, 480);
        // The largest per-sample step of a full-scale 100 Hz sine at 48 kHz is 2*pi*100/48000.
        float biggest = 0;
        for (size_t i = 1; i < out[0].size(); ++i)
            biggest = std::max (biggest, std::abs (out[0][i] - out[0][i - 1]));
        // The limit is 0.0131 plus 1 %. A sine that jumped to another phase could differ by up to
        // 2 between neighbouring samples.
        EXPECT_LT (biggest, 2.0f * 3.1416f * 100.0f / 48000.0f * 1.01f);
    }

    TEST (RenderLoop, RecoversFromNonFiniteInput)
    {
        // 3e38 is itself finite, but two channels of it add up to more than a float can hold.
        for (float bad :
             { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 3.0e38f })
        {
            OkavelAudioProcessor p;
            // Keeps the lowpass at work, since a filter's memory is where a NaN could stay.
            harness::set (p, "lowpass", 0.5f);
            p.prepareToPlay (44100, 256);
            auto audio = harness::kicks (2, 4096, 44100);
            audio[0][1000] = bad;
            audio[1][1000] = bad;
            harness::process (p, audio, 256);
            auto after = harness::kicks (2, 44100, 44100);
            harness::process (p, after, 256);
            for (const auto& ch : after)
                for (float v : ch)
                    ASSERT_TRUE (std::isfinite (v)) << bad;
            EXPECT_TRUE (std::isfinite (okaveltestview::follower (p).envelope));
            // An envelope stuck at 0 would be finite as well, so it also has to rise again.
            EXPECT_GT (okaveltestview::follower (p).envelope, 0.0) << "the follower still follows";
        }
    }
}

namespace
{
    // Hostile input at every rate and block size a host may use, including a block
    // larger than announced: no crash, and finite output once the input is finite again.
    TEST (RenderLoop, SurvivesHostileInput)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        // Infinities of alternating sign can meet as inf - inf, which is NaN. 1e-40 is below the
        // smallest normal float. The square holds full scale for 50 samples at a time.
        const std::pair<const char*, std::function<float (int)>> signals[] = {
            { "nan", [=] (int i) { return i % 3 == 0 ? nan : 0.1f; } },
            { "infinities", [=] (int i) { return i % 2 == 0 ? inf : -inf; } },
            { "denormals", [] (int i) { return (i % 2 ? 1.0f : -1.0f) * 1.0e-40f; } },
            { "full-scale square", [] (int i) { return (i / 50) % 2 ? 1.0f : -1.0f; } },
        };
        for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
            for (int block : { 1, 7, 512, 4096 })
                for (const auto& [what, signal] : signals)
                {
                    // A new processor for each of the 5 * 4 * 4 = 80 combinations, so what one
                    // signal leaves behind cannot reach the next.
                    OkavelAudioProcessor p;
                    harness::set (p, "lowpass", 0.7f);
                    harness::set (p, "threshold", 0.0f);
                    // For block 1 the half is 0 and max makes it 1: preparing with a size of 0
                    // would keep the earlier settings and not take up this rate.
                    p.prepareToPlay (rate, std::max (1, block / 2)); // the host then sends blocks twice as large
                    std::vector<std::vector<float>> audio (2, std::vector<float> (8192));
                    for (int i = 0; i < 8192; ++i)
                        audio[0][(size_t) i] = audio[1][(size_t) i] = signal (i);
                    harness::process (p, audio, block);

                    auto after = harness::kicks (2, 8192, (float) rate);
                    harness::process (p, after, block);
                    for (const auto& ch : after)
                        for (float v : ch)
                            ASSERT_TRUE (std::isfinite (v)) << what << " at " << rate << " Hz, block " << block;
                    ASSERT_TRUE (std::isfinite (okaveltestview::follower (p).envelope)) << what;
                    ASSERT_TRUE (std::isfinite (okaveltestview::phase (p))) << what;
                }
    }
}
