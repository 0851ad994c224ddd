// What okavel-render writes, read back by programs other than JUCE (sox and libsndfile's
// sndfile-info): the format its name asks for, whole, without a warning; never over a file
// it was not told to replace; with the tail and the gain asked for.
#include <cmath>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <sys/wait.h>

#include "tests/render/rendercli.h"
#include "tests/support/harness.h"

namespace
{
    using namespace rendercli;

    // At 48 kHz the 96000 input frames last 2 s; the tail lengths expected further down are
    // counted in frames on top of these.
    constexpr double rate = 48000.0;
    constexpr int inputframes = 96000;

    // Another program run to its end: what it printed, standard error included.
    juce::String tool (const juce::StringArray& args)
    {
        juce::ChildProcess p;
        // The arguments go over as a list and not as one command line, so a path with spaces in it
        // stays a single argument. A program that won't start gives back a sentence, which matches
        // no type or encoding the tests expect and so shows up in the failed comparison.
        if (! p.start (args))
            return "cannot start " + args[0];
        // Reading comes before waiting: a program that prints more than the pipe holds would block
        // until someone reads, and waiting first would sit out the 30 s.
        auto output = p.readAllProcessOutput();
        p.waitForProcessToFinish (30000);
        return output;
    }

    // A file as sox and sndfile-info see it.
    struct readback
    {
        juce::String type, encoding;
        int bits = 0;
        juce::int64 frames = -1;
        juce::StringArray complaints; // sox's warnings and sndfile-info's "****" notes
    };

    readback inspect (const juce::File& f)
    {
        const auto& path = f.getFullPathName();
        readback r;
        r.type = tool ({ "soxi", "-t", path }).trim();
        r.encoding = tool ({ "soxi", "-e", path }).trim();
        // Text that doesn't begin with a number parses as 0, so an error message from soxi turns
        // into 0 bits or 0 frames and fails the comparison with the expected value.
        r.bits = tool ({ "soxi", "-b", path }).trim().getIntValue();
        r.frames = tool ({ "soxi", "-s", path }).trim().getLargeIntValue();
        // Two runs of sox, because --i looks at the header while the stat run reads all the
        // samples through, so damage in the audio data gets its chance to raise a warning too.
        for (const auto& line : juce::StringArray::fromLines (tool ({ "sox", "--i", path }) + tool ({ "sox", path, "-n", "stat" })))
            if (line.contains ("WARN") || line.contains ("FAIL"))
                r.complaints.add ("sox: " + line);
        for (const auto& line : juce::StringArray::fromLines (tool ({ "sndfile-info", path })))
            if (line.startsWith ("****") || line.containsIgnoreCase ("error"))
                r.complaints.add ("sndfile-info: " + line);
        return r;
    }

    // Reads the whole file into memory as floats, whatever its sample format. A file no reader
    // accepts gives a buffer of no channels and no samples, which samesamples refuses for any
    // positive frame count, so two unreadable files don't pass as equal.
    juce::AudioBuffer<float> decode (const juce::File& f)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (f));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    // Compares the first frames of each channel bit for bit, with no tolerance: even 0.0 and -0.0
    // count as different. Both buffers may be longer than frames, which lets a render with a tail
    // be held against one without; a shorter one, or another channel count, is a mismatch.
    bool samesamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int frames)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() < frames || b.getNumSamples() < frames)
            return false;
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) frames) != 0)
                return false;
        return true;
    }

    // The largest absolute sample over all channels, on a linear scale where 1.0 is full scale.
    // The range from start to start + length must lie inside the buffer, so callers check the
    // length first.
    float peak (const juce::AudioBuffer<float>& b, int start, int length)
    {
        float p = 0.0f;
        for (int c = 0; c < b.getNumChannels(); ++c)
            p = std::max (p, b.getMagnitude (c, start, length));
        return p;
    }

    // Each test starts in a new folder that holds just kicks.wav, and names all its files through
    // file(). Tests that count what is in the folder, or expect a name to be free, depend on that
    // fresh start.
    class Outputs : public ::testing::Test
    {
    protected:
        // Wanted for its unused name in the temporary directory; SetUp makes a folder there
        // instead of a file.
        juce::TemporaryFile folderfile;
        juce::File folder, input;

        void SetUp() override
        {
            folder = folderfile.getFile();
            folder.createDirectory();
            input = file ("kicks.wav");
            const auto data = harness::kicks (2, inputframes, (float) rate, 12000);
            juce::AudioBuffer<float> buffer (2, inputframes);
            // Well under full scale (-12 dB), so the renders at the defaults stay under it too.
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, data[(size_t) c].data(), inputframes, 0.25f);
            // At 32 bits JUCE's WAV writer stores floats, so the input is not rounded. The writer
            // takes over the stream, and its destruction at the end of SetUp completes the header
            // and closes the file before a test reads it.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (input), rate, 2, 32, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (buffer, 0, inputframes);
        }
        void TearDown() override { folder.deleteRecursively(); }

        juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

        // Both paths are inserted at the front, output first, so that the input ends up before it:
        // render ("int16.wav", { "--bits", "16" }) runs with kicks.wav, int16.wav, --bits, 16,
        // --quiet. The list is taken by value, so the caller's own stays as it was.
        result render (const juce::String& out, juce::StringArray args = {})
        {
            args.insert (0, file (out).getFullPathName());
            args.insert (0, input.getFullPathName());
            args.add ("--quiet");
            return run (args);
        }
    };

    TEST_F (Outputs, EachNameGetsItsFormatAndOtherReadersTakeItWithoutComplaint)
    {
        struct want
        {
            const char* name;
            juce::StringArray args;
            const char *type, *encoding;
            int bits;
            const char* samesamplesas; // a render of the same sample format in another container
        };
        // The order of the rows matters: float.wav, int24.wav and int16.wav must be written before
        // the rows that name them as their match. LOUD.WAV and Mixed.AiFf show that the case of
        // the ending is ignored, and the rows without --bits pin the defaults: 32-bit float for
        // WAV, 24 bits for FLAC and AIFF.
        const want cases[] = {
            { "float.wav", {}, "wav", "Floating Point PCM", 32, nullptr },
            { "LOUD.WAV", {}, "wav", "Floating Point PCM", 32, "float.wav" },
            { "int24.wav", { "--bits", "24" }, "wav", "Signed Integer PCM", 24, nullptr },
            { "int16.wav", { "--bits", "16" }, "wav", "Signed Integer PCM", 16, nullptr },
            { "default.flac", {}, "flac", "FLAC", 24, "int24.wav" },
            { "sixteen.flac", { "--bits", "16" }, "flac", "FLAC", 16, "int16.wav" },
            { "default.aif", {}, "aiff", "Signed Integer PCM", 24, "int24.wav" },
            { "sixteen.aiff", { "--bits", "16" }, "aiff", "Signed Integer PCM", 16, "int16.wav" },
            { "Mixed.AiFf", {}, "aiff", "Signed Integer PCM", 24, "int24.wav" },
        };
        for (const auto& c : cases)
        {
            const auto r = render (c.name, c.args);
            // A failed render stops the test here, since everything after it would be reading a
            // file that may not exist.
            ASSERT_EQ (r.code, 0) << c.name << ": " << r.output;
            const auto seen = inspect (file (c.name));
            EXPECT_EQ (seen.type, c.type) << c.name;
            EXPECT_EQ (seen.encoding, c.encoding) << c.name;
            EXPECT_EQ (seen.bits, c.bits) << c.name;
            EXPECT_EQ (seen.frames, inputframes) << c.name;
            EXPECT_TRUE (seen.complaints.isEmpty()) << c.name << ":\n" << seen.complaints.joinIntoString ("\n");
            // FLAC and AIFF hold the same integers as a WAV of equal depth, so the decoded floats
            // must be identical and not merely close.
            if (c.samesamplesas != nullptr)
            {
                EXPECT_TRUE (samesamples (decode (file (c.name)), decode (file (c.samesamplesas)), inputframes))
                    << c.name << " decodes unlike " << c.samesamplesas;
            }
        }

        // A float WAV's header as libsndfile reads it: the format chunk with its extension
        // size and a fact chunk that counts the frames.
        const auto header = tool ({ "sndfile-info", file ("float.wav").getFullPathName() });
        // The 18 bytes are the 16 of a plain format chunk and 2 for the extension size; the 4 of
        // the fact chunk are one 32-bit frame count.
        EXPECT_TRUE (header.contains ("fmt  : 18") && header.contains ("fact : 4")) << header;
        EXPECT_TRUE (header.contains ("frames  : " + juce::String (inputframes))) << header;

        // Standard output has no name to go by: a WAV, the same bytes as the file.
        juce::MemoryBlock piped, written;
        // Comparing whole byte blocks covers the header as well as the samples, so the sizes
        // written in it must be right in the piped version too.
        ASSERT_EQ (runinto ({ input.getFullPathName(), "-" }, piped, false), 0);
        file ("float.wav").loadFileAsData (written);
        EXPECT_TRUE (piped == written) << "standard output: " << piped.getSize() << " bytes, the file " << written.getSize();
    }

    TEST_F (Outputs, RefusesWhatItCannotWriteAndLeavesNothing)
    {
        const struct
        {
            const char* name;
            juce::StringArray args;
            // A lone quotation mark is a weak check by itself; the rows that use it have no
            // arguments and are held to the full sentence, with the name in it, further down.
            const char* says;
        } cases[] = {
            { "song.mp3", {}, "\"" },
            { "song", {}, "\"" },
            { "song.wav.tmp", {}, "\"" },
            { "song.flac", { "--bits", "32" }, "only WAV holds: FLAC takes --bits 16 or 24" },
            { "song.aiff", { "--bits", "32" }, "only WAV holds: AIFF takes --bits 16 or 24" },
        };
        for (const auto& c : cases)
        {
            const auto r = render (c.name, c.args);
            EXPECT_EQ (r.code, 1) << c.name;
            EXPECT_TRUE (r.output.startsWith ("okavel-render: ") && r.output.contains (c.says)) << c.name << ": " << r.output;
            if (c.args.isEmpty())
            {
                EXPECT_TRUE (r.output.contains (juce::String (c.name) + "\": its name should end in .wav, .flac, .aif or .aiff")) << r.output;
            }
            // An error is one line. The newline at its end is trimmed so that it can't count as a
            // second.
            EXPECT_EQ (juce::StringArray::fromLines (r.output.trimEnd()).size(), 1) << c.name << ": " << r.output;
            // The one entry allowed is kicks.wav. Hidden or temporary leftovers under another
            // name, and folders too, would raise the count, and as the rows share the folder a
            // leftover would also fail the rows after it.
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << c.name << ": left something behind";
        }
    }

    // The producer's slip: input and output names swapped. Nothing is replaced without
    // --overwrite, and with it the render replaces the file whole.
    TEST_F (Outputs, ReplacesAFileOnlyWhenToldTo)
    {
        // song.wav plays the original recording and song-sub.wav its render. The bytes of both are
        // kept in memory, so later steps can tell an untouched file from a replaced one.
        const auto song = file ("song.wav"), sub = file ("song-sub.wav");
        ASSERT_TRUE (input.copyFileTo (song));
        ASSERT_EQ (run ({ song.getFullPathName(), sub.getFullPathName(), "--quiet" }).code, 0);
        juce::MemoryBlock original, rendered;
        song.loadFileAsData (original);
        sub.loadFileAsData (rendered);
        // Plain text will do for a plot and a state file here: the test only asks whether the
        // contents are still the same.
        file ("plot.png").replaceWithText ("old plot");
        file ("state.txt").replaceWithText ("old state");

        const struct
        {
            const char* what;
            juce::StringArray args;
            // The part of the message that tells which of the files was in the way; the sentence
            // about --overwrite is checked for all rows alike.
            const char* says;
        } refused[] = {
            { "names swapped", { sub.getFullPathName(), song.getFullPathName() }, "song.wav\": the file exists; give --overwrite to replace it" },
            { "an existing plot",
              { song.getFullPathName(), file ("new.wav").getFullPathName(), "--plot", file ("plot.png").getFullPathName() },
              "plot \"" },
            { "an existing state file",
              { song.getFullPathName(), file ("new.wav").getFullPathName(), "--save-state", file ("state.txt").getFullPathName() },
              "state file \"" },
        };
        for (const auto& c : refused)
        {
            const auto r = run (c.args);
            EXPECT_EQ (r.code, 1) << c.what;
            EXPECT_TRUE (r.output.contains (c.says) && r.output.contains ("the file exists; give --overwrite")) << c.what << ": " << r.output;
            juce::MemoryBlock now;
            song.loadFileAsData (now);
            EXPECT_TRUE (now == original) << c.what << ": the original recording changed";
            EXPECT_EQ (file ("plot.png").loadFileAsString(), "old plot") << c.what;
            EXPECT_EQ (file ("state.txt").loadFileAsString(), "old state") << c.what;
            // In two rows the audio output is a free name and only the plot or state file is in
            // the way. Even then no audio may be left, so a refusal covers the whole run and not
            // just the one file.
            EXPECT_FALSE (file ("new.wav").exists()) << c.what;
        }

        // A device is written to, not replaced: no --overwrite needed.
        EXPECT_EQ (run ({ song.getFullPathName(), "/dev/null", "--quiet" }).code, 0);

        // Told to, it replaces all three.
        const auto r = run ({ song.getFullPathName(), sub.getFullPathName(), "--quiet", "--overwrite", "--wet", "1", "--plot",
                              file ("plot.png").getFullPathName(), "--save-state", file ("state.txt").getFullPathName() });
        ASSERT_EQ (r.code, 0) << r.output;
        juce::MemoryBlock now;
        sub.loadFileAsData (now);
        // --wet 1 makes the new audio differ from the first render, which ran at the defaults.
        // Sample format and frame count are unchanged, so the size must be equal: a larger file
        // would mean remains of the old one, a smaller one a cut-off write.
        EXPECT_FALSE (now == rendered);
        EXPECT_EQ (now.getSize(), rendered.getSize());
        EXPECT_NE (file ("plot.png").loadFileAsString(), "old plot");
        EXPECT_NE (file ("state.txt").loadFileAsString(), "old state");

        // Two renders to one new name at once: one takes it, whole; the other leaves it be.
        for (int round = 0; round < 4; ++round)
        {
            // Each round needs a name that doesn't exist yet, or both processes would meet the
            // ordinary refusal. How the two interleave is up to the scheduler, hence several
            // rounds.
            const auto race = file ("race-" + juce::String (round) + ".wav");
            const auto a = spawn ({ song.getFullPathName(), race.getFullPathName(), "--wet", "0" });
            const auto b = spawn ({ song.getFullPathName(), race.getFullPathName(), "--wet", "1" });
            // Both processes must have ended before the file is opened, or the decoder could see a
            // write still under way.
            const int sa = waitfor (a), sb = waitfor (b);
            // The exit status means something only if the process exited by itself, so one killed
            // by a signal counts as not having succeeded. Two successes would mean one render
            // silently replaced the other, and none that both gave up.
            const int succeeded = (WIFEXITED (sa) && WEXITSTATUS (sa) == 0 ? 1 : 0) + (WIFEXITED (sb) && WEXITSTATUS (sb) == 0 ? 1 : 0);
            EXPECT_EQ (succeeded, 1) << "round " << round;
            EXPECT_EQ (decode (race).getNumSamples(), inputframes) << "round " << round;
        }
    }

    TEST_F (Outputs, TailsRingOutAndEndWhenQuiet)
    {
        // Shared by all the renders with a tail and by none.wav, so that the part during the input
        // can be compared sample for sample.
        const juce::StringArray ringing { "--wet", "1", "--release", "1500", "--threshold", "-96", "--gain", "-6" };
        ASSERT_EQ (render ("none.wav", ringing).code, 0);
        const auto none = decode (file ("none.wav"));
        ASSERT_EQ (none.getNumSamples(), inputframes);
        // The last 4800 frames are 0.1 s, and 0.01 is -40 dB. If the input had already died away
        // by its end, the tail checks below would have nothing to measure.
        ASSERT_GT (peak (none, inputframes - 4800, 4800), 0.01f) << "the fixture should still sound at its end";

        // -90 dB as a linear level: 10^(-4.5), about 0.0000316. The quiet stretch is 0.1 s, or
        // 4800 frames.
        const float floor = (float) std::pow (10.0, -90.0 / 20.0);
        const int quiet = (int) (0.1 * rate);
        // Fixed tails are added to the input's frames: 0.5 s is 24000 frames and 2 s is 96000, so
        // half.wav should hold 120000 and seconds.flac 192000.
        const struct
        {
            const char* name;
            juce::StringArray args;
            int frames; // -1: until quiet
        } cases[] = {
            { "zero.wav", { "--tail", "0" }, inputframes },
            { "half.wav", { "--tail", "0.5" }, inputframes + 24000 },
            { "seconds.flac", { "--tail", "2s" }, inputframes + 96000 },
            { "auto.wav", { "--tail", "auto" }, -1 },
            { "auto.aif", { "--tail", "auto", "--bits", "24" }, -1 },
            { "plotted.wav", { "--tail", "auto", "--plot", "/dev/null" }, -1 }, // its length found first
        };
        // Stays -1 until the first row with an automatic tail sets it; the later ones must stop at
        // the same frame, whatever their format.
        juce::int64 autoframes = -1;
        for (const auto& c : cases)
        {
            // A fresh copy for each row, so one row's --tail doesn't carry over into the next.
            auto args = ringing;
            args.addArray (c.args);
            const auto r = render (c.name, args);
            ASSERT_EQ (r.code, 0) << c.name << ": " << r.output;
            const auto seen = inspect (file (c.name));
            EXPECT_TRUE (seen.complaints.isEmpty()) << c.name << ":\n" << seen.complaints.joinIntoString ("\n");
            const auto audio = decode (file (c.name));
            EXPECT_EQ (seen.frames, audio.getNumSamples()) << c.name;
            if (c.frames >= 0)
                EXPECT_EQ (seen.frames, c.frames) << c.name;
            else
            {
                // Quiet for its last 0.1 s, and sounding just before: it ends when it should.
                const int n = audio.getNumSamples();
                // This has to hold before the two peaks are taken: with more than 4800 frames
                // after the input, both the quiet stretch and the single frame before it lie in
                // the tail, and no index falls below zero.
                ASSERT_GT (n, inputframes + quiet) << c.name;
                EXPECT_LT (peak (audio, n - quiet, quiet), floor) << c.name;
                EXPECT_GE (peak (audio, n - quiet - 1, 1), floor * 0.999f) << c.name; // 24 bits round the last loud sample
                if (autoframes < 0)
                    autoframes = n;
                EXPECT_EQ (n, autoframes) << c.name << ": every way of writing it stops at the same frame";
            }
            // The input's part is the render without a tail, sample for sample.
            if (! args.contains ("--bits") && ! juce::String (c.name).endsWith (".flac"))
            {
                // Integer formats are left out because their samples are rounded and can't match
                // the floats of none.wav bit for bit.
                EXPECT_TRUE (samesamples (audio, none, inputframes)) << c.name;
            }
        }
        std::cout << "tail until quiet at Release 1500 ms: " << (double) (autoframes - inputframes) / rate << " s\n";

        // Sent down a pipe the length must be known before the header: found the same way.
        juce::MemoryBlock piped, written;
        // As in render, inserting at the front in reverse puts the input first and the \"-\" for
        // standard output second.
        auto args = ringing;
        args.insert (0, "-");
        args.insert (0, input.getFullPathName());
        args.addArray ({ "--tail", "auto" });
        ASSERT_EQ (runinto (args, piped, false), 0);
        file ("auto.wav").loadFileAsData (written);
        EXPECT_TRUE (piped == written) << "piped " << piped.getSize() << " bytes, the file " << written.getSize();

        // Goes through run and not render, which would add --quiet, because the printed summary is
        // what is being checked.
        const auto summary = run ({ input.getFullPathName(), file ("said.wav").getFullPathName(), "--tail", "auto" });
        EXPECT_TRUE (summary.output.contains ("  tail         ") && summary.output.contains ("after the input (auto: until quiet)"))
            << summary.output;
    }

    TEST_F (Outputs, GainScalesTheOutputAndTheClippingWarningNamesIt)
    {
        ASSERT_EQ (render ("unity.wav").code, 0);
        ASSERT_EQ (render ("quieter.wav", { "--gain", "-6" }).code, 0);
        ASSERT_EQ (render ("zero-db.wav", { "--gain", "0db" }).code, 0);
        const auto unity = decode (file ("unity.wav")), quieter = decode (file ("quieter.wav"));
        // -6 dB is a factor of about 0.501. It is rounded to float before use and the comparison
        // is exact, so the renderer has to arrive at the same single-precision products; computing
        // the gain in another order or precision could fail this.
        const auto factor = (float) std::pow (10.0, -6.0 / 20.0);
        ASSERT_EQ (quieter.getNumSamples(), unity.getNumSamples());
        juce::AudioBuffer<float> expected (unity);
        expected.applyGain (factor);
        EXPECT_TRUE (samesamples (quieter, expected, inputframes)) << "each sample times 10^(-6/20)";
        // 0 dB is a factor of exactly 1, so nothing may change; the value also shows that a db
        // unit is accepted.
        EXPECT_TRUE (samesamples (decode (file ("zero-db.wav")), unity, inputframes));

        // Loud enough to clip in 24 bits: the warning gives a gain that cures it, and it does.
        const auto r = render ("loud.flac", { "--wet", "1", "--dry", "1" });
        ASSERT_EQ (r.code, 0) << r.output;
        ASSERT_TRUE (r.output.contains ("samples clipped in the 24-bit output")) << "the fixture should clip: " << r.output;
        // Takes the word after the phrase, up to the next space, and hands it back to the program
        // unchanged. If the phrase is missing the result is empty, which the next check catches.
        const auto advice = r.output.fromFirstOccurrenceOf ("lower the level with --gain ", false, false).upToFirstOccurrenceOf (" ", false, false);
        ASSERT_TRUE (advice.isNotEmpty()) << r.output;
        EXPECT_TRUE (r.output.contains ("or write a .wav with --bits 32")) << r.output;
        // Same settings as the clipped render plus the advised gain, so only the gain can account
        // for the warning going away.
        const auto cured = render ("cured.flac", { "--wet", "1", "--dry", "1", "--gain", advice, "--overwrite" });
        EXPECT_EQ (cured.code, 0);
        EXPECT_FALSE (cured.output.contains ("clipped")) << "--gain " << advice << ": " << cured.output;
    }

    TEST_F (Outputs, InputsWithoutAudioAndMistypedNumbersSaySo)
    {
        file ("zero-bytes.wav").create();
        const juce::String emptywav = file ("header-only.wav").getFullPathName();
        {
            // Nothing is written through this writer. Closing the block destroys it, which leaves
            // a finished header with no samples on disk before the program is run on it.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (file ("header-only.wav")), rate, 2, 32, {}, 0));
        }
        // sox's null input trimmed to zero length gives a proper header with no frames after it,
        // for the two formats not made with JUCE here.
        tool ({ "sox", "-n", "-r", "48000", "-c", "2", file ("header-only.flac").getFullPathName(), "trim", "0", "0" });
        tool ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "16", file ("header-only.aiff").getFullPathName(), "trim", "0", "0" });
        const auto in = input.getFullPathName(), out = file ("out.wav").getFullPathName();

        // The rows with a decimal comma expect the corrected value spelled out, with sign and unit
        // kept: -3,5 comes back as -3.5 and 45,5hz as 45.5hz.
        const struct
        {
            const char* what;
            juce::StringArray args;
            const char* says;
        } cases[] = {
            { "a 0-byte file", { file ("zero-bytes.wav").getFullPathName(), out }, "the file is empty (0 bytes)" },
            { "a WAV header without samples", { emptywav, out }, "the input holds no audio" },
            { "a FLAC without samples", { file ("header-only.flac").getFullPathName(), out }, "the input holds no audio" },
            { "an AIFF without samples", { file ("header-only.aiff").getFullPathName(), out }, "the input holds no audio" },
            { "a decimal comma in a parameter", { in, out, "--freq", "45,5" }, "write a decimal number with a point: 45.5" },
            { "a decimal comma with a unit", { in, out, "--freq", "45,5hz" }, "write a decimal number with a point: 45.5hz" },
            { "a decimal comma in --phase", { in, out, "--phase", "0,25" }, "point: 0.25" },
            { "a decimal comma in --tail", { in, out, "--tail", "1,5" }, "point: 1.5" },
            { "a decimal comma in --gain", { in, out, "--gain", "-3,5" }, "point: -3.5" },
            { "a tail too long", { in, out, "--tail", "601" }, "--tail takes seconds from 0 to 600 (N, Ns) or auto" },
            { "a tail of nothing sensible", { in, out, "--tail", "long" }, "or auto, not \"long\"" },
            { "a gain too high", { in, out, "--gain", "+30" }, "--gain takes decibels from -96 to +24" },
        };
        for (const auto& c : cases)
        {
            const auto r = run (c.args);
            EXPECT_EQ (r.code, 1) << c.what;
            EXPECT_TRUE (r.output.startsWith ("okavel-render: ") && r.output.contains (c.says)) << c.what << ": " << r.output;
            EXPECT_EQ (juce::StringArray::fromLines (r.output.trimEnd()).size(), 1) << c.what << ": " << r.output;
            // All rows share this one output name and nothing deletes it in between, so a file
            // left by one row would fail the following rows as well.
            EXPECT_FALSE (file ("out.wav").exists()) << c.what;
        }

        // Asking for help is not an error: it needs neither input nor output and exits with 0,
        // where the mistakes above exit with 1.
        for (const auto* flag : { "-h", "--help" })
        {
            const auto r = run ({ flag });
            EXPECT_EQ (r.code, 0) << flag;
            EXPECT_TRUE (r.output.startsWith ("usage: okavel-render IN OUT [options]")) << flag << ": " << r.output;
            for (const auto* option : { "--overwrite", "--tail SECONDS", "--tail auto", "--gain DB", ".flac", ".aiff" })
                EXPECT_TRUE (r.output.contains (option)) << flag << " does not mention " << option;
        }
    }
}
