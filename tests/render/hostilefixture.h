/*
 * Builds awkward inputs and detects what a render left behind. Tests derived from Hostile assemble
 * raw bytes with wavfixture, aiff and sine, place them with fixture, and compare a snapshot taken
 * before a run with one taken after it. SetUp plants output files with known text, an empty folder
 * and a symlink to the input, then the tests use short relative names. The working directory it
 * changes belongs to the whole process, so two such tests cannot run at once in one process.
 */
#pragma once
// The renderer against careless users and hostile files: whatever it refuses or fails at, it
// says why, exits non-zero and leaves every existing file byte for byte as it was.
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/render/clifixture.h"

namespace rendercli
{
    namespace fs = std::filesystem;

    // Every entry under a folder: file bytes, link targets, and what the rest are.
    inline std::map<std::string, std::string> snapshot (const juce::File& folder)
    {
        std::map<std::string, std::string> entries;
        for (const auto& e : fs::recursive_directory_iterator (folder.getFullPathName().toStdString()))
        {
            const auto name = fs::relative (e.path(), folder.getFullPathName().toStdString()).string();
            // Links are tested first because is_regular_file follows them: link.wav would
            // otherwise be recorded with the contents of kicks.wav.
            if (e.is_symlink())
                entries[name] = "link to " + fs::read_symlink (e.path()).string();
            else if (e.is_regular_file())
                entries[name] = juce::File (e.path().string()).loadFileAsString().toStdString() + " (" + std::to_string (e.file_size()) + " bytes)";
            else
                entries[name] = e.is_directory() ? "folder" : "special";
        }
        return entries;
    }

    // Returns leaf names, not paths. Calling rfind with position 0 is a prefix test, so ".okr-1"
    // counts and "x.okr-1" does not, while ".partial" counts anywhere in a name.
    inline std::vector<std::string> temporaries (const juce::File& folder)
    {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator (folder.getFullPathName().toStdString()))
        {
            const auto leaf = e.path().filename().string();
            if (leaf.rfind (".okr-", 0) == 0 || leaf.find (".partial") != std::string::npos)
                found.push_back (leaf);
        }
        return found;
    }

    inline void append16 (juce::MemoryOutputStream& o, int v) { o.writeShort ((short) v); }

    // A WAV written byte by byte, so its header can say what it likes.
    struct wavfixture
    {
        int tag = 3, channels = 2, bits = 32;
        juce::MemoryBlock data;
        juce::int64 claimedsize = -1; // the data chunk's size field; -1: the truth
        bool databeforefmt = false;
        juce::uint32 rate = 48000;

        juce::MemoryBlock bytes() const
        {
            juce::MemoryOutputStream fmt, chunks, file;
            append16 (fmt, tag);
            append16 (fmt, channels);
            fmt.writeInt ((int) rate);
            fmt.writeInt ((int) (rate * (juce::uint32) (channels * std::max (bits, 8) / 8)));
            // Samples count as at least 8 bits wide here: 4-bit stereo gives 2 * 8 / 8 = 2 bytes a
            // frame, where the plain product would give 1.
            append16 (fmt, channels * std::max (bits, 8) / 8);
            append16 (fmt, bits);
            // A sizefield of 0 or more replaces the true size in the chunk header, while the body
            // keeps its real length. No pad byte follows a body, so bodies should have an even
            // size.
            auto chunk = [&chunks] (const char* id, const void* body, size_t size, juce::int64 sizefield) {
                chunks.write (id, 4);
                chunks.writeInt ((int) (juce::uint32) (sizefield >= 0 ? sizefield : (juce::int64) size));
                chunks.write (body, size);
            };
            if (! databeforefmt)
                chunk ("fmt ", fmt.getData(), fmt.getDataSize(), -1);
            chunk ("data", data.getData(), data.getSize(), claimedsize);
            if (databeforefmt)
                chunk ("fmt ", fmt.getData(), fmt.getDataSize(), -1);
            file.write ("RIFF", 4);
            // Counts the bytes really written, plus 4 for "WAVE", so a false claimedsize leaves
            // this outer size true.
            file.writeInt ((int) chunks.getDataSize() + 4);
            file.write ("WAVE", 4);
            file << chunks.getMemoryBlock();
            return file.getMemoryBlock();
        }
    };

    // An AIFF (or AIFF-C with `compression`) of 16-bit stereo whose COMM chunk claims
    // `claimedframes` over `frames` frames of data.
    inline juce::MemoryBlock aiff (juce::uint32 claimedframes, int frames, const char* compression = nullptr)
    {
        juce::MemoryOutputStream comm, ssnd, file;
        comm.writeShortBigEndian (2);
        comm.writeIntBigEndian ((int) claimedframes);
        comm.writeShortBigEndian (16);
        const juce::uint8 rate48k[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 }; // 80-bit extended 48000
        comm.write (rate48k, sizeof (rate48k));
        if (compression != nullptr)
        {
            comm.write (compression, 4);
            comm.writeShort (0); // empty Pascal-string name, padded
        }
        ssnd.writeIntBigEndian (0);
        ssnd.writeIntBigEndian (0);
        // The integer division i / 2 is the frame number: samples 6 and 7 both belong to frame 3,
        // so left and right are equal.
        for (int i = 0; i < frames * 2; ++i)
            ssnd.writeShortBigEndian ((short) (8000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * (i / 2) / 48000.0)));
        juce::MemoryOutputStream chunks;
        chunks.write ("COMM", 4);
        chunks.writeIntBigEndian ((int) comm.getDataSize());
        chunks << comm.getMemoryBlock();
        chunks.write ("SSND", 4);
        chunks.writeIntBigEndian ((int) ssnd.getDataSize());
        chunks << ssnd.getMemoryBlock();
        file.write ("FORM", 4);
        file.writeIntBigEndian ((int) chunks.getDataSize() + 4);
        file.write (compression != nullptr ? "AIFC" : "AIFF", 4);
        file << chunks.getMemoryBlock();
        return file.getMemoryBlock();
    }

    // Stereo 32-bit float, a 60 Hz sine at `level`.
    inline juce::MemoryBlock sine (int frames, float level)
    {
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
        // Read when the fixture is constructed, before SetUp changes the directory, so that
        // TearDown can go back to it.
        juce::File previous = juce::File::getCurrentWorkingDirectory();
        juce::File out, plot, state;

        void SetUp() override
        {
            Cli::SetUp();
            folder.setAsCurrentWorkingDirectory();
            out = folder.getChildFile ("out.wav");
            plot = folder.getChildFile ("plot.png");
            state = folder.getChildFile ("s.state");
            out.replaceWithText ("precious audio");
            plot.replaceWithText ("precious plot");
            state.replaceWithText ("precious state");
            folder.getChildFile ("empty").createDirectory();
            // A relative target is resolved from the link's own folder, so this leads to the input
            // wherever the test folder lies.
            ASSERT_EQ (symlink ("kicks.wav", folder.getChildFile ("link.wav").getFullPathName().toRawUTF8()), 0);
        }
        void TearDown() override
        {
            // The process leaves the folder before it is deleted; later tests would otherwise
            // start in a directory that is gone.
            previous.setAsCurrentWorkingDirectory();
            Cli::TearDown();
        }

        // Replaces any earlier file of that name: appendData writes at the end, so old bytes would
        // stay in front. An empty block still leaves an empty file, because create() makes it.
        juce::File fixture (const juce::String& name, const juce::MemoryBlock& bytes)
        {
            auto f = folder.getChildFile (name);
            f.deleteFile();
            f.create();
            f.appendData (bytes.getData(), bytes.getSize());
            return f;
        }

        // The render of `args` to a regular file, as the reference for other destinations.
        juce::MemoryBlock reference (juce::StringArray args)
        {
            // Beside the test folder rather than in it, so that no snapshot of the folder sees it.
            // The output name goes in at index 1, so args must begin with the input.
            const auto f = folder.getParentDirectory().getNonexistentChildFile ("reference", ".wav");
            args.insert (1, f.getFullPathName());
            args.add ("--quiet");
            const auto r = run (args);
            EXPECT_EQ (r.code, 0) << r.output;
            juce::MemoryBlock bytes;
            f.loadFileAsData (bytes);
            f.deleteFile();
            return bytes;
        }
    };
}
