// okavel-render, run as a user would run it.
#include <cmath>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "tests/support/harness.h"

namespace
{
    // Starts the command-line renderer as a child process and judges it by what a user would see:
    // exit code, printed text and the files it leaves. Each fixture test passes its arguments to
    // run(), which hands back code and text together, with code -1 when the child could not be
    // started. SetUp puts a fresh two-channel WAV in a folder of the test's own before the body
    // runs, and TearDown removes that folder with whatever the run added. Output audio is loaded
    // back with read() and compared with the input, while saved states are loaded into a processor
    // inside the test.
    struct result { int code; juce::String output; };

    result run (juce::StringArray args)
    {
        // Callers pass only the arguments; the program's path must be the first element of the
        // list that ChildProcess starts.
        args.insert (0, OKAVEL_RENDER_BIN);
        juce::ChildProcess child;
        if (! child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return { -1, "could not start" };
        // Reading comes before waiting: it lasts until the child closes its output, whereas a
        // child that filled the pipe while nobody read it would block and never exit. Standard
        // output and standard error arrive in one string, so an empty string means silence on
        // both.
        const auto output = child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);
        return { (int) child.getExitCode(), output };
    }

    class Cli : public ::testing::Test
    {
    protected:
        // Only supplies an unused path; the directory itself is made at that path in SetUp.
        juce::TemporaryFile folderfile;
        juce::File folder;
        juce::File input;

        void SetUp() override
        {
            folder = folderfile.getFile();
            folder.createDirectory();
            input = folder.getChildFile ("kicks.wav");
            write (input, harness::kicks (2, 96000, 48000.0f, 12000), 48000.0);
        }
        void TearDown() override { folder.deleteRecursively(); }

        static void write (const juce::File& f, const std::vector<std::vector<float>>& data, double rate)
        {
            // The first channel sets the buffer's length, so data needs at least one channel and
            // none longer than the first.
            juce::AudioBuffer<float> buffer ((int) data.size(), (int) data[0].size());
            for (size_t c = 0; c < data.size(); ++c)
                buffer.copyFrom ((int) c, 0, data[c].data(), (int) data[c].size());
            juce::WavAudioFormat wav;
            // At 32 bits JUCE writes floating-point WAV, so samples are stored without rounding
            // and DryOnlyIsTheInput can compare them exactly. The writer takes over the stream,
            // and the file is complete once the writer is destroyed at the end of this function.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), rate, (unsigned) data.size(), 32, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }

        // When no reader can be made, the buffer comes back empty and rate and bits keep the
        // caller's values. A caller that starts bits at 0 and expects 16 therefore fails as it
        // should.
        static juce::AudioBuffer<float> read (const juce::File& f, double* rate = nullptr, int* bits = nullptr)
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (f), true));
            if (reader == nullptr)
                return {};
            juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
            if (rate != nullptr) *rate = reader->sampleRate;
            if (bits != nullptr) *bits = (int) reader->bitsPerSample;
            return buffer;
        }
    };

    TEST_F (Cli, AddsTheSubAtTheSetFrequency)
    {
        const auto out = folder.getChildFile ("out.wav"), plot = folder.getChildFile ("plot.png");
        const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--freq", "45hz", "--wet", "0.5",
                              "--plot", plot.getFullPathName(), "--block", "300" });
        ASSERT_EQ (r.code, 0) << r.output;
        EXPECT_TRUE (r.output.contains ("realtime")) << r.output;
        // A floor on the size, not a comparison of pictures; a missing plot has size 0 and fails
        // here too.
        EXPECT_GT (plot.getSize(), 10000);

        double rate = 0;
        int bits = 0;
        const auto in = read (input), result = read (out, &rate, &bits);
        ASSERT_EQ (result.getNumSamples(), in.getNumSamples());
        EXPECT_EQ (result.getNumChannels(), 2);
        EXPECT_EQ (rate, 48000.0);
        EXPECT_EQ (bits, 32);

        // With Dry at 1 the difference is the oscillator alone: find its pitch.
        double bestpower = 0, besthz = 0;
        // Correlates the difference with a cosine and a sine at each candidate pitch. The sum of
        // the two squares does not depend on the oscillator's phase, and it needs no scaling
        // because candidates are only compared with one another. The input lasts 96000 / 48000 = 2
        // seconds, which resolves about 0.5 Hz, so steps of 0.25 Hz cannot jump over the peak.
        for (double hz = 20; hz <= 100; hz += 0.25)
        {
            double re = 0, im = 0;
            for (int i = 0; i < in.getNumSamples(); ++i)
            {
                const double d = result.getSample (0, i) - in.getSample (0, i);
                re += d * std::cos (2 * juce::MathConstants<double>::pi * hz * i / rate);
                im += d * std::sin (2 * juce::MathConstants<double>::pi * hz * i / rate);
            }
            // The comparison is strict, so a silent difference leaves besthz at 0 and the check
            // against 45 fails.
            if (re * re + im * im > bestpower) { bestpower = re * re + im * im; besthz = hz; }
        }
        EXPECT_NEAR (besthz, 45.0, 0.5);
    }

    TEST_F (Cli, DryOnlyIsTheInput)
    {
        const auto out = folder.getChildFile ("dry.wav");
        const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--wet", "0", "--quiet" });
        ASSERT_EQ (r.code, 0) << r.output;
        EXPECT_TRUE (r.output.isEmpty()) << r.output;
        const auto in = read (input), result = read (out);
        ASSERT_EQ (result.getNumSamples(), in.getNumSamples());
        // Exact equality, not a tolerance. ASSERT stops at the first differing sample, where
        // EXPECT could print up to 192000 failures.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_EQ (result.getSample (c, i), in.getSample (c, i)) << c << " " << i;
    }

    TEST_F (Cli, TextFormsReachTheParametersAndTheState)
    {
        const auto out = folder.getChildFile ("o.wav"), state = folder.getChildFile ("s.okavel");
        const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--threshold", "-20db", "--lowpass", "2k",
                              "--monitor", "on", "--attack", "120ms", "--program", "3", "--bits", "16", "--quiet",
                              "--save-state", state.getFullPathName() });
        ASSERT_EQ (r.code, 0) << r.output;
        int bits = 0;
        read (out, nullptr, &bits);
        EXPECT_EQ (bits, 16);

        // A processor in the test itself loads the saved bytes, so the check does not rest on what
        // the tool prints.
        OkavelAudioProcessor p;
        juce::MemoryBlock blob;
        ASSERT_TRUE (state.loadFileAsData (blob));
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        // The command line counts programs from 1 and the processor from 0, so "--program 3" is
        // stored as index 2.
        EXPECT_EQ (p.getCurrentProgram(), 2);
        EXPECT_EQ (p.parameters.getParameter ("threshold")->getCurrentValueAsText(), "-20.00db");
        EXPECT_EQ (p.parameters.getParameter ("lowpass")->getCurrentValueAsText(), "2000hz");
        EXPECT_EQ (p.parameters.getParameter ("attack")->getCurrentValueAsText(), "120ms");
        EXPECT_EQ (p.parameters.getParameter ("monitor")->getCurrentValueAsText(), "on");

        // And back in through --state.
        const auto again = run ({ input.getFullPathName(), out.getFullPathName(), "--state", state.getFullPathName(), "--quiet",
                                  "--save-state", folder.getChildFile ("t.okavel").getFullPathName() });
        ASSERT_EQ (again.code, 0) << again.output;
        EXPECT_EQ (folder.getChildFile ("t.okavel").loadFileAsString(), state.loadFileAsString());
    }

    TEST_F (Cli, ListsParameters)
    {
        const auto r = run ({ "--list-params" });
        ASSERT_EQ (r.code, 0);
        // Looks for the text anywhere in the listing, so a value is not tied to the row of its
        // parameter.
        for (const char* s : { "freq", "Frequency", "51hz", "threshold", "-70.96db", "monitor", "Monitor sidechain", "wet", "0.180" })
            EXPECT_TRUE (r.output.contains (s)) << s;
    }

    // Every mistake: one line, a non-zero exit, and the existing output left as it was.
    TEST_F (Cli, BadInputFailsCleanly)
    {
        const auto out = folder.getChildFile ("keep.wav");
        // Plain text that no render would write, so a replaced, truncated or emptied file shows up
        // as a difference.
        out.replaceWithText ("precious");
        const auto text = folder.getChildFile ("notes.wav");
        text.replaceWithText ("this is not audio");
        const auto in = input.getFullPathName(), o = out.getFullPathName();

        // Some cases sit right at a limit: 21 is one past the last of the twenty programs, and
        // phase 1 is a full cycle, so the accepted range ends below it.
        const std::pair<const char*, juce::StringArray> cases[] = {
            { "missing input", { folder.getChildFile ("nope.wav").getFullPathName(), o } },
            { "not audio", { text.getFullPathName(), o } },
            { "missing value", { in, o, "--freq" } },
            { "unknown ID", { in, o, "--bogus", "1" } },
            { "value that does not read", { in, o, "--freq", "abc" } },
            { "nan", { in, o, "--wet", "nan" } },
            { "bad block", { in, o, "--block", "0" } },
            { "bad program", { in, o, "--program", "21" } },
            { "bad bits", { in, o, "--bits", "12" } },
            { "phase of a whole cycle", { in, o, "--phase", "1" } },
            { "phase that does not read", { in, o, "--phase", "half" } },
            { "no output", { in } },
            { "unwritable output", { in, "/nonexistent-folder/out.wav" } },
            { "unwritable plot", { in, folder.getChildFile ("x.wav").getFullPathName(), "--plot", "/nonexistent-folder/p.png" } },
        };
        for (const auto& [what, args] : cases)
        {
            const auto r = run (args);
            EXPECT_NE (r.code, 0) << what;
            EXPECT_TRUE (r.output.startsWith ("okavel-render: ")) << what << ": " << r.output;
            // The final newline is trimmed because fromLines would count an empty line after it. A
            // silent failure gives 0 lines and is caught as well.
            EXPECT_EQ (juce::StringArray::fromLines (r.output.trimEnd()).size(), 1) << what << ": " << r.output;
            EXPECT_EQ (out.loadFileAsString(), "precious") << what;
        }
        // Searched once after all the cases, so a hidden partial file left behind by one of them
        // is found here.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*.partial").size(), 0);
    }
}
