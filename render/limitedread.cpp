/*
 * Reads until the end of the file or one byte past the limit, whichever comes first, and judges
 * the size by what was read instead of by what the file system reports. An empty file succeeds
 * with an empty block.
 */
#include "limitedread.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Rounds down: 1536 bytes shows as "1 kB".
    juce::String size (juce::int64 bytes) { return bytes >= (1 << 20) ? juce::String (bytes >> 20) + " MB" : juce::String (bytes >> 10) + " kB"; }
}

bool readlimited (const juce::String& path, juce::int64 limit, const juce::String& what, const juce::String& toolarge, juce::MemoryBlock& into,
                  juce::String& error)
{
    const auto prefix = "cannot read " + what + " \"" + path + "\": ";
    const int fd = open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        error = prefix + (errno == ENOENT ? juce::String ("no such file") : juce::String::fromUTF8 (std::strerror (errno)));
        return false;
    }
    struct stat s;
    // Opening a folder for reading succeeds, so it has to be told apart here.
    if (fstat (fd, &s) == 0 && S_ISDIR (s.st_mode))
    {
        close (fd);
        error = prefix + "it is a folder";
        return false;
    }
    // The extra byte separates a file of exactly `limit` bytes, which passes, from a longer one.
    into.setSize ((size_t) limit + 1);
    size_t filled = 0;
    while (filled < into.getSize())
    {
        const auto n = read (fd, static_cast<char*> (into.getData()) + filled, into.getSize() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            // The message is built before close(), which could change errno.
            error = prefix + juce::String::fromUTF8 (std::strerror (errno));
            close (fd);
            return false;
        }
        if (n == 0)
            break;
        filled += (size_t) n;
    }
    close (fd);
    if ((juce::int64) filled > limit)
    {
        error = what + " \"" + path + "\" is larger than " + size (limit) + "; " + toolarge;
        return false;
    }
    into.setSize (filled);
    return true;
}
