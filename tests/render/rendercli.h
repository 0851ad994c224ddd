#pragma once
// Starting okavel-render as a user would, for the renderer's tests.
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <juce_core/juce_core.h>

namespace rendercli
{
    struct result
    {
        int code;
        juce::String output;
    };

    // OKAVEL_RENDER_UNDER_TEST runs these tests against another build of the renderer.
    inline juce::String renderbinary()
    {
        const auto* other = std::getenv ("OKAVEL_RENDER_UNDER_TEST");
        return other != nullptr ? juce::String (other) : juce::String (OKAVEL_RENDER_BIN);
    }

    // Starts the renderer with stdout and stderr sent to the given descriptors (-1: /dev/null).
    // posix_spawn rather than juce::ChildProcess, which drops empty arguments and hides the
    // process id a signal needs.
    inline pid_t spawn (juce::StringArray args, int outfd = -1, int errfd = -1)
    {
        args.insert (0, renderbinary());
        std::vector<std::string> storage;
        for (const auto& a : args)
            storage.push_back (a.toStdString());
        std::vector<char*> argv;
        for (auto& a : storage)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        for (const auto& [from, to] : { std::pair { outfd, STDOUT_FILENO }, std::pair { errfd, STDERR_FILENO } })
        {
            if (from >= 0)
                posix_spawn_file_actions_adddup2 (&actions, from, to);
            else
                posix_spawn_file_actions_addopen (&actions, to, "/dev/null", O_WRONLY, 0);
        }
        pid_t pid = -1;
        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        return pid;
    }

    inline int waitfor (pid_t pid)
    {
        int status = 0;
        waitpid (pid, &status, 0);
        return status;
    }

    // Runs to the end; returns the exit code and what it wrote to stdout (and stderr, when
    // `withstderr`), as bytes.
    inline int runinto (const juce::StringArray& args, juce::MemoryBlock& output, bool withstderr)
    {
        int fds[2];
        if (pipe2 (fds, O_CLOEXEC) != 0)
            return -1;
        const auto pid = spawn (args, fds[1], withstderr ? fds[1] : -1);
        close (fds[1]);
        char buffer[65536];
        for (ssize_t n; (n = read (fds[0], buffer, sizeof (buffer))) > 0;)
            output.append (buffer, (size_t) n);
        close (fds[0]);
        if (pid < 0)
            return -1;
        const int status = waitfor (pid);
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

    inline result run (const juce::StringArray& args)
    {
        juce::MemoryBlock output;
        const int code = runinto (args, output, true);
        return { code, output.toString() };
    }

}
