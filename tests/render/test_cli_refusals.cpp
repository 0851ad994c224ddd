// okavel-render against mistakes and hostile files: the arguments, inputs and state files it
// refuses or reads despite what they claim.
#include <cstring>
#include <unistd.h>

#include "tests/render/hostilefixture.h"

namespace
{
    using namespace rendercli;

    // Every mistake: one line, a non-zero exit, and the existing output left as it was.
    TEST_F (Cli, BadInputFailsCleanly)
    {
        const auto out = folder.getChildFile ("keep.wav");
        out.replaceWithText ("precious");
        const auto text = folder.getChildFile ("notes.wav");
        // The name ends in .wav but the content is prose, so the file has to be refused for what
        // it holds.
        text.replaceWithText ("this is not audio");
        const auto &in = input.getFullPathName(), &o = out.getFullPathName();

        // Each entry has a single mistake. The values sit close to accepted ones where there is a
        // range: a phase of 1 is refused because a whole cycle is already outside it. In the
        // unwritable plot entry the output itself could be written, so the run has to fail for the
        // plot alone.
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
            // Any non-zero code will do here; the tables in the other tests ask for exactly 1.
            EXPECT_NE (r.code, 0) << what;
            EXPECT_TRUE (r.output.startsWith ("okavel-render: ")) << what << ": " << r.output;
            // One line exactly, so neither a silent failure nor a message followed by usage text
            // passes.
            EXPECT_EQ (juce::StringArray::fromLines (r.output.trimEnd()).size(), 1) << what << ": " << r.output;
            EXPECT_EQ (out.loadFileAsString(), "precious") << what;
        }
        // Looks for hidden temporary files that a failed run left beside the output. The flags do
        // not ask to ignore hidden files, so names that begin with a dot are found.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*.partial").size(), 0);
    }

    // Every file the table needs is made first, then the folder is recorded, and each refused run
    // has to leave it exactly as recorded.
    TEST_F (Hostile, RefusesBeforeAnyWorkAndSaysWhy)
    {
        // Nothing ever writes to this pipe. Opening it for reading in the ordinary way would
        // block, so the renderer has to notice what it is first or the test would hang.
        mkfifo (folder.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0644);
        const auto big = folder.getChildFile ("big.state");
        {
            // The inner block closes the stream, so all of its bytes are in the file before
            // anything reads it.
            juce::FileOutputStream o (big);
            // 2 << 20 bytes is twice the 1 MB limit that the messages below name.
            juce::MemoryBlock zeros ((size_t) 2 << 20, true);
            o.write (zeros.getData(), zeros.getSize());
        }
        wavfixture late;
        late.data = sine (4800, 0.5f);
        late.databeforefmt = true;
        // The first number is the WAV format tag: 3 is floating point, 6 is A-law and 0x11 is IMA
        // ADPCM. Floating point is refused here only for its 64 bits, as the 32-bit files below
        // show.
        wavfixture double64 { 3, 2, 64, sine (2400, 0.5f) }, alaw { 6, 2, 8, sine (1200, 0.5f) }, adpcm { 0x11, 2, 4, sine (1200, 0.5f) };
        fixture ("late.wav", late.bytes());
        fixture ("double.wav", double64.bytes());
        fixture ("alaw.wav", alaw.bytes());
        fixture ("adpcm.wav", adpcm.bytes());
        fixture ("ima4.aif", aiff (1200, 1200, "ima4"));
        wavfixture slow { 3, 2, 32, sine (1200, 0.5f) }, fast { 3, 2, 32, sine (1200, 0.5f) };
        // One below the lowest accepted rate of 1000 Hz; the other is above the highest, 768000
        // Hz.
        slow.rate = 999;
        fast.rate = 1000000;
        fixture ("slow.wav", slow.bytes());
        fixture ("fast.wav", fast.bytes());
        fixture ("junk.state", juce::MemoryBlock ("not a state at all\n", 19));
        fixture ("empty.state", {});

        // Bare names work because the renderer runs with the test folder as its current directory.
        // That also lets the table spell one file in several ways.
        const juce::String in = "kicks.wav", o = "out.wav";
        const auto absolutein = input.getFullPathName(), viaparent = "../" + folder.getFileName() + "/kicks.wav";
        struct refusal
        {
            const char* what;
            juce::StringArray args;
            const char* message;
        };
        // Most clashes name one file by two different spellings, so comparing the arguments as
        // text would miss them: "./kicks.wav", a path through "..", and a symlink in either
        // direction. For "new.wav" and "./new.wav" neither file exists yet, so there the clash has
        // to show from the paths. /dev/zero has no end, so the size limit has to apply while
        // reading and not from a reported size.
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
        // Taken after the last fixture is written and before the first run; a file added later
        // would make every comparison fail.
        const auto before = snapshot (folder);
        for (const auto& [what, args, message] : cases)
        {
            const auto r = run (args);
            EXPECT_EQ (r.code, 1) << what << ": " << r.output;
            EXPECT_TRUE (r.output.startsWith ("okavel-render: ") && r.output.contains (message)) << what << ": " << r.output;
            EXPECT_EQ (juce::StringArray::fromLines (r.output.trimEnd()).size(), 1) << what << ": " << r.output;
            // The whole folder is compared, so a stray temporary file fails the test as surely as
            // a changed input.
            EXPECT_EQ (snapshot (folder), before) << what;
        }
    }

    // Each entry pairs a file whose header is wrong with an honest one, renders both and expects
    // the same samples, and expects a warning only where the header promises too much.
    TEST_F (Hostile, BelievesTheFileNotItsHeader)
    {
        // Headers as sox writes to a pipe, one promising 10 s over 0.1 s, and one promising
        // less than is there (the rest may be other chunks: the header is believed).
        // Each lying file renders exactly as `honest`, the same audio under a true header.
        struct lie
        {
            const char* what;
            juce::MemoryBlock file, honest;
            // Frames the header claims. 64 bits wide because one entry claims 0xffffffff, more
            // than an int holds.
            juce::int64 promised;
            int present;
        };
        // A claimedsize of -1 leaves the true size in the header; any other value is written as
        // the data size in bytes. A frame is 8 bytes, two channels of 32-bit float, hence the
        // factors and divisions by 8 in the table.
        auto wav = [] (int frames, juce::int64 claimedsize) {
            wavfixture w;
            w.data = sine (frames, 0.5f);
            w.claimedsize = claimedsize;
            return w.bytes();
        };
        // For example 0x7ffff000 bytes promise 268434944 frames where 4800 exist. In the "half the
        // data" entry the header names 2400 of 4800 frames, so its honest partner is only 2400
        // long.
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
            ASSERT_EQ (run ({ "honest.wav", "honest-out.wav", "--quiet", "--overwrite" }).code, 0) << c.what;
            fixture ("lie.wav", c.file);
            // Removed before the snapshot, so the output of the previous entry is neither in the
            // way nor part of what is compared.
            folder.getChildFile ("lie-out.wav").deleteFile();
            const auto before = snapshot (folder);
            // Runs without --quiet, because the warning in the output is part of the check.
            const auto r = run ({ "lie.wav", "lie-out.wav" });
            EXPECT_EQ (r.code, 0) << c.what << ": " << r.output;
            const auto rendered = read (folder.getChildFile ("lie-out.wav")), expected = read (folder.getChildFile ("honest-out.wav"));
            // Has to hold before the memcmp below, which reads as many samples from both buffers.
            ASSERT_EQ (rendered.getNumSamples(), expected.getNumSamples()) << c.what;
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (
                    std::memcmp (rendered.getReadPointer (ch), expected.getReadPointer (ch), sizeof (float) * (size_t) expected.getNumSamples()), 0)
                    << c.what;
            // Strictly greater: for the halved header, 2400 against 4800, this is false and both
            // checks below then demand that the warning is absent.
            const bool warns = c.promised > c.present;
            const auto promised = juce::String (c.promised);
            EXPECT_EQ (r.output.contains ("header promises " + promised + " frames but the file holds " + juce::String (c.present)), warns)
                << c.what << ": " << r.output;
            EXPECT_EQ (r.output.contains ("input header wrong: promised " + promised), warns) << c.what << ": " << r.output;
            auto after = snapshot (folder);
            // The output is the one change allowed; with it taken out the folder has to match the
            // earlier snapshot.
            after.erase ("lie-out.wav");
            EXPECT_EQ (after, before) << c.what;
        }
    }

    // A state file is saved as plain text, while the plug-in's own blob for a host has a zero byte
    // at the end. Both forms have to load and give the same state again.
    TEST_F (Hostile, StateFilesAreTextAndOldOnesStillLoad)
    {
        ASSERT_EQ (run ({ "kicks.wav", "o.wav", "--overwrite", "--program", "5", "--wet", "0.4", "--save-state", "s.state", "--quiet" }).code, 0);
        juce::MemoryBlock saved;
        state.loadFileAsData (saved);
        // An empty file would make the index in the next line wrap around, so it stops the test
        // here.
        ASSERT_GT (saved.getSize(), 0u);
        EXPECT_EQ (saved[saved.getSize() - 1], '\n') << "the file ends its last line, with no zero byte after";
        // memchr returns null when there is no zero byte anywhere in the file, not just none at
        // the end.
        EXPECT_EQ (std::memchr (saved.getData(), 0, saved.getSize()), nullptr);

        // What the plug-in hands a host, zero byte and all, as older versions saved it.
        OkavelAudioProcessor p;
        // --program 5 is index 4. A fresh processor must not already be there, or loading the
        // state would not have to change the program.
        ASSERT_TRUE (p.getCurrentProgram() != 4);
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        juce::MemoryBlock hostblob;
        p.getStateInformation (hostblob);
        // The blob is the same length plus its one zero byte.
        EXPECT_EQ (hostblob.getSize(), saved.getSize() + 1);
        fixture ("old.state", hostblob);

        for (const auto* file : { "s.state", "old.state" })
        {
            const auto r = run ({ "kicks.wav", "o.wav", "--overwrite", "--state", file, "--save-state", "again.state", "--quiet" });
            EXPECT_EQ (r.code, 0) << file << ": " << r.output;
            // Each form is loaded and saved again, and the result has to equal s.state, which also
            // shows that a round trip loses nothing.
            EXPECT_EQ (folder.getChildFile ("again.state").loadFileAsString(), state.loadFileAsString()) << file;
        }
        // Reading a state file and saving over it in the same run is an update, not a clash.
        EXPECT_EQ (run ({ "kicks.wav", "o.wav", "--overwrite", "--state", "s.state", "--save-state", "s.state", "--quiet" }).code, 0);
        // again.state was written before s.state was updated in place, so it serves as the record
        // of what s.state held.
        EXPECT_EQ (folder.getChildFile ("again.state").loadFileAsString(), state.loadFileAsString());
    }
}
