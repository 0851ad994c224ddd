// okavel-render, run as a user would run it.
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <juce_audio_formats/juce_audio_formats.h>
#include <map>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "plugin/factorypresets.h"
#include "tests/render/rendercli.h"
#include "tests/support/harness.h"

namespace
{
    using namespace rendercli;

    // Gives each test its own folder with one stereo input file. The tests start the renderer as a
    // separate process and judge it by its exit code, its text and the files it leaves, so
    // everything passes through the file system. Hostile below builds on the same set-up.
    class Cli : public ::testing::Test
    {
    protected:
        // Used for its unique path in the system's temporary folder. Nothing exists there until
        // SetUp makes a folder of that name.
        juce::TemporaryFile folderfile;
        juce::File folder;
        juce::File input;

        void SetUp() override
        {
            folder = folderfile.getFile();
            folder.createDirectory();
            input = folder.getChildFile ("kicks.wav");
            // 96000 frames at 48000 Hz are two seconds. The length matters to the pitch search
            // below, which can tell frequencies about 1 / 2 s = 0.5 Hz apart.
            write (input, harness::kicks (2, 96000, 48000.0f, 12000), 48000.0);
        }
        // Recursive, because a test leaves its outputs, states and plots in the folder, and a
        // plain delete works on an empty folder at most.
        void TearDown() override { folder.deleteRecursively(); }

        // Takes one vector per channel and sizes the buffer by the first, so data must not be
        // empty and no channel may be longer than the first.
        static void write (const juce::File& f, const std::vector<std::vector<float>>& data, double rate)
        {
            juce::AudioBuffer<float> buffer ((int) data.size(), (int) data[0].size());
            for (size_t c = 0; c < data.size(); ++c)
                buffer.copyFrom ((int) c, 0, data[c].data(), (int) data[c].size());
            // With 32 bits JUCE's WAV writer stores floats, so samples come back from read() bit
            // for bit. The output stream starts at the end of a file that exists, so f should be a
            // new name.
            juce::WavAudioFormat wav;
            // The writer owns the stream. Its destruction at the end of this method completes the
            // header and closes the file, so the renderer can open it as soon as write() returns.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::FileOutputStream (f), rate, (unsigned) data.size(), 32, {}, 0));
            // ASSERT_NE needs a function returning void and leaves this one alone: the test that
            // called it would go on without its file.
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }

        // Returns an empty buffer when the file cannot be read as WAV, and then leaves rate and
        // bits untouched. A caller sees such a failure as a length of 0, so the tests compare
        // lengths before samples.
        static juce::AudioBuffer<float> read (const juce::File& f, double* rate = nullptr, int* bits = nullptr)
        {
            juce::WavAudioFormat wav;
            // The reader owns the stream, and the argument true has the stream deleted even when
            // no reader can be made for it.
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (f), true));
            if (reader == nullptr)
                return {};
            // The buffer holds the whole file, so the length has to fit an int, which the few
            // seconds used here do easily.
            juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
            if (rate != nullptr)
                *rate = reader->sampleRate;
            if (bits != nullptr)
                *bits = (int) reader->bitsPerSample;
            return buffer;
        }
    };

    TEST_F (Cli, AddsTheSubAtTheSetFrequency)
    {
        // The wet signal is added to an unchanged dry one, so subtracting the input from the
        // output leaves what the plug-in made. The odd block size of 300 shows that a block need
        // not be a power of two.
        const auto out = folder.getChildFile ("out.wav"), plot = folder.getChildFile ("plot.png");
        const auto r = run (
            { input.getFullPathName(), out.getFullPathName(), "--freq", "45hz", "--wet", "0.5", "--plot", plot.getFullPathName(), "--block", "300" });
        ASSERT_EQ (r.code, 0) << r.output;
        EXPECT_TRUE (r.output.contains ("realtime")) << r.output;
        EXPECT_GT (plot.getSize(), 10000);

        double rate = 0;
        int bits = 0;
        const auto in = read (input), result = read (out, &rate, &bits);
        // Equal lengths mean sample i of the output belongs to sample i of the input. The
        // subtraction below depends on that, as a shift would leave parts of the kicks in the
        // difference.
        ASSERT_EQ (result.getNumSamples(), in.getNumSamples());
        EXPECT_EQ (result.getNumChannels(), 2);
        EXPECT_EQ (rate, 48000.0);
        EXPECT_EQ (bits, 32);

        // With Dry at 1 the difference is the oscillator alone: find its pitch.
        double bestpower = 0, besthz = 0;
        // Tries 321 frequencies a quarter hertz apart. 45 Hz is itself one of them, at step 100:
        // 20 + 100 * 0.25.
        for (double hz = 20; hz <= 100; hz += 0.25)
        {
            // Correlates the difference with a cosine and a sine at hz. The sum of the two squares
            // does not depend on the oscillator's phase, which is unknown here, whereas either one
            // alone could be near 0 at the right pitch.
            double re = 0, im = 0;
            for (int i = 0; i < in.getNumSamples(); ++i)
            {
                const double d = result.getSample (0, i) - in.getSample (0, i);
                re += d * std::cos (2 * juce::MathConstants<double>::pi * hz * i / rate);
                im += d * std::sin (2 * juce::MathConstants<double>::pi * hz * i / rate);
            }
            // A strict comparison from 0: if the difference were silent, besthz would stay 0 and
            // the last check would fail rather than pass by chance.
            if (re * re + im * im > bestpower)
            {
                bestpower = re * re + im * im;
                besthz = hz;
            }
        }
        // Two grid steps either way, which is about what two seconds of signal can resolve.
        EXPECT_NEAR (besthz, 45.0, 0.5);
    }

    TEST_F (Cli, DryOnlyIsTheInput)
    {
        const auto out = folder.getChildFile ("dry.wav");
        // Dry is left at its default, which has to be exactly unity gain for the comparison below
        // to hold, and the output keeps its default format of 32-bit float.
        const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--wet", "0", "--quiet" });
        ASSERT_EQ (r.code, 0) << r.output;
        // Since run() collects stdout and stderr together, this shows that --quiet silences both
        // on success.
        EXPECT_TRUE (r.output.isEmpty()) << r.output;
        const auto in = read (input), result = read (out);
        // Stops the test on a length mismatch, so the loop never reads past the end of the shorter
        // buffer.
        ASSERT_EQ (result.getNumSamples(), in.getNumSamples());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_EQ (result.getSample (c, i), in.getSample (c, i)) << c << " " << i;
    }

    TEST_F (Cli, TextFormsReachTheParametersAndTheState)
    {
        // The options are written as a user types them, while the checks further down read the
        // texts a host would show: "2k" has to come back as "2000hz" and "-20db" as "-20.00db".
        const auto out = folder.getChildFile ("o.wav"), state = folder.getChildFile ("s.okavel");
        const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--threshold", "-20db", "--lowpass", "2k", "--monitor", "on",
                              "--attack", "120ms", "--program", "3", "--bits", "16", "--quiet", "--save-state", state.getFullPathName() });
        ASSERT_EQ (r.code, 0) << r.output;
        int bits = 0;
        // Only the sample width is wanted, so the audio it returns is dropped.
        read (out, nullptr, &bits);
        EXPECT_EQ (bits, 16);

        // A fresh processor stands in for a host that loads the saved file, so the check covers
        // both what the renderer wrote and what the plug-in reads.
        OkavelAudioProcessor p;
        juce::MemoryBlock blob;
        ASSERT_TRUE (state.loadFileAsData (blob));
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        // The command line counts programs from 1 and the plug-in from 0, so --program 3 is index
        // 2.
        EXPECT_EQ (p.getCurrentProgram(), 2);
        EXPECT_EQ (p.parameters().getParameter ("threshold")->getCurrentValueAsText(), "-20.00db");
        EXPECT_EQ (p.parameters().getParameter ("lowpass")->getCurrentValueAsText(), "2000hz");
        EXPECT_EQ (p.parameters().getParameter ("attack")->getCurrentValueAsText(), "120ms");
        EXPECT_EQ (p.parameters().getParameter ("monitor")->getCurrentValueAsText(), "on");

        // And back in through --state.
        const auto again = run ({ input.getFullPathName(), out.getFullPathName(), "--overwrite", "--state", state.getFullPathName(), "--quiet",
                                  "--save-state", folder.getChildFile ("t.okavel").getFullPathName() });
        ASSERT_EQ (again.code, 0) << again.output;
        // Comparing the whole texts covers everything the state holds, not just the parameters
        // looked at above.
        EXPECT_EQ (folder.getChildFile ("t.okavel").loadFileAsString(), state.loadFileAsString());
    }

    // A value is taken only in a form its parameter reads exactly and within its range, ends
    // included; a form hosts take reads as the host text does, bit for bit.
    TEST_F (Cli, TakesExactFormsAndRefusesGuesses)
    {
        const auto out = folder.getChildFile ("keep.wav"), state = folder.getChildFile ("s.okavel");
        const auto &in = input.getFullPathName(), &o = out.getFullPathName();
        // Gives the normalised value the plug-in's own table reads from a text, so the
        // expectations follow the table when a range or curve changes. An ID that is not in the
        // table gives -1, which is no normalised value.
        auto hosttext = [] (const char* id, const char* text) {
            for (const auto& row : parametertable)
                if (juce::String (id) == row.id)
                    return row.fromtext (text);
            return -1.0f;
        };

        // Expectations are of two kinds: hosttext where the renderer must agree with the hosts,
        // and a fixed number where the answer is known, such as an end of the range. "off" is 0
        // for threshold but 1 for lowpass, and a dry of "-6db" is 10^(-6/20), about 0.501.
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
            // Every row writes to the same output and state file. Without --overwrite the second
            // row would meet the output of the first.
            const auto r = run ({ in, o, juce::String ("--") + id, text, "--quiet", "--overwrite", "--save-state", state.getFullPathName() });
            ASSERT_EQ (r.code, 0) << id << " " << text << ": " << r.output;
            // The saved state keeps six digits: the expected value makes the same round trip.
            OkavelAudioProcessor p, reference, loaded;
            // Both values have been through one save and one load when they are compared, so they
            // carry the same rounding and the comparison can be exact instead of using a
            // tolerance.
            juce::MemoryBlock blob, referenceblob;
            ASSERT_TRUE (state.loadFileAsData (blob));
            p.setStateInformation (blob.getData(), (int) blob.getSize());
            reference.parameters().getParameter (id)->setValueNotifyingHost (expected);
            reference.getStateInformation (referenceblob);
            loaded.setStateInformation (referenceblob.getData(), (int) referenceblob.getSize());
            EXPECT_EQ (p.parameters().getParameter (id)->getValue(), loaded.parameters().getParameter (id)->getValue()) << id << " " << text;
        }

        // From here on the output holds known text, and any write to it shows up when it is read
        // back.
        out.replaceWithText ("precious");
        // Each row names a part of the message that must appear. The first row of most parameters
        // spells out the range and the accepted forms, and later rows check just the part that
        // matters to them.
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
            // No --overwrite is given although the output exists, and the prefix checked below
            // names the option and its text. The refusal must therefore concern the value and not
            // the existing file.
            const auto r = run ({ in, o, juce::String ("--") + id, text, "--plot", folder.getChildFile ("p.png").getFullPathName() });
            EXPECT_EQ (r.code, 1) << id << " " << text;
            EXPECT_TRUE (r.output.startsWith ("okavel-render: --" + juce::String (id) + " " + text + ": ")) << r.output;
            EXPECT_TRUE (r.output.contains (says)) << id << " " << text << ": " << r.output;
            // One line in all: no usage text or second error may follow. The trailing newline is
            // trimmed first so that it cannot count as a line.
            EXPECT_EQ (juce::StringArray::fromLines (r.output.trimEnd()).size(), 1) << r.output;
            EXPECT_EQ (out.loadFileAsString(), "precious") << id << " " << text;
            // The value is refused before the plot is started, so no new file may appear either.
            EXPECT_FALSE (folder.getChildFile ("p.png").exists()) << id << " " << text;
        }
    }

    // Samples beyond full scale are marked red on the plot, and only then; levels are in dBFS.
    TEST_F (Cli, PlotMarksClippingAndLevelsAreInDecibels)
    {
        // A sine peaking at 0.98 leaves just 0.02 of headroom, so the sub added at --wet 1 takes
        // the sum past full scale although the input itself stays below it.
        std::vector<std::vector<float>> loud (2, std::vector<float> (48000));
        for (auto& channel : loud)
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = 0.98f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 80.0 * (double) i / 48000.0);
        const auto loudfile = folder.getChildFile ("loud.wav");
        write (loudfile, loud, 48000.0);

        // Counts strongly red pixels: (255, 60, 60) counts and a pale (255, 120, 120) does not. An
        // image that fails to load has width and height 0 and so counts 0.
        auto redpixels = [] (const juce::File& png) {
            const auto image = juce::ImageFileFormat::loadFrom (png);
            int n = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    n += c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80 ? 1 : 0;
                }
            return n;
        };
        const auto plot = folder.getChildFile ("p.png"), out = folder.getChildFile ("o.wav");
        const auto clipped = run ({ loudfile.getFullPathName(), out.getFullPathName(), "--wet", "1", "--plot", plot.getFullPathName() });
        ASSERT_EQ (clipped.code, 0) << clipped.output;
        // This first plot proves that the red mark exists and that the counter sees it, which
        // gives the count of 0 for the clean render its meaning.
        EXPECT_GT (redpixels (plot), 0);
        // The text ends in a minus sign because a mean level below full scale is negative in dBFS.
        EXPECT_TRUE (clipped.output.contains ("sub level    mean oscillator amplitude -")) << clipped.output;
        EXPECT_TRUE (clipped.output.contains (" dBFS\n  time")) << clipped.output;

        // The same plot file is written again, so red left over from the clipped render would show
        // if the file were not replaced.
        const auto clean = run ({ input.getFullPathName(), out.getFullPathName(), "--overwrite", "--wet", "0.1", "--plot", plot.getFullPathName() });
        ASSERT_EQ (clean.code, 0) << clean.output;
        EXPECT_EQ (redpixels (plot), 0);
    }

    TEST_F (Cli, ListsParameters)
    {
        // Run with no input or output file: listing has to work on its own. The strings cover an
        // ID, a name, default values in the hosts' texts and a range.
        const auto r = run ({ "--list-params" });
        ASSERT_EQ (r.code, 0);
        for (const char* s : { "freq", "Frequency", "51hz", "threshold", "-70.96db", "monitor", "Monitor sidechain", "wet", "0.180", "20 to 100 Hz" })
            EXPECT_TRUE (r.output.contains (s)) << s;
    }

    // The VERSION file is the one source of the version: a build that kept an older one
    // (VERSION edited without a new configure) would report it here.
    TEST_F (Cli, ReportsTheVersionOfTheVersionFile)
    {
        // Trimmed, because a text file usually ends in a newline that is not part of the version.
        const auto version = juce::File (OKAVEL_VERSION_FILE).loadFileAsString().trim();
        ASSERT_TRUE (version.isNotEmpty());
        // Checks the version compiled into this test program, and the run below checks the
        // renderer's. The two are separate binaries, so either could be the stale one.
        EXPECT_EQ (juce::String (JucePlugin_VersionString), version);
        const auto r = run ({ "--version" });
        EXPECT_EQ (r.code, 0);
        // Compares the whole output: scripts can rely on one line with the name, a space and the
        // version.
        EXPECT_EQ (r.output, "okavel-render " + version + "\n");
        EXPECT_TRUE (run ({ "--help" }).output.contains ("--version"));
    }

    // Every mistake: one line, a non-zero exit, and the existing output left as it was.
    TEST_F (Cli, BadInputFailsCleanly)
    {
        // The path most cases name as output. Its text stays the same through the whole table, so
        // the check after each run also notices damage done by an earlier one.
        const auto out = folder.getChildFile ("keep.wav");
        out.replaceWithText ("precious");
        // Has the extension of an audio file and the contents of a text file, so a check by name
        // alone would let it through.
        const auto text = folder.getChildFile ("notes.wav");
        text.replaceWithText ("this is not audio");
        const auto &in = input.getFullPathName(), &o = out.getFullPathName();

        // Pairs a label for the failure message with the arguments. The phase case shows that the
        // range excludes its upper end: 1 is a whole cycle and so the same point as 0.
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
            // Any non-zero code will do here. run() reports a death by signal as 128 plus the
            // signal number, but the prefix check below still tells a crash from a refusal, as a
            // crash prints no such line.
            EXPECT_NE (r.code, 0) << what;
            EXPECT_TRUE (r.output.startsWith ("okavel-render: ")) << what << ": " << r.output;
            EXPECT_EQ (juce::StringArray::fromLines (r.output.trimEnd()).size(), 1) << what << ": " << r.output;
            EXPECT_EQ (out.loadFileAsString(), "precious") << what;
        }
        // Searched once after the whole table, so a temporary file from any case is found.
        // findFiles without the flag to ignore hidden files also lists names that begin with a
        // dot.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*.partial").size(), 0);
    }

    // The preset library: each file loads as the editor's paste reads it, and each sounds
    // unlike the others and unlike the defaults.
    TEST_F (Cli, PresetLibraryLoadsAndEachSoundsItsOwn)
    {
        const auto files = juce::File (OKAVEL_PRESETS_DIR).findChildFiles (juce::File::findFiles, false, "*.txt");
        // Guards the loops below, which would pass without checking anything if the folder were
        // empty or its path wrong.
        ASSERT_GE (files.size(), 4);
        // Pairs a preset path with its render. The audio starts empty and the first loop fills it
        // in, so that the pairwise comparison at the end has all the renders at hand.
        std::vector<std::pair<juce::String, juce::AudioBuffer<float>>> renders;
        // A marker, not a path: the loop adds no --preset for this entry, which makes it the
        // render of the default settings.
        renders.push_back ({ "defaults", {} });
        for (const auto& file : files)
            renders.push_back ({ file.getFullPathName(), {} });

        for (auto& [preset, audio] : renders)
        {
            // Shared by all rounds and overwritten in each, so the audio has to be read into
            // memory before the next preset is rendered.
            const auto out = folder.getChildFile ("out.wav"), state = folder.getChildFile ("state.txt");
            juce::StringArray args {
                input.getFullPathName(), out.getFullPathName(), "--quiet", "--overwrite", "--save-state", state.getFullPathName()
            };
            if (preset != "defaults")
                args.addArray (juce::StringArray { "--preset", preset });
            const auto r = run (args);
            ASSERT_EQ (r.code, 0) << preset << ": " << r.output;
            audio = read (out);

            // The program holds exactly what the file says, as a paste would leave it.
            OkavelAudioProcessor p;
            juce::MemoryBlock blob;
            ASSERT_TRUE (state.loadFileAsData (blob));
            // A saved state file is one byte shorter than the block a plug-in hands a host, so one
            // byte is added before the processor gets it.
            blob.append ("", 1);
            p.setStateInformation (blob.getData(), (int) blob.getSize());
            // For "defaults" this processor stays as it was constructed, and the parameter loop
            // below then compares the renderer's state with the plug-in's own defaults.
            OkavelAudioProcessor pasted;
            if (preset != "defaults")
            {
                const auto text = juce::File (preset).loadFileAsString();
                // Checked before set_preset so that a malformed file stops the test with its name
                // instead of leaving a half-explained difference further down.
                ASSERT_TRUE (pasted.is_valid_preset_string (text, ',')) << preset;
                pasted.set_preset (text, 0, ',', true);
                // The processor reports a failed load through its debug text, so an empty one
                // means the paste went through.
                EXPECT_EQ (pasted.get_debug_text(), juce::String()) << preset;
                // The renderer's program, written out as preset text again, has to match the file
                // character for character. A preset file must therefore use the number format the
                // plug-in writes.
                EXPECT_EQ (p.get_preset (p.getCurrentProgram(), ','), text.trim()) << preset;
            }
            // Compares the normalised values exactly: the renderer and the editor's paste have to
            // end at the same floats, not just near ones.
            for (const auto& row : parametertable)
                EXPECT_EQ (p.parameters().getParameter (row.id)->getValue(), pasted.parameters().getParameter (row.id)->getValue())
                    << preset << " " << row.id;
        }

        // Audibly different: the difference between any two renders is within 20 dB of the
        // quieter render's own sub (what Okavel added to the input).
        auto rms = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>* minus) {
            // Root mean square over all channels and samples of a, or of a - minus when minus is
            // given. minus needs at least the channels and length of a, which holds for renders of
            // one input.
            double sum = 0;
            for (int c = 0; c < a.getNumChannels(); ++c)
                for (int i = 0; i < a.getNumSamples(); ++i)
                {
                    const double d = a.getSample (c, i) - (minus != nullptr ? minus->getSample (c, i) : 0.0f);
                    sum += d * d;
                }
            return std::sqrt (sum / (a.getNumChannels() * a.getNumSamples()));
        };
        const auto in = read (input);
        auto added = [&] (const juce::AudioBuffer<float>& a) {
            // Works on a copy, since the renders themselves are still needed for the other pairs.
            juce::AudioBuffer<float> copy (a);
            for (int c = 0; c < a.getNumChannels(); ++c)
                copy.addFrom (c, 0, in, c, 0, a.getNumSamples(), -1.0f);
            return rms (copy, nullptr);
        };
        // Takes each pair once, with j above i: a preset is not compared with itself, and the
        // difference is the same in either order.
        for (size_t i = 0; i < renders.size(); ++i)
            for (size_t j = i + 1; j < renders.size(); ++j)
            {
                const auto& [a, first] = renders[i];
                const auto& [b, second] = renders[j];
                const double difference = rms (first, &second);
                // Measuring against the quieter of the two stops a loud preset from making the
                // limit harder to meet for a quiet one.
                const double quieter = std::min (added (first), added (second));
                // -20 dB is a factor of 0.1. If the quieter render added 0.05 rms, the two renders
                // must differ by more than 0.005 rms.
                EXPECT_GT (20.0 * std::log10 (difference / quieter), -20.0) << a << " against " << b;
            }
    }

    // Preset text as Copy preset writes values below 1e-4, in exponent form, and the other
    // spellings of a number the editor's paste takes: the renderer and the LV2 preset tool
    // read them as the paste does.
    TEST_F (Cli, PresetTextInExponentFormLoads)
    {
        // attack and wet repeat the fourth and eighth numbers of the text. The rows cover a
        // lower-case and an upper-case exponent, a leading plus sign, and a text with or without a
        // newline at its end.
        const struct
        {
            const char* text;
            float attack, wet;
        } cases[] = {
            { "3,0.58,0.02,4.62231e-06,0.18,0,1,3.16e-05,", 4.62231e-06f, 3.16e-05f },
            { "3,0.58,0.02,4.62231E-06,0.18,0,1,+3.16E-05,\n", 4.62231e-06f, 3.16e-05f },
            { "+3,+0.58,2e-2,1e+00,0.18,0,1,0.5,", 1.0f, 0.5f },
        };
        const auto out = folder.getChildFile ("out.wav"), state = folder.getChildFile ("state.txt");
        const auto preset = folder.getChildFile ("tiny.txt"), bundle = folder.getChildFile ("presets.lv2");
        for (const auto& c : cases)
        {
            preset.replaceWithText (c.text);
            const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--quiet", "--overwrite", "--preset", preset.getFullPathName(),
                                  "--save-state", state.getFullPathName() });
            ASSERT_EQ (r.code, 0) << c.text << ": " << r.output;
            OkavelAudioProcessor p;
            juce::MemoryBlock blob;
            ASSERT_TRUE (state.loadFileAsData (blob));
            blob.append ("", 1);
            p.setStateInformation (blob.getData(), (int) blob.getSize());
            // The tolerance is relative. For 4.62231e-06 it is about 4.6e-12, so a value read as 0
            // fails, whereas a fixed tolerance of 1e-5 would let it pass.
            EXPECT_NEAR (p.programs().value (p.getCurrentProgram(), potattack), c.attack, 1e-6f * c.attack) << c.text;
            EXPECT_NEAR (p.programs().value (p.getCurrentProgram(), potwet), c.wet, 1e-6f * c.wet) << c.text;

            // The LV2 preset tool: its bundle gives Wet as a gain on its control port.
            bundle.deleteRecursively();
            // The bundle folder was deleted first, so the text read below comes from this run of
            // the tool and not from the preset before it.
            juce::ChildProcess tool;
            ASSERT_TRUE (tool.start (juce::StringArray { OKAVEL_MAKE_LV2_PRESETS_BIN, bundle.getFullPathName(), preset.getFullPathName() }));
            // Read before waiting: this returns when the tool closes its output. Waiting first
            // could stall, since a tool that fills the pipe cannot finish until someone reads it.
            const auto said = tool.readAllProcessOutput();
            ASSERT_TRUE (tool.waitForProcessToFinish (60000)) << c.text;
            // What the tool printed goes into the message, as the exit code alone would not say
            // which value it refused.
            ASSERT_EQ (tool.getExitCode(), 0u) << c.text << ": " << said;
            const auto ttl = bundle.getChildFile ("tiny.ttl").loadFileAsString();
            // Cuts the number out of the Turtle text: whatever stands between the wet symbol's
            // value and the next space. If the symbol is missing, the result is empty and reads as
            // 0, which the next check refuses for each of these rows.
            const auto wet = ttl.fromFirstOccurrenceOf ("lv2:symbol \"wet\" ; pset:value ", false, false).upToFirstOccurrenceOf (" ", false, false);
            // A fixed tolerance is enough here: the smallest wet in the table, 3.16e-05, is about
            // thirty times larger than it.
            EXPECT_NEAR (wet.getFloatValue(), c.wet, 1e-6f) << ttl;
        }
    }

    TEST_F (Cli, RefusesPresetFilesThatAreNotPresetText)
    {
        const auto out = folder.getChildFile ("keep.wav");
        out.replaceWithText ("precious");
        // Writes a preset file and returns its path. It is called inside the table below, so the
        // files exist before the first run.
        auto file = [&] (const char* name, const juce::String& text) {
            const auto f = folder.getChildFile (name);
            f.replaceWithText (text);
            return f.getFullPathName();
        };
        // The cases fail at different stages: opening the file, the form of its text, loading it,
        // and the range of its values. "3,0.5,0.1," has the final comma and so gets as far as the
        // loader. The large file is 200 copies of 22 characters, 4400 bytes.
        const struct
        {
            const char* what;
            juce::String path, says;
        } cases[] = {
            { "missing", folder.getChildFile ("nope.txt").getFullPathName(), "cannot read preset file" },
            { "a folder", folder.getFullPathName(), "it is a folder" },
            { "prose", file ("prose.txt", "a tight kick, please\n"), "is not preset text: it should hold one line like 3,0.58," },
            { "no final comma", file ("short.txt", "3,0.5,0.1,0,0,0,1,0.3"), "is not preset text" },
            { "too few values", file ("few.txt", "3,0.5,0.1,"), "was rejected: Error loading saved data" },
            { "a value past 1", file ("loud.txt", "3,0.5,0.1,0,0,0,1,1.5,"), "its Wet value is 1.5, outside 0 to 1" },
            { "a negative value", file ("neg.txt", "3,-0.2,0.1,0,0,0,1,0.3,"), "its Frequency value is -0.2, outside 0 to 1" },
            { "too large", file ("large.txt", juce::String::repeatedString ("3,0.5,0.1,0,0,0,1,0.3,", 200)), "is larger than 4 kB" },
        };
        for (const auto& c : cases)
        {
            const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--preset", c.path });
            // Exactly 1, the code of an orderly refusal, so that a crash or a signal cannot pass
            // for one.
            EXPECT_EQ (r.code, 1) << c.what;
            EXPECT_TRUE (r.output.startsWith ("okavel-render: ") && r.output.contains (c.says)) << c.what << ": " << r.output;
            EXPECT_EQ (juce::StringArray::fromLines (r.output.trimEnd()).size(), 1) << c.what << ": " << r.output;
            // The preset is read before the output is touched, so a bad preset costs the user
            // nothing.
            EXPECT_EQ (out.loadFileAsString(), "precious") << c.what;
        }
    }
}

namespace
{
    // The factory presets by name: the same renders as their files, listed with what each is
    // for, their values shown by --list-params, and the refusal of an unknown name saying
    // where they are.
    TEST_F (Cli, FactoryPresetsByName)
    {
        const auto listed = run ({ "--list-presets" });
        ASSERT_EQ (listed.code, 0) << listed.output;
        const auto lines = juce::StringArray::fromLines (listed.output.trimEnd());
        // The library compiled into this test program. The renderer's list has to match it in
        // number and in order, as the loop pairs line i with entry i.
        const auto& library = factorypresets();
        ASSERT_EQ (lines.size(), (int) library.size()) << listed.output;
        for (size_t i = 0; i < library.size(); ++i)
        {
            const auto& line = lines[(int) i];
            EXPECT_TRUE (line.startsWith (library[i].file + " ")) << line;
            // What is left of the line after the preset's name. At least 20 characters are asked
            // for, so an empty or one-word purpose fails.
            const auto purpose = line.substring (line.indexOf (library[i].name) + library[i].name.length()).trim();
            EXPECT_TRUE (line.contains (" " + library[i].name + " ") && purpose.length() >= 20) << "no purpose given: " << line;
        }

        // Uses EXPECT_EQ because a lambda that returns a value cannot hold a fatal assertion. The
        // output is overwritten by each call, so the audio is returned in memory.
        auto render = [&] (const juce::String& preset) {
            const auto out = folder.getChildFile ("out.wav");
            const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--quiet", "--overwrite", "--preset", preset });
            EXPECT_EQ (r.code, 0) << preset << ": " << r.output;
            return read (out);
        };
        // The render by file path is the reference for the renders by name.
        const auto fromfile = render (juce::String (OKAVEL_PRESETS_DIR) + "/tight-kick.txt");
        // The same preset as its file stem, its title, its file name with extension, and its title
        // in capitals: case does not matter in the lookup.
        for (const auto* name : { "tight-kick", "Tight kick", "tight-kick.txt", "TIGHT KICK" })
        {
            const auto byname = render (name);
            // The lengths must agree before the samples are compared one by one, exactly and
            // without a tolerance.
            ASSERT_EQ (byname.getNumSamples(), fromfile.getNumSamples()) << name;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < byname.getNumSamples(); ++i)
                    ASSERT_EQ (byname.getSample (c, i), fromfile.getSample (c, i)) << name << " " << c << " " << i;
        }

        // The values the preset sets, in the hosts' texts.
        const auto values = run ({ "--list-params", "--preset", "tight-kick" });
        ASSERT_EQ (values.code, 0) << values.output;
        // The spaces are part of the match: " 55hz " is not found in "155hz", and "freq " does not
        // match a longer ID that begins with freq.
        const std::pair<const char*, const char*> shown[] = { { "freq ", " 55hz " }, { "lowpass ", " 150hz " }, { "dry ", " 0.631 " } };
        for (const auto& [id, text] : shown)
        {
            // Takes the one line that begins with the ID. The search includes the newline before
            // it, so the ID must not be on the first line of the output.
            const auto line = values.output.fromFirstOccurrenceOf ("\n" + juce::String (id), false, false).upToFirstOccurrenceOf ("\n", false, false);
            EXPECT_TRUE (line.contains (text)) << id << ": " << line;
        }
        // A bad preset is an error even when nothing is rendered, so the listing cannot quietly
        // fall back to the defaults.
        EXPECT_EQ (run ({ "--list-params", "--preset", "nope" }).code, 1);

        // "tight" is the beginning of tight-kick. A part of a name is not accepted as the name,
        // but the message still has to lead to the right one: the preset, the option that lists
        // them and the folder.
        const auto unknown = run ({ input.getFullPathName(), folder.getChildFile ("o.wav").getFullPathName(), "--preset", "tight" });
        EXPECT_EQ (unknown.code, 1);
        EXPECT_EQ (juce::StringArray::fromLines (unknown.output.trimEnd()).size(), 1) << unknown.output;
        for (const auto* says : { "no such file", "tight-kick", "--list-presets", "resources/presets" })
            EXPECT_TRUE (unknown.output.contains (says)) << says << ": " << unknown.output;
    }

    // Each preset's sub, brought to one loudness, still differs from every other's: the
    // presets differ in pitch, timing and what they key on, not in level alone.
    TEST_F (Cli, FactoryPresetsDifferByMoreThanLoudness)
    {
        std::vector<juce::AudioBuffer<float>> subs;
        for (const auto& preset : factorypresets())
        {
            const auto out = folder.getChildFile ("sub.wav");
            // --dry 0 overrides the preset's own Dry value, so the file holds the sub alone and
            // the kicks cannot make two presets look alike.
            const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--quiet", "--overwrite", "--preset", preset.file, "--dry", "0" });
            ASSERT_EQ (r.code, 0) << r.output;
            auto sub = read (out);
            // Channel 0 stands for the render here and in the comparison below.
            const double rms = sub.getRMSLevel (0, 0, sub.getNumSamples());
            // A silent sub would make the gain below infinite or huge, so it is stopped here under
            // the preset's own name.
            ASSERT_GT (rms, 1e-4) << preset.file;
            // Brings channel 0 to an rms of 1, which takes loudness out of the comparison.
            sub.applyGain ((float) (1.0 / rms));
            subs.push_back (sub);
        }
        for (size_t i = 0; i < subs.size(); ++i)
            for (size_t j = i + 1; j < subs.size(); ++j)
            {
                // A copy, because each sub is needed again for the pairs that follow.
                juce::AudioBuffer<float> difference (subs[i]);
                difference.addFrom (0, 0, subs[j], 0, 0, difference.getNumSamples(), -1.0f);
                const double rms = difference.getRMSLevel (0, 0, difference.getNumSamples());
                // At rms 1 the squared rms of the difference is 2 - 2r, where r is the correlation
                // of the two subs. The limit of -10 dB is a square of 0.1, so r has to stay below
                // 0.95. Two unrelated subs give 2, about +3 dB, and two equal ones give nothing at
                // all.
                EXPECT_GT (20.0 * std::log10 (rms), -10.0) << factorypresets()[i].file << " against " << factorypresets()[j].file;
            }
    }
}

// The renderer against careless users and hostile files: whatever it refuses or fails at, it
// says why, exits non-zero and leaves every existing file byte for byte as it was.

namespace
{
    namespace fs = std::filesystem;

    // Every entry under a folder: file bytes, link targets, and what the rest are.
    std::map<std::string, std::string> snapshot (const juce::File& folder)
    {
        // A map keyed by relative path: directory order is unspecified, and sorted entries let two
        // snapshots be compared with ==. A file that was added, removed or renamed changes the
        // keys, and an edited one changes its value.
        std::map<std::string, std::string> entries;
        // Goes into subfolders but, by default, not through symlinks to folders, so a link cannot
        // lead the walk out of the test folder.
        for (const auto& e : fs::recursive_directory_iterator (folder.getFullPathName().toStdString()))
        {
            const auto name = fs::relative (e.path(), folder.getFullPathName().toStdString()).string();
            // Has to come before is_regular_file, which follows links: a link replaced by a copy
            // of its target would otherwise look unchanged. What is neither link, file nor folder,
            // such as a FIFO, is recorded without opening it, as opening a FIFO to read would
            // block.
            if (e.is_symlink())
                entries[name] = "link to " + fs::read_symlink (e.path()).string();
            else if (e.is_regular_file())
                entries[name] = juce::File (e.path().string()).loadFileAsString().toStdString() + " (" + std::to_string (e.file_size()) + " bytes)";
            else
                entries[name] = e.is_directory() ? "folder" : "special";
        }
        return entries;
    }

    // Lists the leaf names of files that look like the renderer's unfinished outputs, at any
    // depth. An empty result after a run means nothing was left behind under those names.
    std::vector<std::string> temporaries (const juce::File& folder)
    {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator (folder.getFullPathName().toStdString()))
        {
            const auto leaf = e.path().filename().string();
            // rfind with position 0 can match only at the start, so this is a prefix test:
            // ".okr-7" counts and "my.okr-7" does not. ".partial" may stand anywhere in the name.
            if (leaf.rfind (".okr-", 0) == 0 || leaf.find (".partial") != std::string::npos)
                found.push_back (leaf);
        }
        return found;
    }

    // Reads a FIFO on a thread; finish() unblocks it even when no writer ever came.
    struct fiforeader
    {
        // The thread starts in the body, after all members are constructed, because its function
        // uses fifo and bytes. The object must stay where it is while the thread runs, as the
        // thread holds this.
        explicit fiforeader (const juce::File& f) : fifo (f)
        {
            reader = std::thread ([this] {
                // Opening a FIFO to read blocks until something opens it to write. On the test's
                // own thread that would hang the test before it could start the renderer.
                const int fd = open (fifo.getFullPathName().toRawUTF8(), O_RDONLY);
                char buffer[65536];
                // read returns 0 once every writer has closed the FIFO, so bytes then holds
                // everything the renderer sent.
                for (ssize_t n; (n = read (fd, buffer, sizeof (buffer))) > 0;)
                    bytes.append (buffer, (size_t) n);
                close (fd);
            });
        }
        // Must be called once before the object goes away: destroying a std::thread that was not
        // joined ends the program, and a second join throws.
        juce::MemoryBlock finish()
        {
            // A reader still blocked in open() is released by this brief writer and then sees the
            // end of the stream. If the reader is already gone, the non-blocking open fails at
            // once instead of hanging, and there is nothing to close.
            const int fd = open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close (fd);
            // bytes belongs to the reader's thread until this join, so it is read only afterwards
            // and needs no lock.
            reader.join();
            return bytes;
        }
        juce::File fifo;
        juce::MemoryBlock bytes;
        std::thread reader;
    };

    // JUCE's writeShort stores the low byte first, as WAV needs. The cast keeps the low 16 bits of
    // v.
    void append16 (juce::MemoryOutputStream& o, int v) { o.writeShort ((short) v); }

    // A WAV written byte by byte, so its header can say what it likes.
    struct wavfixture
    {
        // The order of the fields matters: tests fill them by position, as in { 3, 2, 64, data },
        // and leave the rest at their defaults. The defaults describe 32-bit float stereo.
        int tag = 3, channels = 2, bits = 32;
        juce::MemoryBlock data;
        juce::int64 claimedsize = -1; // the data chunk's size field; -1: the truth
        // Writes the data chunk in front of the fmt chunk, so a reader meets the samples before it
        // knows their format.
        bool databeforefmt = false;
        juce::uint32 rate = 48000;

        // Lays out the file from the fields without checking that they agree. data goes in as it
        // is, whatever tag and bits claim, so a header can contradict its own samples.
        juce::MemoryBlock bytes() const
        {
            juce::MemoryOutputStream fmt, chunks, file;
            append16 (fmt, tag);
            append16 (fmt, channels);
            fmt.writeInt ((int) rate);
            // Bytes per second: for 48000 Hz, two channels and 32 bits, 48000 * 8 = 384000.
            fmt.writeInt ((int) (rate * (juce::uint32) (channels * std::max (bits, 8) / 8)));
            // Bytes per frame, with samples taken as at least 8 bits wide. For 4 bits and two
            // channels that is 2 * 8 / 8 = 2.
            append16 (fmt, channels * std::max (bits, 8) / 8);
            append16 (fmt, bits);
            auto chunk = [&chunks] (const char* id, const void* body, size_t size, juce::int64 sizefield) {
                chunks.write (id, 4);
                // A sizefield of 0 or more goes into the header in place of the true size. The
                // casts keep the low 32 bits, so a claim such as 0xfffffff0 is written as it
                // stands.
                chunks.writeInt ((int) (juce::uint32) (sizefield >= 0 ? sizefield : (juce::int64) size));
                chunks.write (body, size);
            };
            if (! databeforefmt)
                chunk ("fmt ", fmt.getData(), fmt.getDataSize(), -1);
            // The one chunk that passes on claimedsize. The fmt chunk passes -1 and so states its
            // true size.
            chunk ("data", data.getData(), data.getSize(), claimedsize);
            if (databeforefmt)
                chunk ("fmt ", fmt.getData(), fmt.getDataSize(), -1);
            file.write ("RIFF", 4);
            // The size of what follows: the chunks as really written, plus 4 bytes for "WAVE". A
            // lie in the data chunk does not reach this field.
            file.writeInt ((int) chunks.getDataSize() + 4);
            file.write ("WAVE", 4);
            file << chunks.getMemoryBlock();
            return file.getMemoryBlock();
        }
    };

    // An AIFF (or AIFF-C with `compression`) of 16-bit stereo whose COMM chunk claims
    // `claimedframes` over `frames` frames of data.
    juce::MemoryBlock aiff (juce::uint32 claimedframes, int frames, const char* compression = nullptr)
    {
        juce::MemoryOutputStream comm, ssnd, file;
        comm.writeShortBigEndian (2);
        // Goes into the header only. The loop below writes `frames` frames whatever is claimed,
        // which is how the two come to differ.
        comm.writeIntBigEndian ((int) claimedframes);
        comm.writeShortBigEndian (16);
        const juce::uint8 rate48k[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 }; // 80-bit extended 48000
        comm.write (rate48k, sizeof (rate48k));
        // The compression type follows the sample rate only in AIFF-C, and the form type written
        // near the end follows the same condition. The samples stay plain 16-bit in either case.
        if (compression != nullptr)
        {
            comm.write (compression, 4);
            comm.writeShort (0); // empty Pascal-string name, padded
        }
        // The SSND chunk starts with an offset and a block size, both 0 here, so the samples
        // follow directly.
        ssnd.writeIntBigEndian (0);
        ssnd.writeIntBigEndian (0);
        // i counts single samples and i / 2 is the frame: 6 and 7 are both frame 3, so both
        // channels carry the same 60 Hz sine.
        for (int i = 0; i < frames * 2; ++i)
            ssnd.writeShortBigEndian ((short) (8000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * (i / 2) / 48000.0)));
        juce::MemoryOutputStream chunks;
        chunks.write ("COMM", 4);
        // AIFF stores its sizes high byte first, the opposite of the WAV writer above.
        chunks.writeIntBigEndian ((int) comm.getDataSize());
        chunks << comm.getMemoryBlock();
        chunks.write ("SSND", 4);
        chunks.writeIntBigEndian ((int) ssnd.getDataSize());
        chunks << ssnd.getMemoryBlock();
        file.write ("FORM", 4);
        // The chunks plus the 4 bytes of the form type written next.
        file.writeIntBigEndian ((int) chunks.getDataSize() + 4);
        file.write (compression != nullptr ? "AIFC" : "AIFF", 4);
        file << chunks.getMemoryBlock();
        return file.getMemoryBlock();
    }

    // Stereo 32-bit float, a 60 Hz sine at `level`.
    juce::MemoryBlock sine (int frames, float level)
    {
        // A frame takes 8 bytes, two floats, which is why claimed sizes in the tests are written
        // as a number of frames times 8.
        juce::MemoryOutputStream o;
        for (int i = 0; i < frames; ++i)
        {
            const float v = level * std::sin (2.0f * juce::MathConstants<float>::pi * 60.0f * (float) i / 48000.0f);
            o.writeFloat (v);
            o.writeFloat (v);
        }
        return o.getMemoryBlock();
    }

    // Runs from inside the test folder, so that ".", "" and "./x" mean what a user means.
    class Hostile : public Cli
    {
    protected:
        // Taken at construction, before SetUp moves into the test folder, so it is the directory
        // the program was in.
        juce::File previous = juce::File::getCurrentWorkingDirectory();
        juce::File out, plot, state;

        void SetUp() override
        {
            // Must come first: it makes the folder that the next lines enter and fill.
            Cli::SetUp();
            // Started renderers inherit this directory, so the short names in their arguments lead
            // into the test folder.
            folder.setAsCurrentWorkingDirectory();
            out = folder.getChildFile ("out.wav");
            plot = folder.getChildFile ("plot.png");
            state = folder.getChildFile ("s.state");
            // The three possible destinations exist beforehand with known text, so a snapshot
            // shows at once if a failed run touched one.
            out.replaceWithText ("precious audio");
            plot.replaceWithText ("precious plot");
            state.replaceWithText ("precious state");
            folder.getChildFile ("empty").createDirectory();
            // The target is relative to the link's own folder. It gives the input a second name
            // that can be recognised only by following the link.
            ASSERT_EQ (symlink ("kicks.wav", folder.getChildFile ("link.wav").getFullPathName().toRawUTF8()), 0);
        }
        void TearDown() override
        {
            // Moves out before the base class deletes the folder, so that neither this process nor
            // the next test is left in a directory that no longer exists.
            previous.setAsCurrentWorkingDirectory();
            Cli::TearDown();
        }

        juce::File fixture (const juce::String& name, const juce::MemoryBlock& bytes)
        {
            auto f = folder.getChildFile (name);
            // appendData writes at the end of a file, so an earlier fixture of this name has to go
            // first. create() makes the file even when there are no bytes to append.
            f.deleteFile();
            f.create();
            f.appendData (bytes.getData(), bytes.getSize());
            return f;
        }

        // The render of `args` to a regular file, as the reference for other destinations.
        juce::MemoryBlock reference (juce::StringArray args)
        {
            // Lies next to the test folder and not in it, so that it never shows up in a snapshot.
            const auto f = folder.getParentDirectory().getNonexistentChildFile ("reference", ".wav");
            // args must hold the input first and no output: the reference's path goes in at index
            // 1, just after the input, and any options follow it.
            args.insert (1, f.getFullPathName());
            args.add ("--quiet");
            const auto r = run (args);
            EXPECT_EQ (r.code, 0) << r.output;
            juce::MemoryBlock bytes;
            f.loadFileAsData (bytes);
            // Removed here because TearDown clears only the test folder.
            f.deleteFile();
            return bytes;
        }
    };

    TEST_F (Hostile, RefusesBeforeAnyWorkAndSaysWhy)
    {
        // Nothing ever writes to this FIFO. A renderer that opened it to look inside would wait
        // for ever, so it has to recognise the FIFO without opening it.
        mkfifo (folder.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0644);
        // 2 << 20 is 2 MiB, about twice the 1 MB a state file may have. The inner scope closes the
        // stream, so the file is complete before the renderer sees it.
        const auto big = folder.getChildFile ("big.state");
        {
            juce::FileOutputStream o (big);
            juce::MemoryBlock zeros ((size_t) 2 << 20, true);
            o.write (zeros.getData(), zeros.getSize());
        }
        wavfixture late;
        late.data = sine (4800, 0.5f);
        late.databeforefmt = true;
        // The samples are the same float sine whatever the header says. These files have to be
        // refused for what their fmt chunk declares, before any sample is decoded.
        wavfixture double64 { 3, 2, 64, sine (2400, 0.5f) }, alaw { 6, 2, 8, sine (1200, 0.5f) }, adpcm { 0x11, 2, 4, sine (1200, 0.5f) };
        fixture ("late.wav", late.bytes());
        fixture ("double.wav", double64.bytes());
        fixture ("alaw.wav", alaw.bytes());
        fixture ("adpcm.wav", adpcm.bytes());
        fixture ("ima4.aif", aiff (1200, 1200, "ima4"));
        wavfixture slow { 3, 2, 32, sine (1200, 0.5f) }, fast { 3, 2, 32, sine (1200, 0.5f) };
        // One below the lowest accepted rate of 1000 Hz, so the limit itself is tested. The other
        // file lies well past the upper end.
        slow.rate = 999;
        fast.rate = 1000000;
        fixture ("slow.wav", slow.bytes());
        fixture ("fast.wav", fast.bytes());
        // 19 is the length of the text including its newline, without the terminating zero.
        fixture ("junk.state", juce::MemoryBlock ("not a state at all\n", 19));
        fixture ("empty.state", {});

        const juce::String in = "kicks.wav", o = "out.wav";
        // Goes up from the test folder and back into it by name, a third spelling of the input's
        // path beside the plain and the absolute one.
        const auto absolutein = input.getFullPathName(), viaparent = "../" + folder.getFileName() + "/kicks.wav";
        struct refusal
        {
            const char* what;
            juce::StringArray args;
            const char* message;
        };
        // Messages quote a name as it was typed. None of the rows gives --overwrite although
        // out.wav exists, so the reason named here has to be reported ahead of that. The row with
        // /dev/zero never reaches an end of file, so reading must stop at the limit instead of
        // loading everything first.
        const refusal cases[] = {
            { "output is a folder", { in, "empty" }, "\"empty\": it is a folder" },
            { "output is .", { in, "." }, "\".\": it is a folder" },
            { "output is an empty name", { in, "" }, "no file name given for the output" },
            { "output is the input", { in, absolutein }, "it is the input file" },
            { "output is the input through ./", { in, "./kicks.wav" }, "it is the input file" },
            { "output is the input through ..", { in, viaparent }, "it is the input file" },
            { "output is the input through a symlink", { in, "link.wav" }, "it is the input file" },
            { "input is a symlink to the output", { "link.wav", "kicks.wav" }, "it is the input file" },
            { "plot is the input", { in, o, "--plot", in }, "plot \"kicks.wav\": it is the input file" },
            { "state is the input", { in, o, "--save-state", "./kicks.wav" }, "state file \"./kicks.wav\": it is the input file" },
            { "plot is the output", { in, o, "--plot", "out.wav" }, "same file as the output" },
            { "state is the output", { in, o, "--save-state", "out.wav" }, "same file as the output" },
            { "state is the input through a symlink", { in, o, "--save-state", "link.wav" }, "\"link.wav\": it is the input file" },
            { "state is the plot", { in, o, "--plot", "plot.png", "--save-state", "./plot.png" }, "same file as the plot" },
            { "new plot is the new output", { in, "new.wav", "--plot", "./new.wav" }, "same file as the output" },
            { "two outputs to stdout", { in, "-", "--plot", "-" }, "same file as the output" },
            { "input is a folder", { "empty", o }, "\"empty\": it is a folder" },
            { "input is a FIFO", { "pipe", o }, "it is a FIFO" },
            { "input is missing", { "nope.wav", o }, "no such file" },
            { "input is stdin", { "-", o }, "standard input is not supported" },
            { "data chunk before fmt", { "late.wav", o }, "data chunk comes before its fmt chunk" },
            { "64-bit float", { "double.wav", o }, "64-bit floating-point WAV is not supported" },
            { "A-law", { "alaw.wav", o }, "A-law WAV is not supported" },
            { "IMA ADPCM", { "adpcm.wav", o }, "IMA ADPCM WAV is not supported" },
            { "a rate below 1 kHz", { "slow.wav", o }, "its sample rate of 999 Hz is outside the 1000 Hz to 768000 Hz the plug-in runs at" },
            { "a rate of 1 MHz", { "fast.wav", o }, "its sample rate of 1000000 Hz is outside" },
            { "AIFF-C ima4", { "ima4.aif", o }, "AIFF-C 'ima4' is not supported" },
            { "state is empty", { in, o, "--state", "empty.state" }, "\"empty.state\" was rejected: Error loading saved data: the data ends" },
            { "state is junk", { in, o, "--state", "junk.state" }, "\"junk.state\" was rejected: Error loading saved data" },
            { "state is huge", { in, o, "--state", "big.state" }, "is larger than 1 MB" },
            { "state never ends", { in, o, "--state", "/dev/zero" }, "is larger than 1 MB" },
            { "state is a folder", { in, o, "--state", "empty" }, "\"empty\": it is a folder" },
            { "state is an empty name", { in, o, "--state", "" }, "option --state needs a file name, not an empty one" },
            { "preset is an empty name", { in, o, "--preset", "" }, "option --preset needs a file name, not an empty one" },
            { "saved state is an empty name", { in, o, "--save-state", "" }, "option --save-state needs a file name, not an empty one" },
            { "plot is an empty name", { in, o, "--plot", "" }, "option --plot needs a file name, not an empty one" },
        };
        // Taken after all fixtures are in place and compared after every row, so the first row
        // that changes anything is the one that fails.
        const auto before = snapshot (folder);
        for (const auto& [what, args, message] : cases)
        {
            const auto r = run (args);
            EXPECT_EQ (r.code, 1) << what << ": " << r.output;
            EXPECT_TRUE (r.output.startsWith ("okavel-render: ") && r.output.contains (message)) << what << ": " << r.output;
            EXPECT_EQ (juce::StringArray::fromLines (r.output.trimEnd()).size(), 1) << what << ": " << r.output;
            EXPECT_EQ (snapshot (folder), before) << what;
        }
    }

    TEST_F (Hostile, WritesThroughDevicesPipesAndSymlinks)
    {
        const juce::StringArray in { "kicks.wav" };
        // The same render into a regular file. Every destination below has to receive exactly
        // these bytes.
        const auto expected = reference (in);
        const auto sameasexpected = [&] (const juce::MemoryBlock& b) { return b == expected; };

        {
            // No --overwrite here: a device exists but holds nothing that could be lost.
            const auto r = run ({ "kicks.wav", "/dev/null", "--plot", "/dev/null", "--save-state", "/dev/null", "--quiet" });
            EXPECT_EQ (r.code, 0) << r.output;
            struct stat s;
            ASSERT_EQ (stat ("/dev/null", &s), 0);
            // A renderer that finishes by renaming a temporary file over its destination would
            // leave a regular file here when run as root, so the node has to be a character device
            // still.
            EXPECT_TRUE (S_ISCHR (s.st_mode)) << "/dev/null was replaced";
        }
        {
            juce::MemoryBlock bytes;
            // Run without --quiet and with stderr sent elsewhere: anything the renderer reports
            // must stay out of stdout, or it would land in the audio.
            const int code = runinto ({ "kicks.wav", "-" }, bytes, false);
            EXPECT_EQ (code, 0);
            EXPECT_TRUE (sameasexpected (bytes)) << "stdout: " << bytes.getSize() << " bytes, the file " << expected.getSize();
        }
        {
            const auto fifo = folder.getChildFile ("out.fifo");
            ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
            // Started before the renderer, which would otherwise block when it opens the FIFO to
            // write, with nobody there to read.
            fiforeader reader (fifo);
            const auto r = run ({ "kicks.wav", "out.fifo", "--quiet" });
            EXPECT_EQ (r.code, 0) << r.output;
            // finish() comes after the renderer has ended and returns everything it wrote. The
            // check before it is EXPECT_EQ, so a failed run still gets here and the thread is
            // joined.
            EXPECT_TRUE (sameasexpected (reader.finish())) << "through a FIFO";
            struct stat s;
            // lstat looks at the name itself: the FIFO must not have been replaced by a file.
            EXPECT_TRUE (lstat (fifo.getFullPathName().toRawUTF8(), &s) == 0 && S_ISFIFO (s.st_mode));
        }
        {
            // Through a symlink to an existing file: the link stays, the file keeps its mode.
            const auto target = folder.getChildFile ("empty/target.wav"), link = folder.getChildFile ("tolink.wav");
            target.replaceWithText ("old");
            // A mode that new files rarely get by default, so finding it again shows that it was
            // carried over.
            chmod (target.getFullPathName().toRawUTF8(), 0640);
            ASSERT_EQ (symlink ("empty/target.wav", link.getFullPathName().toRawUTF8()), 0);
            // --overwrite applies to the file behind the link, which exists.
            const auto r = run ({ "kicks.wav", "tolink.wav", "--quiet", "--overwrite" });
            EXPECT_EQ (r.code, 0) << r.output;
            EXPECT_TRUE (link.isSymbolicLink());
            juce::MemoryBlock written;
            target.loadFileAsData (written);
            EXPECT_TRUE (sameasexpected (written));
            struct stat s;
            ASSERT_EQ (stat (target.getFullPathName().toRawUTF8(), &s), 0);
            // The mask keeps the permission bits and drops the file type, which st_mode also
            // holds.
            EXPECT_EQ (s.st_mode & 07777, 0640u);

            // A dangling link makes its target.
            const auto dangling = folder.getChildFile ("dangling.wav");
            // The target does not exist yet, so there is nothing to overwrite and the run needs no
            // --overwrite.
            ASSERT_EQ (symlink ("empty/made.wav", dangling.getFullPathName().toRawUTF8()), 0);
            EXPECT_EQ (run ({ "kicks.wav", "dangling.wav", "--quiet" }).code, 0);
            EXPECT_TRUE (dangling.isSymbolicLink());
            EXPECT_TRUE (folder.getChildFile ("empty/made.wav").existsAsFile());
        }
        {
            // A name as long as the file system allows: the temporary name must not be longer.
            const auto longname = juce::String::repeatedString ("n", 250) + ".wav";
            // The name has 254 characters, and common Linux file systems allow 255 bytes. A
            // temporary name made by adding a suffix such as ".partial" would be refused.
            const auto r = run ({ "kicks.wav", longname, "--quiet" });
            EXPECT_EQ (r.code, 0) << r.output;
            juce::MemoryBlock written;
            folder.getChildFile (longname).loadFileAsData (written);
            EXPECT_TRUE (sameasexpected (written));
        }
        // Looks at all the runs above at once, including the folder "empty", where the link
        // targets are.
        EXPECT_TRUE (temporaries (folder).empty());
    }

    TEST_F (Hostile, BelievesTheFileNotItsHeader)
    {
        // Headers as sox writes to a pipe, one promising 10 s over 0.1 s, and one promising
        // less than is there (the rest may be other chunks: the header is believed).
        // Each lying file renders exactly as `honest`, the same audio under a true header.
        struct lie
        {
            // promised and present count frames, not bytes, as the renderer's messages do.
            const char* what;
            juce::MemoryBlock file, honest;
            juce::int64 promised;
            int present;
        };
        // A claimedsize of -1 writes the true size, which is how the honest twin of each file is
        // made from the same samples.
        auto wav = [] (int frames, juce::int64 claimedsize) {
            wavfixture w;
            w.data = sine (frames, 0.5f);
            w.claimedsize = claimedsize;
            return w.bytes();
        };
        // 0x7ffff000 bytes at 8 bytes a frame are 268434944 frames promised over 4800. In "half
        // the data" the honest twin has 2400 frames, since the frames past the promise are not
        // part of the audio. The AIFF rows claim frames directly, so they are not divided.
        const lie cases[] = {
            { "sox pipe size", wav (4800, 0x7ffff000), wav (4800, -1), 0x7ffff000 / 8, 4800 },
            { "sox pipe size, unsigned", wav (4800, 0xfffffff0), wav (4800, -1), 0xfffffff0 / 8, 4800 },
            { "10 s over 0.1 s", wav (4800, 480000 * 8), wav (4800, -1), 480000, 4800 },
            { "half the data", wav (4800, 2400 * 8), wav (2400, -1), 2400, 4800 },
            { "AIFF, 10 s over 0.1 s", aiff (480000, 4800), aiff (4800, 4800), 480000, 4800 },
            { "AIFF, claims 2^32 - 1 frames", aiff (0xffffffff, 4800), aiff (4800, 4800), 0xffffffff, 4800 },
        };
        for (const auto& c : cases)
        {
            // Named .wav whatever they hold: the renderer goes by content.
            fixture ("honest.wav", c.honest);
            // Rendered for each row, as honest.wav changes with it. --overwrite covers the output
            // left by the row before.
            ASSERT_EQ (run ({ "honest.wav", "honest-out.wav", "--quiet", "--overwrite" }).code, 0) << c.what;
            fixture ("lie.wav", c.file);
            // Removed so that the next run needs no --overwrite and the snapshot does not contain
            // it.
            folder.getChildFile ("lie-out.wav").deleteFile();
            const auto before = snapshot (folder);
            // Without --quiet, because the warning and the report are examined below.
            const auto r = run ({ "lie.wav", "lie-out.wav" });
            EXPECT_EQ (r.code, 0) << c.what << ": " << r.output;
            const auto rendered = read (folder.getChildFile ("lie-out.wav")), expected = read (folder.getChildFile ("honest-out.wav"));
            // The length comes from the frames present or promised, whichever is less. Checking it
            // first also keeps the memcmp within both buffers.
            ASSERT_EQ (rendered.getNumSamples(), expected.getNumSamples()) << c.what;
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (
                    std::memcmp (rendered.getReadPointer (ch), expected.getReadPointer (ch), sizeof (float) * (size_t) expected.getNumSamples()), 0)
                    << c.what;
            // A promise larger than the contents is worth a warning. One that is smaller is taken
            // at its word without comment.
            const bool warns = c.promised > c.present;
            const auto promised = juce::String (c.promised);
            // Comparing with warns checks both directions: the text has to appear for the five
            // overlong claims and stay away for the short one.
            EXPECT_EQ (r.output.contains ("header promises " + promised + " frames but the file holds " + juce::String (c.present)), warns)
                << c.what << ": " << r.output;
            EXPECT_EQ (r.output.contains ("input header wrong: promised " + promised), warns) << c.what << ": " << r.output;
            // The output is the one new file allowed. With it taken out, the folder must be as it
            // was, the input included.
            auto after = snapshot (folder);
            after.erase ("lie-out.wav");
            EXPECT_EQ (after, before) << c.what;
        }
    }

    TEST_F (Hostile, FullFileSystemFailsAndKeepsWhatWasThere)
    {
        // Inside the test folder, so that snapshot() also covers the files on the full file
        // system.
        const auto mountpoint = folder.getChildFile ("small");
        mountpoint.createDirectory();
        // Mounting needs privileges, so the test is skipped rather than failed for an ordinary
        // user. Nothing is mounted at that point and TearDown needs no special care.
        if (mount ("tmpfs", mountpoint.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror (errno) << "); the full-disk cases need root";
        // Unmounts when the test body ends, also after a failed assertion, and so before TearDown
        // deletes the folder: a mount point in use cannot be removed. MNT_DETACH lets this work
        // even while something still has a file open there.
        struct unmount
        {
            juce::File at;
            ~unmount() { umount2 (at.getFullPathName().toRawUTF8(), MNT_DETACH); }
        } cleanup { mountpoint };

        // Written before the filler, while there is room for them.
        for (const auto* name : { "full.wav", "full.png", "full.state" })
            mountpoint.getChildFile (name).replaceWithText (juce::String ("what was in ") + name);
        {
            // Writes 4 KiB blocks until one fails. 256k holds at most 64 of them, so the loop is
            // short. The flush pushes each block to the file system at once, so that the lack of
            // space shows up here.
            juce::FileOutputStream filler (mountpoint.getChildFile ("filler"));
            const juce::MemoryBlock block (4096, true);
            while (filler.write (block.getData(), block.getSize()))
                filler.flush();
        }

        struct failure
        {
            const char* what;
            juce::StringArray args;
            const char* message;
        };
        // In the last two rows the audio goes to out.wav on a file system with room, and only the
        // second file fails. out.wav still has to keep its old text although --overwrite allows
        // replacing it, so no output may be put in place until the others are written.
        const failure cases[] = {
            { "output", { "kicks.wav", "small/full.wav", "--overwrite" }, "cannot write output \"small/full.wav\": No space left on device" },
            { "new output", { "kicks.wav", "small/new.wav" }, "cannot write output \"small/new.wav\": No space left on device" },
            { "plot",
              { "kicks.wav", "out.wav", "--overwrite", "--plot", "small/full.png" },
              "cannot write plot \"small/full.png\": No space left on device" },
            { "state",
              { "kicks.wav", "out.wav", "--overwrite", "--save-state", "small/full.state" },
              "cannot write state file \"small/full.state\": No space left on device" },
        };
        // Includes the filler and the three old files, so a failed write may neither change them
        // nor leave a partial file beside them.
        const auto before = snapshot (folder);
        for (const auto& [what, args, message] : cases)
        {
            const auto r = run (args);
            EXPECT_EQ (r.code, 1) << what << ": " << r.output;
            EXPECT_TRUE (r.output.contains (message)) << what << ": " << r.output;
            EXPECT_EQ (snapshot (folder), before) << what;
        }
    }

    // Whether the process holds a file open in `folder` other than `except`: its temporary
    // output, named or not.
    bool writesin (pid_t pid, const juce::File& folder, const juce::File& except)
    {
        // Takes the errors of a process that ends while it is being looked at: the folder cannot
        // be listed then, the loop does not run, and the answer is false.
        std::error_code ignored;
        for (const auto& e : fs::directory_iterator ("/proc/" + std::to_string (pid) + "/fd", ignored))
        {
            // Each entry in a process's fd folder is a link to the open file. An unnamed temporary
            // file also shows there under the folder it was made in, although no directory lists
            // it.
            const auto target = fs::read_symlink (e.path(), ignored).string();
            // The slash after the folder's name keeps a neighbour such as "abc2" from matching
            // "abc". except takes out the input, which the renderer may hold open to read.
            if (target.rfind (folder.getFullPathName().toStdString() + "/", 0) == 0 && target != except.getFullPathName().toStdString())
                return true;
        }
        return false;
    }

    TEST_F (Hostile, SignalsLeaveNoTemporaryFile)
    {
        // The plot goes to a FIFO nobody reads: the renderer waits there with the audio's
        // temporary file already made, a moment a signal can be sent at for certain.
        const auto fifo = folder.getChildFile ("stuck.fifo");
        // No reader ever opens it, so opening it to write blocks, which holds the renderer in
        // place for as long as the test needs.
        ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
        // Signals a program can catch, so named temporary files could still be removed by a
        // handler.
        std::vector<int> signals { SIGINT, SIGTERM, SIGHUP };
        // SIGKILL cannot be handled: only an unnamed temporary file survives it cleanly.
        const int unnamed = open (folder.getFullPathName().toRawUTF8(), O_TMPFILE | O_WRONLY, 0600);
        if (unnamed >= 0)
        {
            close (unnamed);
            signals.push_back (SIGKILL);
        }
        else
            std::cout << "no O_TMPFILE in " << folder.getFullPathName() << ": SIGKILL not tried\n";

        for (const int signal : signals)
        {
            // Taken anew for each signal, just before the renderer starts, so every round is
            // judged by itself.
            const auto before = snapshot (folder);
            // spawn() returns at once, unlike run(), and gives the process id that kill needs.
            const auto pid = spawn ({ "kicks.wav", "out.wav", "--overwrite", "--plot", "stuck.fifo", "--save-state", "s.state" });
            ASSERT_GT (pid, 0);
            // Polls every 10 ms, up to 1000 times, so for about 10 s at most. A fixed sleep would
            // be too short on a busy machine or a waste on a fast one.
            for (int i = 0; i < 1000 && ! writesin (pid, folder, input); ++i)
                juce::Thread::sleep (10);
            // If the temporary file never appeared, the checks below would pass without having
            // tested anything, so this has to be reported.
            EXPECT_TRUE (writesin (pid, folder, input)) << "no temporary file open to see removed";
            kill (pid, signal);
            const int status = waitfor (pid);
            // The process must die of the signal itself. A handler that cleaned up and then called
            // exit would look like an ordinary exit to a shell, which could then carry on with its
            // script.
            EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signal) << signal;
            EXPECT_TRUE (temporaries (folder).empty()) << signal;
            // out.wav and s.state must still hold their old text although --overwrite was given:
            // an interrupted run replaces nothing.
            EXPECT_EQ (snapshot (folder), before) << signal;
        }
    }

    TEST_F (Hostile, ConcurrentRendersToOneOutputBothFinishWhole)
    {
        // The two possible results, which differ throughout because one has no sub and the other
        // has it in full. They are rendered at the default block size and the runs below at 64, so
        // the output must not depend on the block size.
        const auto dry = reference ({ "kicks.wav", "--wet", "0" }), wet = reference ({ "kicks.wav", "--wet", "1" });
        // Repeated because the overlap of two processes depends on timing, and one round might
        // miss it.
        for (int round = 0; round < 3; ++round)
        {
            // Both are started before either is waited for, so that they run side by side.
            const auto a = spawn ({ "kicks.wav", "out.wav", "--overwrite", "--wet", "0", "--block", "64" });
            const auto b = spawn ({ "kicks.wav", "out.wav", "--overwrite", "--wet", "1", "--block", "64" });
            const int sa = waitfor (a), sb = waitfor (b);
            // Neither may fail because of the other: sharing a destination is not an error, and
            // the one that finishes last wins.
            EXPECT_TRUE (WIFEXITED (sa) && WEXITSTATUS (sa) == 0);
            EXPECT_TRUE (WIFEXITED (sb) && WEXITSTATUS (sb) == 0);
            juce::MemoryBlock result;
            out.loadFileAsData (result);
            // Either result is right, but it must be one of them whole. Two processes sharing one
            // temporary name would mix their blocks or cut each other short.
            EXPECT_TRUE (result == dry || result == wet) << "round " << round << ": a mix of both, " << result.getSize() << " bytes";
            EXPECT_TRUE (temporaries (folder).empty());
        }
    }

    TEST_F (Hostile, IntegerOutputCountsClippedSamples)
    {
        // Peaks at 0.5, so the input is well within range and any overs come from the sub added to
        // it.
        fixture ("loud.wav", wavfixture { 3, 2, 32, sine (48000, 0.5f) }.bytes());
        // 32-bit float keeps values beyond 1, so this render shows how many samples an integer
        // format would have to clip.
        ASSERT_EQ (run ({ "loud.wav", "float.wav", "--quiet" }).code, 0);
        const auto rendered = read (folder.getChildFile ("float.wav"));
        juce::int64 beyond = 0;
        // Counts samples, not frames: a frame with both channels over counts twice. A sample of
        // exactly 1.0 does not count.
        for (int c = 0; c < rendered.getNumChannels(); ++c)
            for (int i = 0; i < rendered.getNumSamples(); ++i)
                beyond += std::abs (rendered.getSample (c, i)) > 1.0f ? 1 : 0;
        // With a count of 0 the texts below would have nothing to report, so the test stops here
        // if the default settings ever get quieter.
        ASSERT_GT (beyond, 0) << "the fixture should clip at the default settings";

        for (const auto* bits : { "16", "24" })
        {
            // The same input and settings with only the sample format changed, so the count has to
            // be that of the float render. It must appear both in the warning and in the report.
            const auto r = run ({ "loud.wav", "int.wav", "--overwrite", "--bits", bits });
            EXPECT_EQ (r.code, 0) << r.output;
            EXPECT_TRUE (r.output.contains ("warning: " + juce::String (beyond) + " samples clipped in the " + bits + "-bit output")) << r.output;
            EXPECT_TRUE (r.output.contains ("clipped      " + juce::String (beyond) + " samples")) << r.output;
        }
        const auto r = run ({ "loud.wav", "float.wav", "--overwrite" });
        EXPECT_FALSE (r.output.contains ("clipped")) << "32-bit float keeps the overs: " << r.output;
    }

    TEST_F (Hostile, StateFilesAreTextAndOldOnesStillLoad)
    {
        // --program 5 is index 4 in the plug-in, which the check on a fresh processor below refers
        // to. The other options make the state differ from the defaults, so a load that did
        // nothing would show.
        ASSERT_EQ (run ({ "kicks.wav", "o.wav", "--overwrite", "--program", "5", "--wet", "0.4", "--save-state", "s.state", "--quiet" }).code, 0);
        juce::MemoryBlock saved;
        state.loadFileAsData (saved);
        // The next line indexes the last byte, so an empty file must stop the test here.
        ASSERT_GT (saved.getSize(), 0u);
        EXPECT_EQ (saved[saved.getSize() - 1], '\n') << "the file ends its last line, with no zero byte after";
        EXPECT_EQ (std::memchr (saved.getData(), 0, saved.getSize()), nullptr);

        // What the plug-in hands a host, zero byte and all, as older versions saved it.
        OkavelAudioProcessor p;
        // The fresh processor must begin at another program than the saved one, or the load could
        // not be seen to change it.
        ASSERT_TRUE (p.getCurrentProgram() != 4);
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        juce::MemoryBlock hostblob;
        p.getStateInformation (hostblob);
        // The host's block has exactly one byte more than the file: the zero the file leaves out.
        EXPECT_EQ (hostblob.getSize(), saved.getSize() + 1);
        fixture ("old.state", hostblob);

        for (const auto* file : { "s.state", "old.state" })
        {
            // Loads each form and saves it again at once, without setting a parameter, so the new
            // file shows just what was read.
            const auto r = run ({ "kicks.wav", "o.wav", "--overwrite", "--state", file, "--save-state", "again.state", "--quiet" });
            EXPECT_EQ (r.code, 0) << file << ": " << r.output;
            // Both forms have to come out as the same text, so the extra zero byte neither stops
            // the load nor finds its way into the new file.
            EXPECT_EQ (folder.getChildFile ("again.state").loadFileAsString(), state.loadFileAsString()) << file;
        }
        // Reading a state file and saving over it in the same run is an update, not a clash.
        EXPECT_EQ (run ({ "kicks.wav", "o.wav", "--overwrite", "--state", "s.state", "--save-state", "s.state", "--quiet" }).code, 0);
        // again.state was last written from old.state and keeps its contents, so this shows that
        // the update in place left s.state with the same text.
        EXPECT_EQ (folder.getChildFile ("again.state").loadFileAsString(), state.loadFileAsString());
    }
}
