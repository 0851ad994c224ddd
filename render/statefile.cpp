/*
 * Moves the processor's state between a file and memory, with a fixed limit on how much is read.
 * Loading completes the bytes, hands them to the processor and compares its log before and after,
 * since a change there is the only sign of rejection it looks at. Saving takes the processor's
 * bytes and undoes that completion.
 */
#include "statefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Reads at most `limit` + 1 bytes: enough to tell a file is too large, whatever it is
    // (/dev/zero never ends).
    bool readlimited (const juce::String& path, juce::int64 limit, juce::MemoryBlock& into, juce::String& error)
    {
        const auto prefix = "cannot read state file \"" + path + "\": ";
        const int fd = open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
        {
            error = prefix + (errno == ENOENT ? juce::String ("no such file") : juce::String::fromUTF8 (std::strerror (errno)));
            return false;
        }
        struct stat s;
        // Opening a folder read-only succeeds on POSIX systems, so it is caught here, before read
        // would fail with a less clear message.
        if (fstat (fd, &s) == 0 && S_ISDIR (s.st_mode))
        {
            close (fd);
            error = prefix + "it is a folder";
            return false;
        }
        into.setSize ((size_t) limit + 1);
        size_t filled = 0;
        while (filled < into.getSize())
        {
            const auto n = read (fd, static_cast<char*> (into.getData()) + filled, into.getSize() - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                // The message is built before close, which may change errno.
                error = prefix + juce::String::fromUTF8 (std::strerror (errno));
                close (fd);
                return false;
            }
            if (n == 0)
                break;
            filled += (size_t) n;
        }
        close (fd);
        // Only the one extra byte can take `filled` past the limit: a file of exactly 1048576
        // bytes passes, one byte more is refused.
        if ((juce::int64) filled > limit)
        {
            error = "state file \"" + path + "\" is larger than " + juce::String (limit >> 20) + " MB; a saved state is a few kB";
            return false;
        }
        into.setSize (filled);
        return true;
    }
}

bool loadstatefile (OkavelAudioProcessor& processor, const juce::String& path, juce::String& error)
{
    juce::MemoryBlock blob;
    if (! readlimited (path, largeststatefile, blob, error))
        return false;
    // The test for empty comes first because getSize() - 1 would wrap around at zero.
    if (blob.isEmpty() || blob[blob.getSize() - 1] != 0)
        blob.append ("", 1);

    // The loader reports a rejected state in the processor's message log only.
    const auto logbefore = processor.get_debug_text();
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    // Any difference counts as a rejection, so this depends on the loader logging nothing when it
    // accepts a state.
    const auto logafter = processor.get_debug_text();
    if (logafter != logbefore)
    {
        // trimEnd keeps a closing line break from yielding an empty last line. Text up to the
        // first space is dropped: "x bad value" becomes "bad value".
        const auto line = juce::StringArray::fromLines (logafter.trimEnd()).strings.getLast();
        error = "state file \"" + path + "\" was rejected: " + line.fromFirstOccurrenceOf (" ", false, false);
        return false;
    }
    return true;
}

juce::MemoryBlock statefilebytes (OkavelAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    if (! blob.isEmpty() && blob[blob.getSize() - 1] == 0)
        blob.setSize (blob.getSize() - 1);
    return blob;
}
