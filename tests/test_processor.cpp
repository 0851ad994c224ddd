/*
 * Checks the processor around its audio loop: what it answers a host, which bus layouts it takes,
 * and how parameter changes become ramps, follower coefficients and program values. A change
 * writes the current program at once, but reaches the engine when the next block runs or
 * applypostedchanges is called. prepareToPlay derives ramp lengths and coefficients from the
 * sample rate and finishes pending ramps. Several tests therefore hinge on the order of set,
 * prepare and process, and read the result through okaveltestview.
 */
#include <limits>

#include <gtest/gtest.h>

#include "tests/support/harness.h"
#include "tests/support/testview.h"

namespace
{
    using layout = juce::AudioProcessor::BusesLayout;

    // An empty list leaves the layout with no bus at all, which differs from having one disabled
    // bus; BusLayouts tries both.
    layout makelayout (std::initializer_list<juce::AudioChannelSet> ins, std::initializer_list<juce::AudioChannelSet> outs)
    {
        layout l;
        for (const auto& s : ins)
            l.inputBuses.add (s);
        for (const auto& s : outs)
            l.outputBuses.add (s);
        return l;
    }

    TEST (Processor, FixedAnswers)
    {
        OkavelAudioProcessor p;
        EXPECT_EQ (p.getName(), "Okavel");
        EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
        EXPECT_FALSE (p.acceptsMidi());
        EXPECT_FALSE (p.producesMidi());
        EXPECT_FALSE (p.isMidiEffect());
        EXPECT_TRUE (p.hasEditor());
        EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
        EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
        EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    }

    TEST (Processor, BusLayouts)
    {
        using S = juce::AudioChannelSet;
        OkavelAudioProcessor p;
        // A layout here passes when input and output have the same, non-empty channel set;
        // changing between mono and stereo is refused.
        struct
        {
            layout l;
            bool ok;
            const char* what;
        } cases[] = {
            { makelayout ({ S::mono() }, { S::mono() }), true, "mono" },
            { makelayout ({ S::stereo() }, { S::stereo() }), true, "stereo" },
            { makelayout ({ S::create5point1() }, { S::create5point1() }), true, "5.1" },
            { makelayout ({ S::stereo() }, { S::mono() }), false, "stereo to mono" },
            { makelayout ({ S::mono() }, { S::stereo() }), false, "mono to stereo" },
            { makelayout ({ S::disabled() }, { S::disabled() }), false, "disabled input" },
            { makelayout ({ S::disabled() }, { S::stereo() }), false, "disabled input, stereo out" },
            { makelayout ({}, { S::stereo() }), false, "no input bus" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (p.checkBusesLayoutSupported (c.l), c.ok) << c.what;
    }

    // Ramp lengths follow floor(time * rate) with the times as single-precision constants.
    TEST (Processor, SmoothingBeforeAndAfterPreparation)
    {
        OkavelAudioProcessor p;
        harness::set (p, "freq", 0.9f);
        harness::set (p, "wet", 0.5f);
        // Nothing has been prepared yet, so one sample is enough for both values to arrive.
        std::vector<std::vector<float>> audio (2, std::vector<float> (1, 0.0f));
        harness::process (p, audio, 1);
        EXPECT_FLOAT_EQ (okaveltestview::value (p, potfreq), 0.9f) << "unprepared: immediate";
        EXPECT_FLOAT_EQ (okaveltestview::value (p, potwet), 0.5f);

        p.prepareToPlay (48000.0, 512);
        EXPECT_EQ (okaveltestview::smoother (p, potfreq).ramplength, 48);
        EXPECT_EQ (okaveltestview::smoother (p, potdry).ramplength, 48);
        // 0.01f is slightly less than 0.01, so at 48 kHz the product is 479.99999 and floor gives
        // 479. Computing with the double 0.01 would give 480, one step too many.
        EXPECT_EQ (okaveltestview::smoother (p, potwet).ramplength, (int) std::floor ((double) 0.01f * 48000.0));
        EXPECT_EQ (okaveltestview::monitorsmoother (p).ramplength, (int) std::floor ((double) 0.01f * 48000.0));

        // Set after preparing, before any block: ramps from the values before, as after a block.
        harness::set (p, "freq", 0.3f);
        // After one sample frequency has made 1 of its 48 steps, 0.9 - 0.6 / 48 = 0.8875, and
        // monitor 1 of 479.
        harness::set (p, "monitor", 1.0f);
        harness::process (p, audio, 1);
        EXPECT_FLOAT_EQ (okaveltestview::value (p, potfreq), 0.9f + (0.3f - 0.9f) / 48.0f) << "first block after preparing";
        EXPECT_FLOAT_EQ (okaveltestview::monitorsmoother (p).current, 1.0f / (float) okaveltestview::monitorsmoother (p).ramplength);
        harness::set (p, "monitor", 0.0f);
        // A block as long as the monitor ramp brings monitor back to 0 and lets the shorter
        // frequency ramp finish at 0.3, so the next part starts from rest.
        audio.assign (2, std::vector<float> ((size_t) okaveltestview::monitorsmoother (p).ramplength, 0.0f));
        harness::process (p, audio, (int) audio[0].size());

        harness::set (p, "freq", 0.1f);
        audio.assign (2, std::vector<float> (47, 0.0f));
        harness::process (p, audio, 47);
        EXPECT_GT (okaveltestview::value (p, potfreq), 0.1f) << "still ramping after 47 samples";
        audio.assign (2, std::vector<float> (1, 0.0f));
        harness::process (p, audio, 1);
        // Compared exactly: the last step must take the target itself, as a sum of 48 steps could
        // carry a rounding error.
        EXPECT_EQ (okaveltestview::value (p, potfreq), 0.1f) << "lands exactly on the 48th";

        // Monitor: the same position twice does not restart the ramp.
        harness::set (p, "monitor", 0.6f);
        // Above 0.5 monitor is on, so 0.6 and 0.9 are the same position. Of 479 steps 379 remain
        // after 100 samples and 279 after 200; a restart at 0.9 would give 379 again. 0.4 crosses
        // the middle and turns the target to 0.
        audio.assign (2, std::vector<float> (100, 0.0f));
        harness::process (p, audio, 100);
        const int left = okaveltestview::monitorsmoother (p).stepsleft;
        EXPECT_FLOAT_EQ (okaveltestview::monitorsmoother (p).target, 1.0f);
        p.parameterChanged ("monitor", 0.9f);
        harness::process (p, audio, 100);
        EXPECT_EQ (okaveltestview::monitorsmoother (p).stepsleft, left - 100);
        p.parameterChanged ("monitor", 0.4f);
        harness::process (p, audio, 1);
        EXPECT_FLOAT_EQ (okaveltestview::monitorsmoother (p).target, 0.0f);
    }

    // A change after preparing ramps from the value before it whether or not a block has run,
    // in every host but an LV2 one: its control ports, set after preparing, are the values the
    // first run starts from, and land at once until that run (after each preparation).
    TEST (Processor, ChangesBeforeTheFirstBlockRampExceptInAnLV2Host)
    {
        using W = juce::AudioProcessor;
        const struct
        {
            juce::AudioProcessor::WrapperType type;
            bool lands;
        } cases[] = {
            { W::wrapperType_Undefined, false }, // okavel-render
            { W::wrapperType_VST3, false },
            { W::wrapperType_Standalone, false },
            { W::wrapperType_LV2, true },
        };
        std::vector<std::vector<float>> audio (2, std::vector<float> (1, 0.0f));
        for (const auto& c : cases)
        {
            const auto what = juce::AudioProcessor::getWrapperTypeDescription (c.type);
            // JUCE fixes the wrapper type while the processor is constructed, so it cannot be set
            // afterwards; the harness has to create the processor as that host's client would.
            auto p = harness::createdby (c.type);
            ASSERT_EQ (p->wrapperType, c.type);
            p->prepareToPlay (48000.0, 512);
            harness::set (*p, "freq", 0.3f);
            harness::set (*p, "dry", 0.0f);
            harness::set (*p, "monitor", 1.0f);
            harness::process (*p, audio, 1);
            // One step of 48 from the defaults: frequency 0.58 - 0.28 / 48 = 0.57417, dry 1 - 1 /
            // 48 = 0.97917.
            EXPECT_FLOAT_EQ (okaveltestview::value (*p, potfreq), c.lands ? 0.3f : 0.58f + (0.3f - 0.58f) / 48.0f) << what;
            EXPECT_FLOAT_EQ (okaveltestview::value (*p, potdry), c.lands ? 0.0f : 1.0f - 1.0f / 48.0f) << what;
            EXPECT_FLOAT_EQ (okaveltestview::monitor (*p), c.lands ? 1.0f : 1.0f / (float) okaveltestview::monitorsmoother (*p).ramplength) << what;

            // Once a block has run, a change ramps in every host.
            harness::set (*p, "wet", 0.9f);
            harness::process (*p, audio, 1);
            EXPECT_TRUE (okaveltestview::smoother (*p, potwet).isramping()) << what;

            // A new preparation lands what was pending, and starts over.
            p->prepareToPlay (48000.0, 512);
            // Wet had run one sample towards 0.9; preparing completes the move without audio. For
            // LV2 it also starts the landing period again, so the 0.1 below does not ramp there.
            EXPECT_FLOAT_EQ (okaveltestview::smoother (*p, potwet).current, 0.9f) << what;
            harness::set (*p, "wet", 0.1f);
            harness::process (*p, audio, 1);
            EXPECT_EQ (okaveltestview::smoother (*p, potwet).isramping(), ! c.lands) << what;
        }
    }

    TEST (Processor, FollowerCoefficients)
    {
        OkavelAudioProcessor p;
        p.prepareToPlay (44100.0, 256);
        EXPECT_DOUBLE_EQ (okaveltestview::follower (p).thresholdfactor, 1.0);
        // At the default attack, 0.17, the time is (15.2896 * 0.17 + 7.0711)^2 = 93.5 ms, or 4124
        // samples, and 0.01^(1 / 4124) = 0.998884.
        EXPECT_NEAR (okaveltestview::follower (p).attackcoefficient, 0.998884, 1e-6);
        EXPECT_NEAR (okaveltestview::follower (p).releasecoefficient, 0.999639, 1e-6);

        p.prepareToPlay (48000.0, 256);
        const double release = okaveltestview::follower (p).releasecoefficient;
        harness::set (p, "attack", 0.5f);
        okaveltestview::applypostedchanges (p);
        EXPECT_EQ (okaveltestview::follower (p).releasecoefficient, release) << "attack leaves release alone";
        // The square maps settings 0 to 1 onto 50 to 500 ms; 0.5 gives 216.6 ms. The coefficient
        // is the factor per sample that shrinks a value to 1 % over that time, here 10395 samples.
        const double ms = std::pow (15.2896119631 * 0.5 + 7.0710678119, 2.0);
        EXPECT_DOUBLE_EQ (okaveltestview::follower (p).attackcoefficient, std::pow (0.01, 1.0 / (ms * 1.0 * 48000 * 0.001)));

        harness::set (p, "threshold", 1.0f);
        okaveltestview::applypostedchanges (p);
        EXPECT_NEAR (okaveltestview::follower (p).thresholdfactor, 1.0 / (1.001 - 0.7079), 1e-6);
        EXPECT_NEAR (okaveltestview::follower (p).thresholdfactor, 3.41, 0.01);
        // The threshold factor, now 3.41, stretches the attack time, so a new threshold must
        // recompute attack as well as release.
        EXPECT_DOUBLE_EQ (okaveltestview::follower (p).attackcoefficient,
                          std::pow (0.01, 1.0 / (ms * okaveltestview::follower (p).thresholdfactor * 48000 * 0.001)));
        EXPECT_NE (okaveltestview::follower (p).releasecoefficient, release);

        // A block size of 0 keeps what the last preparation computed.
        const double attack = okaveltestview::follower (p).attackcoefficient;
        // The new rate is not taken up either: the coefficient still belongs to 48 kHz.
        p.prepareToPlay (96000.0, 0);
        EXPECT_EQ (okaveltestview::follower (p).attackcoefficient, attack);
    }

    // A host's rate that nothing runs at (not a number, zero, negative, absurdly high, or
    // outside the plug-in's range) leaves the engine at the last usable rate, before any
    // preparation 44.1 kHz: the same samples as a processor prepared only at that rate.
    TEST (Processor, UnusableSampleRatesKeepTheLastUsableOne)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        // 2147483648 is one more than a 32-bit int holds. 999 and 768000.5 lie just outside the
        // usable range, whose ends, 1000 and 768000, belong to it.
        const double unusable[] = { 0.0, nan, inf, -inf, -48000.0, 2147483648.0, 1e12, 999.0, 768000.5, std::numeric_limits<double>::max() };
        for (const bool preparedfirst : { true, false })
            for (const double rate : unusable)
            {
                OkavelAudioProcessor expected, p;
                expected.prepareToPlay (preparedfirst ? 48000.0 : 44100.0, 256);
                if (preparedfirst)
                    p.prepareToPlay (48000.0, 256);
                p.prepareToPlay (rate, 256);
                // Both processors get the same input and must give exactly equal output, so a
                // coefficient or phase step taken from the refused rate would show.
                auto heard = harness::kicks (2, 24000, 48000.0f), wanted = heard;
                harness::process (p, heard, 256);
                harness::process (expected, wanted, 256);
                EXPECT_EQ (heard, wanted) << rate << (preparedfirst ? " after 48 kHz" : " first");
            }
        EXPECT_TRUE (okavelengine::usablesamplerate (1000.0) && okavelengine::usablesamplerate (768000.0));
    }

    TEST (Processor, ParameterChangesWriteTheCurrentProgram)
    {
        OkavelAudioProcessor p;
        // No block runs here: the program takes the value when the parameter changes, not when
        // audio is processed.
        harness::set (p, "release", 0.75f);
        EXPECT_FLOAT_EQ (p.programs().value (0, potrelease), 0.75f);
        p.parameterChanged ("nosuchid", 0.3f);
        p.parameterChanged ("Freq", 0.3f);
        EXPECT_FLOAT_EQ (p.programs().value (0, potfreq), 0.58f) << "IDs are case-sensitive";

        // During a glide a change that does not come from the glide is final: it holds the pot
        // and lands in the program (the glide's own steps are in Programs.*).
        okaveltestview::setglideprogress (p, 0.5f);
        p.parameterChanged ("wet", 0.9f);
        EXPECT_FLOAT_EQ (p.programs().value (0, potwet), 0.9f);
        EXPECT_TRUE (p.programs().held (potwet));
    }
}
