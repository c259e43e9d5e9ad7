/*
 * Launches a program by fork and exec over two pipes, one for its standard input and one for its
 * standard output. All that can allocate is prepared before the fork, and the child then redirects
 * its streams, applies the options and execs. Each process closes the pipe ends it does not use. A
 * failure up to the fork gives back the default EngineChild, whereas one inside the child shows
 * only as exit status 127.
 */
#include "harness/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace morrow::harness {

EngineChild startChildProcess(std::vector<std::string> commandLine, const std::filesystem::path& workingDirectory,
                              const ChildOptions& options) {
    EngineChild child;
    if (commandLine.empty()) return child;
    // A write to a child that has ended must not end the caller.
    signal(SIGPIPE, SIG_IGN);
    int toChild[2];
    int fromChild[2];
    // Close-on-exec: a child started later (another engine of a match) must
    // not hold these pipes open, or this child would never see its input end.
    if (pipe2(toChild, O_CLOEXEC) != 0) return child;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return child;
    }
    std::vector<char*> argv;
    // These pointers reach into the by-value commandLine, which must stay unchanged until execvp.
    for (auto& a : commandLine) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errorFile = options.errorFile.string();

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        if (!errorFile.empty()) {
            // Opened before chdir, so a relative errorFile is resolved from the caller's
            // directory.
            const int error = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (error < 0 || dup2(error, STDERR_FILENO) < 0) _exit(127);
            close(error);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // An ignored signal stays ignored across exec, while a handler would be reset.
        if (options.ignoreInterrupt) signal(SIGINT, SIG_IGN);
        if (chdir(workingDirectory.c_str()) != 0) _exit(127);
        if (options.addressSpaceBytes != 0) {
            const rlimit limit{options.addressSpaceBytes, options.addressSpaceBytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(toChild[0]);
    // While the caller held this write end, reading the output would never reach end of file.
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return child;
    }
    child.pid = pid;
    child.input = toChild[1];
    child.output = fromChild[0];
    return child;
}

}  // namespace morrow::harness
