/*
 * Carries each output through a fixed order of calls: construct, check(), checkreplace(), open(),
 * writing through stream(), finish(), publish(). The constructor looks at the path once, and the
 * later steps act on that look. A stream target is opened and closed directly, while a file passes
 * through a temporary whose path sits in a slot of a fixed table that the signal handler shares.
 * fdstream keeps the first errno of a failed write, so callers may ignore single results and learn
 * of the failure from writeerror() or finish(). checkdistinct() compares the identities taken at
 * construction.
 */
#include "destination.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    juce::String reason (int code) { return juce::String::fromUTF8 (std::strerror (code)); }

    // "out.wav" gives ".", "/out.wav" gives "/" and "a/out.wav" gives "a", so the result can
    // always be opened as a folder.
    std::string parentof (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        if (slash == std::string::npos)
            return ".";
        return slash == 0 ? "/" : path.substr (0, slash);
    }

    std::string leafof (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        return slash == std::string::npos ? path : path.substr (slash + 1);
    }

    // Follows symlinks on the last component only, the way open() would, so that a
    // dangling link still names the file that writing through it would create.
    std::string followlinks (std::string path)
    {
        // The limit of 40 hops ends a loop of links that point at each other; the path reached by
        // then is returned as it is.
        for (int hops = 0; hops < 40; ++hops)
        {
            struct stat s;
            if (lstat (path.c_str(), &s) != 0 || ! S_ISLNK (s.st_mode))
                return path;
            char link[PATH_MAX];
            // readlink() adds no terminating zero, so one byte of the buffer is held back for the
            // one written below.
            const auto length = readlink (path.c_str(), link, sizeof (link) - 1);
            if (length <= 0)
                return path;
            link[length] = 0;
            // A relative link counts from the folder that holds the link, not from the working
            // directory: "/a/b" pointing to "c.wav" becomes "/a/c.wav".
            path = link[0] == '/' ? std::string (link) : parentof (path) + "/" + link;
        }
        return path;
    }

    // Resolves the folder alone, because realpath() fails on a file that does not exist yet. The
    // test of resolved[1] keeps a file in the root folder from getting two slashes. If the folder
    // cannot be resolved, the path comes back unchanged.
    std::string absolute (const std::string& path)
    {
        char resolved[PATH_MAX];
        if (realpath (parentof (path).c_str(), resolved) != nullptr)
            return std::string (resolved) + (resolved[1] != 0 ? "/" : "") + leafof (path);
        return path;
    }

    juce::String kindof (mode_t mode)
    {
        if (S_ISDIR (mode))
            return "a folder";
        if (S_ISBLK (mode))
            return "a block device";
        if (S_ISSOCK (mode))
            return "a socket";
        return "not a file";
    }

    // Temporary files a signal must remove: fixed storage, read by the handler only.
    constexpr int maxtemporaries = 8;
    char temporaries[maxtemporaries][PATH_MAX];
    volatile sig_atomic_t temporaryused[maxtemporaries];

    // Takes the first free slot, or returns -1 when all eight are in use. The path is copied
    // before the flag is set, so a handler that runs in between never sees a slot marked used with
    // half a path in it.
    int registertemporary (const char* path)
    {
        for (int i = 0; i < maxtemporaries; ++i)
            if (temporaryused[i] == 0)
            {
                std::strncpy (temporaries[i], path, PATH_MAX - 1);
                temporaries[i][PATH_MAX - 1] = 0;
                temporaryused[i] = 1;
                return i;
            }
        return -1;
    }

    void removetemporaries (int signal)
    {
        for (int i = 0; i < maxtemporaries; ++i)
            if (temporaryused[i] != 0)
                unlink (temporaries[i]);
        // With the default action restored, raising the signal again ends the process by that
        // signal, so a parent such as a shell sees the true cause and not an ordinary exit.
        std::signal (signal, SIG_DFL);
        raise (signal);
    }

    // Blocks the signals whose handler removes temporary files, for as long as it lives.
    struct signalblock
    {
        signalblock()
        {
            sigemptyset (&handled);
            for (const int signal : { SIGINT, SIGTERM, SIGHUP })
                sigaddset (&handled, signal);
            sigprocmask (SIG_BLOCK, &handled, &previous);
        }
        // Restores the earlier mask instead of unblocking, so signals that were already blocked
        // stay so. A signal that arrived meanwhile is delivered now, when the slot is already
        // filled in.
        ~signalblock() { sigprocmask (SIG_SETMASK, &previous, nullptr); }
        sigset_t handled, previous;
    };

    // An unnamed file in `folder` (O_TMPFILE): nothing is left behind whatever ends the
    // process, SIGKILL included. -1 with errno where the kernel or file system cannot.
    int createunnamed (const std::string& folder)
    {
        // nameunnamed() can name the file only through /proc, so its absence is found here, before
        // anything is written. The errno set is one that sends open() on to a named temporary.
        if (access ("/proc/self/fd", X_OK) != 0)
        {
            errno = EOPNOTSUPP;
            return -1;
        }
        return ::open (folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    }

    // Gives an unnamed file a unique hidden name in `folder`; empty, with errno, if it cannot.
    std::string nameunnamed (int fd, const std::string& folder)
    {
        const auto source = "/proc/self/fd/" + std::to_string (fd);
        auto& random = juce::Random::getSystemRandom();
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            auto name = folder + "/.okr-" + juce::String::toHexString (random.nextInt()).paddedLeft ('0', 8).toStdString();
            // The source is a symlink to the open file; without AT_SYMLINK_FOLLOW the call would
            // try to link the symlink itself. Only a name already taken is worth another random
            // try.
            if (linkat (AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return name;
            if (errno != EEXIST)
                return {};
        }
        return {};
    }

    // Names a finished file only if nothing has that name, atomically: two runs that both
    // found the name free cannot both take it. EEXIST when something does.
    bool renamewithoutreplacing (const char* from, const char* to)
    {
        if (renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without RENAME_NOREPLACE: a hard link fails on an existing name too.
        if (link (from, to) != 0)
            return false;
        // Both names refer to the same file at this point, so removing the old one completes the
        // rename.
        unlink (from);
        return true;
    }

    // The umask can be read only by setting it, hence the second call that puts it back. A mask of
    // 022 gives 0666 & ~022 = 0644.
    mode_t newfilemode()
    {
        const auto mask = umask (0);
        umask (mask);
        return 0666 & ~mask;
    }
}

class destination::fdstream : public juce::OutputStream
{
public:
    fdstream (int descriptor, bool canseek, bool owned) : fd (descriptor), seekable (canseek), ownsfd (owned) {}
    ~fdstream() override { close(); }

    // Loops because the system may accept only part of the data in one call, and retries a call
    // that a signal interrupted. After the first real failure every later write returns false at
    // once, so the stored errno stays that of the original cause.
    bool write (const void* data, size_t size) override
    {
        if (failure != 0)
            return false;
        auto* bytes = static_cast<const char*> (data);
        while (size > 0)
        {
            const auto written = ::write (fd, bytes, size);
            if (written < 0)
            {
                if (errno == EINTR)
                    continue;
                failure = errno;
                return false;
            }
            bytes += written;
            size -= (size_t) written;
            position += written;
        }
        return true;
    }

    juce::int64 getPosition() override { return position; }

    // Moving to the current position succeeds even on a pipe, since nothing has to happen. Any
    // other move needs a seekable target without an earlier failure.
    bool setPosition (juce::int64 to) override
    {
        if (to == position)
            return true;
        if (! seekable || failure != 0 || lseek (fd, (off_t) to, SEEK_SET) < 0)
            return false;
        position = to;
        return true;
    }

    void flush() override {}

    // Closes the descriptor (if this stream opened it); a failing close is a write error.
    void close()
    {
        // A close can report a write that failed late, so its errno is kept unless an earlier one
        // is there. Setting fd to -1 afterwards makes a second call harmless, which the destructor
        // relies on after finish().
        if (ownsfd && fd >= 0 && ::close (fd) != 0 && failure == 0)
            failure = errno;
        fd = -1;
    }

    int fd;
    bool seekable, ownsfd;
    int failure = 0;
    juce::int64 position = 0;
};

// For existing files the path is ignored, so two hard links to one file count as the same. Two
// files yet to be created are compared by resolved path, and an existing one never equals a
// missing one.
bool destination::identity::sameas (const identity& other) const
{
    if (exists != other.exists)
        return false;
    return exists ? device == other.device && inode == other.inode : path == other.path;
}

destination::identity destination::identify (const juce::String& path)
{
    identity who;
    struct stat s;
    const bool found = path == "-" ? fstat (STDOUT_FILENO, &s) == 0 : stat (path.toRawUTF8(), &s) == 0;
    if (found)
    {
        who.exists = true;
        who.characterdevice = S_ISCHR (s.st_mode);
        who.device = s.st_dev;
        who.inode = s.st_ino;
    }
    who.path = absolute (followlinks (path.toStdString()));
    return who;
}

destination::destination (const juce::String& path, const juce::String& role, bool mayreplace)
    : given (path), what (role), target (followlinks (path.toStdString())), who (identify (path))
{
    replace = mayreplace;
    // stat() follows symlinks, so the facts kept are those of the file a link leads to. Its errno
    // is saved on the next line, before another call can change it.
    exists = given == "-" ? fstat (STDOUT_FILENO, &existing) == 0 : stat (given.toRawUTF8(), &existing) == 0;
    statfailure = exists ? 0 : errno;
    direct = given == "-" || (exists && (S_ISCHR (existing.st_mode) || S_ISFIFO (existing.st_mode)));
}

destination::~destination()
{
    // Closes the descriptor before its name goes. The slot is freed only after the unlink, so a
    // signal between the two still finds the path in the table.
    out.reset();
    if (slot >= 0)
    {
        unlink (temporaries[slot]);
        temporaryused[slot] = 0;
    }
}

bool destination::check (juce::String& error) const
{
    const auto prefix = "cannot write " + what + " \"" + given + "\": ";
    if (given.isEmpty())
    {
        error = "no file name given for the " + what;
        return false;
    }
    if (given == "-")
        return true;
    if (exists)
    {
        if (S_ISREG (existing.st_mode) || direct)
            return true;
        error = prefix + "it is " + kindof (existing.st_mode);
        return false;
    }
    // ENOENT is the normal case of a new file. A missing parent folder gives the same code and
    // passes here; open() then reports it when it tries to create the temporary.
    if (statfailure != ENOENT)
    {
        error = prefix + reason (statfailure);
        return false;
    }
    if (given.endsWithChar ('/'))
    {
        error = prefix + "it names a folder that does not exist";
        return false;
    }
    return true;
}

bool destination::checkreplace (juce::String& error) const
{
    if (replace || ! exists || direct || given == "-")
        return true;
    error = "cannot write " + what + " \"" + given + "\": the file exists; give --overwrite to replace it";
    return false;
}

bool destination::open (juce::String& error)
{
    const auto prefix = "cannot write " + what + " \"" + given + "\": ";
    if (given == "-")
    {
        out = std::make_unique<fdstream> (STDOUT_FILENO, false, false);
        return true;
    }
    if (direct)
    {
        // Without O_CREAT or O_TRUNC, because the target was found to exist and is a device or
        // FIFO. Opening a FIFO for writing waits until something opens it for reading.
        const int fd = ::open (given.toRawUTF8(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
        {
            error = prefix + reason (errno);
            return false;
        }
        out = std::make_unique<fdstream> (fd, false, true);
        return true;
    }

    // The temporary goes in the folder of the resolved target, because a rename cannot cross file
    // systems and must replace the linked file, not the link.
    const auto folder = parentof (target.toStdString());
    const int unnamedfd = createunnamed (folder);
    if (unnamedfd >= 0)
    {
        unnamed = true;
        out = std::make_unique<fdstream> (unnamedfd, true, true);
        return true;
    }
    // These three codes mean that unnamed files are not available here, and lead to the named
    // temporary below. Others, such as a missing folder or no permission, would stop that one too
    // and are reported now.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    {
        error = prefix + reason (errno);
        return false;
    }

    // Where unnamed files are not supported: a named one, removed on SIGINT/SIGTERM/SIGHUP.
    auto pattern = folder + "/.okr-XXXXXX";
    int fd = -1, code = 0;
    {
        // No signal between creating the file and noting it for the handler to remove.
        const signalblock block;
        // mkstemp() writes the chosen name into pattern itself. errno is copied at once, since the
        // block's destructor makes another system call before the error is reported.
        fd = mkstemp (pattern.data());
        code = errno;
        if (fd >= 0)
            slot = registertemporary (pattern.c_str());
    }
    if (fd < 0)
    {
        error = prefix + reason (code);
        return false;
    }
    if (slot < 0)
    {
        ::close (fd);
        unlink (pattern.c_str());
        error = prefix + "too many outputs";
        return false;
    }
    out = std::make_unique<fdstream> (fd, true, true);
    return true;
}

juce::OutputStream& destination::stream()
{
    jassert (out != nullptr);
    return *out;
}

juce::String destination::writeerror() const
{
    if (out == nullptr || out->failure == 0)
        return {};
    return "cannot write " + what + " \"" + given + "\": " + reason (out->failure);
}

// Each step runs only while no failure is stored, and the file is closed in either case. The data
// is synced before publish() renames it, so the final name should not come to stand for a file
// whose contents were not yet on disk. A stream target is only closed.
bool destination::finish (juce::String& error)
{
    if (out == nullptr)
        return false;
    if (! direct)
    {
        const int fd = out->fd;
        if (out->failure == 0 && fsync (fd) != 0)
            out->failure = errno;
        // A replaced file keeps its permissions (and, for root, its owner); a new one gets
        // what the umask gives, as a plain create would, not mkstemp's 0600.
        if (out->failure == 0 && fchmod (fd, exists ? (existing.st_mode & 07777) : newfilemode()) != 0)
            out->failure = errno;
        if (exists && geteuid() == 0)
        {
            const bool ownerkept = fchown (fd, existing.st_uid, existing.st_gid) == 0; // best effort
            juce::ignoreUnused (ownerkept);
        }
        // Complete and on disk: an unnamed file now gets the name publish() renames.
        if (unnamed && out->failure == 0)
        {
            // The name and its slot must appear together as far as the handler can tell, so
            // signals wait until both are set.
            const signalblock block;
            const auto name = nameunnamed (fd, parentof (target.toStdString()));
            if (name.empty())
                out->failure = errno != 0 ? errno : EEXIST;
            else if ((slot = registertemporary (name.c_str())) < 0)
            {
                // Without a slot neither the handler nor the destructor would know this name, so
                // it is removed here.
                unlink (name.c_str());
                out->failure = EMFILE;
            }
        }
    }
    out->close();
    error = writeerror();
    return error.isEmpty();
}

// Needs a successful finish(), which leaves a file target with a valid slot. The slot is released
// after the rename; a signal just before that makes the handler unlink a name that is already
// gone, which does no harm. On failure the slot stays, and the destructor removes the temporary.
bool destination::publish (juce::String& error)
{
    if (! direct)
    {
        if (! (replace ? rename (temporaries[slot], target.toRawUTF8()) == 0 : renamewithoutreplacing (temporaries[slot], target.toRawUTF8())))
        {
            error = "cannot write " + what + " \"" + given + "\": "
                    + (errno == EEXIST
                           ? juce::String ("a file of that name appeared while rendering and was left as it is; give --overwrite to replace it")
                           : reason (errno));
            return false;
        }
        temporaryused[slot] = 0;
        slot = -1;
    }
    return true;
}

void destination::installsignalcleanup()
{
    std::signal (SIGINT, removetemporaries);
    std::signal (SIGTERM, removetemporaries);
    std::signal (SIGHUP, removetemporaries);
    std::signal (SIGPIPE, SIG_IGN);
}

bool checkdistinct (const juce::String& input, const juce::OwnedArray<destination>& outputs, juce::String& error)
{
    const auto in = destination::identify (input);
    for (int i = 0; i < outputs.size(); ++i)
    {
        const auto& a = *outputs[i];
        if (a.id().sameas (in))
        {
            error = "cannot write " + a.role() + " \"" + a.name() + "\": it is the input file";
            return false;
        }
        // Compares with earlier outputs only, so each pair is looked at once and the message
        // blames the later of the two.
        for (int j = 0; j < i; ++j)
        {
            const auto& b = *outputs[j];
            // A device such as /dev/null may take several outputs; a file or stdout may not.
            if (a.id().sameas (b.id()) && ! (a.id().characterdevice && a.name() != "-" && b.name() != "-"))
            {
                error = "cannot write " + a.role() + " \"" + a.name() + "\": it is the same file as the " + b.role() + " \"" + b.name() + "\"";
                return false;
            }
        }
    }
    return true;
}
