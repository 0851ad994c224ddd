// okavel-render, run as a user would run it: the parameters it is given, the sound they
// make, and what it lists and reports.
#include <cmath>

#include "tests/render/clifixture.h"

namespace
{
    using namespace rendercli;

    // Each test runs the renderer as a child of the test through run() and judges it by its exit
    // code, its printed text and the files it leaves. Audio is read back and compared with the
    // input sample by sample, and a state written by --save-state is loaded into a fresh
    // OkavelAudioProcessor to see which values arrived. That makes the state file the route by
    // which command-line text is checked against parameter values. The test of refused values
    // plants known text in the output first, so a run that touches it shows.
    TEST_F (Cli, AddsTheSubAtTheSetFrequency)
    {
        const auto out = folder.getChildFile ("out.wav"), plot = folder.getChildFile ("plot.png");
        const auto r = run (
            { input.getFullPathName(), out.getFullPathName(), "--freq", "45hz", "--wet", "0.5", "--plot", plot.getFullPathName(), "--block", "300" });
        // ASSERT ends the test here, since the checks below read files that a failed run may not
        // have written.
        ASSERT_EQ (r.code, 0) << r.output;
        EXPECT_TRUE (r.output.contains ("realtime")) << r.output;
        // Only a rough lower bound on the file size: it shows that an image was written, not what
        // it shows.
        EXPECT_GT (plot.getSize(), 10000);

        double rate = 0;
        int bits = 0;
        const auto in = read (input), result = read (out, &rate, &bits);
        // The search below indexes result by the input's length, so a shorter render has to stop
        // the test before that.
        ASSERT_EQ (result.getNumSamples(), in.getNumSamples());
        EXPECT_EQ (result.getNumChannels(), 2);
        EXPECT_EQ (rate, 48000.0);
        // No --bits was given, so this pins the default depth.
        EXPECT_EQ (bits, 32);

        // With Dry at 1 the difference is the oscillator alone: find its pitch.
        double bestpower = 0, besthz = 0;
        // The step of 0.25 is exact in binary, so hz lands on 45 without drift. From 20 to 100
        // that makes 321 candidates.
        for (double hz = 20; hz <= 100; hz += 0.25)
        {
            double re = 0, im = 0;
            for (int i = 0; i < in.getNumSamples(); ++i)
            {
                const double d = result.getSample (0, i) - in.getSample (0, i);
                // Correlating with both a cosine and a sine makes re * re + im * im independent of
                // the oscillator's phase, which is not known here.
                re += d * std::cos (2 * juce::MathConstants<double>::pi * hz * i / rate);
                im += d * std::sin (2 * juce::MathConstants<double>::pi * hz * i / rate);
            }
            // If the render added nothing, no power exceeds 0, besthz stays 0 and the check after
            // the loop fails.
            if (re * re + im * im > bestpower)
            {
                bestpower = re * re + im * im;
                besthz = hz;
            }
        }
        // The tolerance is two search steps: 44.5 to 45.5 passes.
        EXPECT_NEAR (besthz, 45.0, 0.5);
    }

    // Relies on Dry being 1 by default: with Wet at 0 the input should then pass through
    // unchanged.
    TEST_F (Cli, DryOnlyIsTheInput)
    {
        const auto out = folder.getChildFile ("dry.wav");
        const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--wet", "0", "--quiet" });
        ASSERT_EQ (r.code, 0) << r.output;
        // With --quiet a successful run prints nothing at all, unlike the run above that reports
        // "realtime".
        EXPECT_TRUE (r.output.isEmpty()) << r.output;
        const auto in = read (input), result = read (out);
        ASSERT_EQ (result.getNumSamples(), in.getNumSamples());
        // Exact equality, with no tolerance, so even a rounding difference in the dry path fails.
        // ASSERT stops at the first bad sample instead of reporting thousands.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_EQ (result.getSample (c, i), in.getSample (c, i)) << c << " " << i;
    }

    TEST_F (Cli, TextFormsReachTheParametersAndTheState)
    {
        const auto out = folder.getChildFile ("o.wav"), state = folder.getChildFile ("s.okavel");
        const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--threshold", "-20db", "--lowpass", "2k", "--monitor", "on",
                              "--attack", "120ms", "--program", "3", "--bits", "16", "--quiet", "--save-state", state.getFullPathName() });
        ASSERT_EQ (r.code, 0) << r.output;
        int bits = 0;
        // Called only for the bit depth; the samples are dropped.
        read (out, nullptr, &bits);
        EXPECT_EQ (bits, 16);

        OkavelAudioProcessor p;
        juce::MemoryBlock blob;
        ASSERT_TRUE (state.loadFileAsData (blob));
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        // --program counts from 1 and getCurrentProgram() from 0, so program 3 is index 2.
        EXPECT_EQ (p.getCurrentProgram(), 2);
        // The texts come back in the plug-in's own spelling, "-20db" as "-20.00db" and "2k" as
        // "2000hz", so these lines check the value that was understood and not an echo of the
        // argument.
        EXPECT_EQ (p.parameters().getParameter ("threshold")->getCurrentValueAsText(), "-20.00db");
        EXPECT_EQ (p.parameters().getParameter ("lowpass")->getCurrentValueAsText(), "2000hz");
        EXPECT_EQ (p.parameters().getParameter ("attack")->getCurrentValueAsText(), "120ms");
        EXPECT_EQ (p.parameters().getParameter ("monitor")->getCurrentValueAsText(), "on");

        // And back in through --state.
        const auto again = run ({ input.getFullPathName(), out.getFullPathName(), "--overwrite", "--state", state.getFullPathName(), "--quiet",
                                  "--save-state", folder.getChildFile ("t.okavel").getFullPathName() });
        ASSERT_EQ (again.code, 0) << again.output;
        // Comparing the whole text also covers the program and the parameters that are not named
        // above.
        EXPECT_EQ (folder.getChildFile ("t.okavel").loadFileAsString(), state.loadFileAsString());
    }

    // A value is taken only in a form its parameter reads exactly and within its range, ends
    // included; a form hosts take reads as the host text does, bit for bit.
    TEST_F (Cli, TakesExactFormsAndRefusesGuesses)
    {
        const auto out = folder.getChildFile ("keep.wav"), state = folder.getChildFile ("s.okavel");
        const auto &in = input.getFullPathName(), &o = out.getFullPathName();
        // Reads the text with the parameter's own fromtext from parametertable, so expected values
        // follow the table instead of being copied here.
        auto hosttext = [] (const char* id, const char* text) {
            for (const auto& row : parametertable)
                if (juce::String (id) == row.id)
                    return row.fromtext (text);
            // Reached only for an ID with no row. Normalised values run from 0 to 1, so -1 cannot
            // pass for one.
            return -1.0f;
        };

        // Expected values are normalised. Literals pin the ends and the gains: "off" is 0 for
        // threshold and dry but 1 for lowpass, and "-3db" is the top of the threshold range, so 1.
        // For dry and wet the normalised value is the gain itself: -6 dB gives 10^(-6/20), about
        // 0.501.
        const struct
        {
            const char *id, *text;
            float expected;
        } taken[] = {
            { "freq", "20", hosttext ("freq", "20") },
            { "freq", "100hz", hosttext ("freq", "100hz") },
            { "freq", "45 Hz", hosttext ("freq", "45 Hz") },
            { "threshold", "-96", hosttext ("threshold", "-96") },
            { "threshold", "-3db", 1.0f },
            { "threshold", "off", 0.0f },
            { "attack", "50ms", hosttext ("attack", "50ms") },
            { "release", "1500", hosttext ("release", "1500") },
            { "lowpass", "0.1k", hosttext ("lowpass", "0.1k") },
            { "lowpass", "20000hz", hosttext ("lowpass", "20000hz") },
            { "lowpass", "2.5khz", hosttext ("lowpass", "2.5khz") },
            { "lowpass", "off", 1.0f },
            { "monitor", "no", 0.0f },
            { "monitor", "yes", 1.0f },
            { "dry", "-6db", (float) std::pow (10.0, -6.0 / 20.0) },
            { "dry", "0db", 1.0f },
            { "dry", "-inf db", 0.0f },
            { "dry", "off", 0.0f },
            { "wet", "50%", 0.5f },
            { "wet", "-12db", (float) std::pow (10.0, -12.0 / 20.0) },
            { "wet", "100%", 1.0f },
            { "wet", "0.3", hosttext ("wet", "0.3") },
        };
        for (const auto& [id, text, expected] : taken)
        {
            // Both files are written again for each entry, hence --overwrite from the second one
            // on.
            const auto r = run ({ in, o, juce::String ("--") + id, text, "--quiet", "--overwrite", "--save-state", state.getFullPathName() });
            ASSERT_EQ (r.code, 0) << id << " " << text << ": " << r.output;
            // The saved state keeps six digits: the expected value makes the same round trip.
            OkavelAudioProcessor p, reference, loaded;
            juce::MemoryBlock blob, referenceblob;
            ASSERT_TRUE (state.loadFileAsData (blob));
            p.setStateInformation (blob.getData(), (int) blob.getSize());
            reference.parameters().getParameter (id)->setValueNotifyingHost (expected);
            reference.getStateInformation (referenceblob);
            // The expected value goes through reference, is saved, and is read back into loaded.
            // Both sides have then lost the same digits, which is what lets the next check ask for
            // exact equality.
            loaded.setStateInformation (referenceblob.getData(), (int) referenceblob.getSize());
            EXPECT_EQ (p.parameters().getParameter (id)->getValue(), loaded.parameters().getParameter (id)->getValue()) << id << " " << text;
        }

        // From here on runs must fail, and this text shows whether one of them wrote to the
        // output.
        out.replaceWithText ("precious");
        // Many entries are near misses of accepted ones: "50" for wet lacks its percent sign and
        // "-6" for dry its db. The says field is a fragment of the message, so some rows check the
        // parameter's name and others only the range or the forms.
        const struct
        {
            const char *id, *text, *says;
        } refused[] = {
            { "freq", "150hz", "Frequency takes 20 to 100 Hz (N, Nhz)" },
            { "freq", "10hz", "20 to 100 Hz" },
            { "freq", "0.5", "20 to 100 Hz" }, // hosts read a number up to 1 as the normalised value
            { "freq", "45khz", "(N, Nhz)" },   // hosts read kilo here as plain hertz
            { "freq", "0x2d", "20 to 100 Hz" },
            { "threshold", "0db", "Threshold takes -96 to -3 dB (N, Ndb) or off" },
            { "threshold", "-120", "-96 to -3 dB" },
            { "attack", "1", "Attack takes 50 to 500 ms (N, Nms)" },
            { "release", "2s", "150 to 1500 ms" },
            { "lowpass", "2", "Sidechain lowpass takes 100 to 20000 Hz (N, Nhz, Nkhz, Nk) or off" }, // hosts read it as 2 kHz
            { "lowpass", "30k", "100 to 20000 Hz" },
            { "monitor", "maybe", "Monitor sidechain takes on or off" },
            { "dry", "-6", "Dry takes 0 to 1" },
            { "dry", "6db", "Ndb up to 0db" },
            { "wet", "50", "Wet takes 0 to 1" },
            { "wet", "150%", "N% up to 100%" },
            { "wet", "inf", "Wet takes 0 to 1" },
            { "wet", "1.5", "Wet takes 0 to 1" },
        };
        for (const auto& [id, text, says] : refused)
        {
            const auto r = run ({ in, o, juce::String ("--") + id, text, "--plot", folder.getChildFile ("p.png").getFullPathName() });
            EXPECT_EQ (r.code, 1) << id << " " << text;
            // The message has to repeat the option and its text as typed, for example
            // "okavel-render: --freq 150hz: ".
            EXPECT_TRUE (r.output.startsWith ("okavel-render: --" + juce::String (id) + " " + text + ": ")) << r.output;
            EXPECT_TRUE (r.output.contains (says)) << id << " " << text << ": " << r.output;
            // The final newline is trimmed first so that it cannot count as a line of its own.
            EXPECT_EQ (juce::StringArray::fromLines (r.output.trimEnd()).size(), 1) << r.output;
            EXPECT_EQ (out.loadFileAsString(), "precious") << id << " " << text;
            // The plot was asked for, so its absence shows that the value is refused before
            // anything is drawn.
            EXPECT_FALSE (folder.getChildFile ("p.png").exists()) << id << " " << text;
        }
    }

    TEST_F (Cli, ListsParameters)
    {
        const auto r = run ({ "--list-params" });
        ASSERT_EQ (r.code, 0);
        // Looks for each text anywhere in the listing; it does not check that they stand on the
        // right row.
        for (const char* s : { "freq", "Frequency", "51hz", "threshold", "-70.96db", "monitor", "Monitor sidechain", "wet", "0.180", "20 to 100 Hz" })
            EXPECT_TRUE (r.output.contains (s)) << s;
    }

    // The VERSION file is the one source of the version: a build that kept an older one
    // (VERSION edited without a new configure) would report it here.
    TEST_F (Cli, ReportsTheVersionOfTheVersionFile)
    {
        // The file is read when the test runs, while JucePlugin_VersionString was compiled in, so
        // the two can disagree. trim() drops the line end.
        const auto version = juce::File (OKAVEL_VERSION_FILE).loadFileAsString().trim();
        // A file that cannot be read gives an empty string, which would make the comparisons below
        // meaningless.
        ASSERT_TRUE (version.isNotEmpty());
        EXPECT_EQ (juce::String (JucePlugin_VersionString), version);
        const auto r = run ({ "--version" });
        EXPECT_EQ (r.code, 0);
        // Compares the whole output, so an extra line or a missing line end fails too.
        EXPECT_EQ (r.output, "okavel-render " + version + "\n");
        EXPECT_TRUE (run ({ "--help" }).output.contains ("--version"));
    }
}
