#pragma once

#include <memory>
#include <sys/stat.h>

#include <juce_core/juce_core.h>

// Where one output of a run goes. A regular file (new or existing, or reached through
// symlinks) is written to a temporary file beside it (unnamed, O_TMPFILE, where the file
// system allows, so even SIGKILL leaves nothing) and renamed over it only by publish(),
// keeping an existing file's mode; a character device, a FIFO or "-" (standard output) is
// written to directly, so it is never replaced. Writes never throw and never stop early in
// silence: the first failure is kept with its reason.
class destination
{
public:
    // `path` as given on the command line; `what` names it in messages ("output", "plot").
    // An existing file is replaced only when `replace` says so (--overwrite); a stream is
    // written to either way.
    destination (const juce::String& path, const juce::String& what, bool replace);
    ~destination(); // removes the temporary file unless published

    // Refuses a folder or anything else that cannot be written in place; reports why.
    bool check (juce::String& error) const;

    // Refuses an existing file it may not replace: asked last, after every other mistake has
    // had its say.
    bool checkreplace (juce::String& error) const;

    // Creates the temporary file or opens the stream target.
    bool open (juce::String& error);

    // The stream to write to; valid after open(). Seeks only where the target can seek.
    juce::OutputStream& stream();

    // Whether the target can seek (a file can; a pipe or device cannot).
    bool seekable() const { return ! direct; }

    // The first write error, or empty.
    juce::String writeerror() const;

    // Flushes the file to disk, sets its mode, names it if unnamed and closes it; reports
    // any write error.
    bool finish (juce::String& error);

    // Renames the finished file over the target (nothing to do for a stream target); where it
    // may not replace a file, fails if one of that name has appeared since check().
    bool publish (juce::String& error);

    // Identity for "is this the same file": device and inode when it exists, the resolved
    // path when it does not yet.
    struct identity
    {
        bool exists = false, characterdevice = false;
        dev_t device = 0;
        ino_t inode = 0;
        juce::String path;
        bool sameas (const identity& other) const;
    };
    identity id() const { return who; }
    const juce::String& name() const { return given; }
    const juce::String& role() const { return what; }

    // Installs SIGINT/SIGTERM handlers that remove every temporary file still open, and
    // ignores SIGPIPE so a closed pipe becomes a write error with a reason.
    static void installsignalcleanup();

    // The identity of an existing path, following symlinks (or of standard output for "-").
    static identity identify (const juce::String& path);

private:
    class fdstream;

    juce::String given, what, target; // target: the path after following symlinks
    identity who;
    struct stat existing
    {};
    bool exists = false, direct = false, unnamed = false, replace = false;
    int statfailure = 0; // errno of the look at the path, when it does not exist
    int slot = -1;
    std::unique_ptr<fdstream> out;

    JUCE_DECLARE_NON_COPYABLE (destination)
};

// Refuses, before any work, an output that is the input, or the same file as another output.
bool checkdistinct (const juce::String& input, const juce::OwnedArray<destination>& outputs, juce::String& error);
