// okavel-render's outputs: devices, pipes and links written through, a full file system,
// signals and concurrent runs, none of which leaves a partial file.
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/render/hostilefixture.h"

namespace
{
    using namespace rendercli;

    // Reads a FIFO on a thread; finish() unblocks it even when no writer ever came.
    struct fiforeader
    {
        explicit fiforeader (const juce::File& f) : fifo (f)
        {
            // Opening a FIFO for reading blocks until a writer opens it, hence the thread. It
            // starts in the constructor body, when all members already exist. Destroying a
            // joinable std::thread ends the program, so finish() must be reached on every path:
            // put no ASSERT between construction and that call.
            reader = std::thread ([this] {
                const int fd = open (fifo.getFullPathName().toRawUTF8(), O_RDONLY);
                char buffer[65536];
                // read() gives 0 once the last writer has closed and a negative value on error;
                // both end the loop.
                for (ssize_t n; (n = read (fd, buffer, sizeof (buffer))) > 0;)
                    bytes.append (buffer, (size_t) n);
                close (fd);
            });
        }
        juce::MemoryBlock finish()
        {
            // Opening and closing the write end gives a waiting reader its end of file. With
            // O_NONBLOCK the open fails at once, instead of hanging, when the reader has already
            // closed its end, as it has after a normal render; that failure is simply skipped.
            const int fd = open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close (fd);
            // The join comes before bytes is read, so the buffer needs no lock. Call finish() once
            // only, as a second join would throw.
            reader.join();
            return bytes;
        }
        juce::File fifo;
        juce::MemoryBlock bytes;
        std::thread reader;
    };

    TEST_F (Hostile, WritesThroughDevicesPipesAndSymlinks)
    {
        const juce::StringArray in { "kicks.wav" };
        const auto expected = reference (in);
        // Compares size and content, so a truncated or padded stream fails too.
        const auto sameasexpected = [&] (const juce::MemoryBlock& b) { return b == expected; };

        {
            const auto r = run ({ "kicks.wav", "/dev/null", "--plot", "/dev/null", "--save-state", "/dev/null", "--quiet" });
            EXPECT_EQ (r.code, 0) << r.output;
            struct stat s;
            ASSERT_EQ (stat ("/dev/null", &s), 0);
            // Putting a finished temporary file in place by renaming it would turn the device node
            // into a regular file.
            EXPECT_TRUE (S_ISCHR (s.st_mode)) << "/dev/null was replaced";
        }
        {
            juce::MemoryBlock bytes;
            const int code = runinto ({ "kicks.wav", "-" }, bytes, false);
            EXPECT_EQ (code, 0);
            EXPECT_TRUE (sameasexpected (bytes)) << "stdout: " << bytes.getSize() << " bytes, the file " << expected.getSize();
        }
        {
            const auto fifo = folder.getChildFile ("out.fifo");
            ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
            // The reader has to exist before the render starts, because a blocking open for
            // writing waits for one.
            fiforeader reader (fifo);
            const auto r = run ({ "kicks.wav", "out.fifo", "--quiet" });
            EXPECT_EQ (r.code, 0) << r.output;
            EXPECT_TRUE (sameasexpected (reader.finish())) << "through a FIFO";
            struct stat s;
            // lstat looks at the name itself, so this shows that the FIFO is still there and was
            // not swapped for a file.
            EXPECT_TRUE (lstat (fifo.getFullPathName().toRawUTF8(), &s) == 0 && S_ISFIFO (s.st_mode));
        }
        {
            // Through a symlink to an existing file: the link stays, the file keeps its mode.
            const auto target = folder.getChildFile ("empty/target.wav"), link = folder.getChildFile ("tolink.wav");
            target.replaceWithText ("old");
            // Set explicitly, as chmod ignores the umask; a target created afresh with other
            // permissions would show up in the mode check.
            chmod (target.getFullPathName().toRawUTF8(), 0640);
            // The link text is relative and resolves against the directory holding the link,
            // giving empty/target.wav inside folder.
            ASSERT_EQ (symlink ("empty/target.wav", link.getFullPathName().toRawUTF8()), 0);
            const auto r = run ({ "kicks.wav", "tolink.wav", "--quiet", "--overwrite" });
            EXPECT_EQ (r.code, 0) << r.output;
            EXPECT_TRUE (link.isSymbolicLink());
            juce::MemoryBlock written;
            target.loadFileAsData (written);
            EXPECT_TRUE (sameasexpected (written));
            struct stat s;
            ASSERT_EQ (stat (target.getFullPathName().toRawUTF8(), &s), 0);
            // The mask drops the file type bits: 0100640 & 07777 is 0640.
            EXPECT_EQ (s.st_mode & 07777, 0640u);

            // A dangling link makes its target.
            const auto dangling = folder.getChildFile ("dangling.wav");
            ASSERT_EQ (symlink ("empty/made.wav", dangling.getFullPathName().toRawUTF8()), 0);
            // No --overwrite here: a link whose target is absent must not count as an existing
            // output.
            EXPECT_EQ (run ({ "kicks.wav", "dangling.wav", "--quiet" }).code, 0);
            EXPECT_TRUE (dangling.isSymbolicLink());
            EXPECT_TRUE (folder.getChildFile ("empty/made.wav").existsAsFile());
        }
        {
            // A name as long as the file system allows: the temporary name must not be longer.
            const auto longname = juce::String::repeatedString ("n", 250) + ".wav";
            // The name has 250 + 4 = 254 characters, so a temporary name made by adding two or
            // more would pass the usual 255-byte limit.
            const auto r = run ({ "kicks.wav", longname, "--quiet" });
            EXPECT_EQ (r.code, 0) << r.output;
            juce::MemoryBlock written;
            folder.getChildFile (longname).loadFileAsData (written);
            EXPECT_TRUE (sameasexpected (written));
        }
        EXPECT_TRUE (temporaries (folder).empty());
    }

    TEST_F (Hostile, FullFileSystemFailsAndKeepsWhatWasThere)
    {
        const auto mountpoint = folder.getChildFile ("small");
        mountpoint.createDirectory();
        if (mount ("tmpfs", mountpoint.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror (errno) << "); the full-disk cases need root";
        // Declared only after the mount succeeded, so a skipped test unmounts nothing. The
        // destructor also runs when an ASSERT returns early, and MNT_DETACH detaches the mount
        // even while files on it are open.
        struct unmount
        {
            juce::File at;
            ~unmount() { umount2 (at.getFullPathName().toRawUTF8(), MNT_DETACH); }
        } cleanup { mountpoint };

        // These files must be written before the filler takes the remaining space.
        for (const auto* name : { "full.wav", "full.png", "full.state" })
            mountpoint.getChildFile (name).replaceWithText (juce::String ("what was in ") + name);
        {
            juce::FileOutputStream filler (mountpoint.getChildFile ("filler"));
            // Without the flush a block may just sit in the stream's buffer; flushing sends each
            // one to the file system, so the full disk is noticed and ends the loop. At 256k there
            // is room for at most 64 blocks of 4096 bytes.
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
        // In the plot and state cases the audio goes to the outer folder, which has room. The
        // unchanged snapshot then requires that a failure in a side output leaves the audio output
        // untouched as well.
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
        // Taken after the disk is filled, so it holds for every case: each failed run must bring
        // the folder back to this state before the next.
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
        // If the process is gone, the iterator starts at its end and the result is false instead
        // of an exception.
        std::error_code ignored;
        for (const auto& e : fs::directory_iterator ("/proc/" + std::to_string (pid) + "/fd", ignored))
        {
            // Each entry is a link to the open file's path. An unnamed file still shows a path
            // under its directory, so it is found as well.
            const auto target = fs::read_symlink (e.path(), ignored).string();
            // rfind with position 0 tests for a prefix. The added slash keeps /tmp/a from matching
            // /tmp/ab/x.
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
        ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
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
            const auto before = snapshot (folder);
            const auto pid = spawn ({ "kicks.wav", "out.wav", "--overwrite", "--plot", "stuck.fifo", "--save-state", "s.state" });
            ASSERT_GT (pid, 0);
            // Polls for up to 1000 * 10 ms, about ten seconds. The input is excluded because the
            // renderer may hold it open before any output exists.
            for (int i = 0; i < 1000 && ! writesin (pid, folder, input); ++i)
                juce::Thread::sleep (10);
            // Not an ASSERT: after a timeout the child must still be killed and reaped below.
            EXPECT_TRUE (writesin (pid, folder, input)) << "no temporary file open to see removed";
            kill (pid, signal);
            const int status = waitfor (pid);
            // The process must die of the signal itself; a handler that cleans up and then calls
            // exit() would fail here.
            EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signal) << signal;
            EXPECT_TRUE (temporaries (folder).empty()) << signal;
            EXPECT_EQ (snapshot (folder), before) << signal;
        }
    }

    TEST_F (Hostile, ConcurrentRendersToOneOutputBothFinishWhole)
    {
        // The references use no --block while the runs below use 64, so the comparison relies on
        // output that does not depend on block size.
        const auto dry = reference ({ "kicks.wav", "--wet", "0" }), wet = reference ({ "kicks.wav", "--wet", "1" });
        for (int round = 0; round < 3; ++round)
        {
            const auto a = spawn ({ "kicks.wav", "out.wav", "--overwrite", "--wet", "0", "--block", "64" });
            // Both are started before either is waited for, so they can overlap. Either may finish
            // last, so both results are accepted.
            const auto b = spawn ({ "kicks.wav", "out.wav", "--overwrite", "--wet", "1", "--block", "64" });
            const int sa = waitfor (a), sb = waitfor (b);
            EXPECT_TRUE (WIFEXITED (sa) && WEXITSTATUS (sa) == 0);
            EXPECT_TRUE (WIFEXITED (sb) && WEXITSTATUS (sb) == 0);
            juce::MemoryBlock result;
            out.loadFileAsData (result);
            EXPECT_TRUE (result == dry || result == wet) << "round " << round << ": a mix of both, " << result.getSize() << " bytes";
            EXPECT_TRUE (temporaries (folder).empty());
        }
    }
}
