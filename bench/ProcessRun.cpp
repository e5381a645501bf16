/*
 * Runs a program as a child process through posix_spawnp and waits for it. Its standard output
 * goes either into a pipe that the parent drains or into /dev/null. OutputTo holds the spawn file
 * actions for the child's side, and readAll drains the pipe. wait4 supplies both the exit status
 * and the child's resource usage.
 */
#include "ProcessRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace quarrow::bench {

namespace {

[[noreturn]] void fail(const QStringList& command, const char* what) {
    throw std::runtime_error(command.value(0).toStdString() + ": " + what);
}

// Spawn actions that send the child's standard output to `fd` and close
// both ends of the pipe the child does not use.
class OutputTo {
public:
    OutputTo(int fd, int unusedEnd) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_adddup2(&actions_, fd, STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions_, fd);
        if (unusedEnd >= 0) posix_spawn_file_actions_addclose(&actions_, unusedEnd);
    }
    ~OutputTo() { posix_spawn_file_actions_destroy(&actions_); }
    OutputTo(const OutputTo&) = delete;
    OutputTo& operator=(const OutputTo&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

void readAll(int fd, QByteArray& output) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, qsizetype(n));
        } else if (n == 0 || errno != EINTR) {
            return;
        }
    }
}

}  // namespace

int RunProgram(const QStringList& command, QByteArray* output, double* peakMemoryMb) {
    std::vector<std::string> strings;
    for (const QString& part : command) strings.push_back(part.toStdString());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    if (output != nullptr) {
        // O_CLOEXEC keeps the pipe out of any program run later; dup2 in the child gives its
        // standard output a copy without that flag.
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) fail(command, "cannot make a pipe");
    } else {
        // Without output, standard output goes to /dev/null and pipeEnds[0] stays -1, so OutputTo
        // adds no second close.
        pipeEnds[1] = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (pipeEnds[1] < 0) fail(command, "cannot open /dev/null");
    }
    pid_t child = 0;
    int spawned = 0;
    {
        const OutputTo actions(pipeEnds[1], pipeEnds[0]);
        spawned = posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), environ);
    }
    close(pipeEnds[1]);
    // The pipe's write end is closed in this process just above, so readAll reaches end of file
    // once the child exits; reading before wait4 keeps a child that fills the pipe from blocking.
    if (spawned == 0 && output != nullptr) readAll(pipeEnds[0], *output);
    if (pipeEnds[0] >= 0) close(pipeEnds[0]);
    if (spawned != 0) fail(command, std::strerror(spawned));

    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) fail(command, "cannot wait for it");
    }
    // ru_maxrss counts kilobytes on Linux, so 204800 becomes 200.0.
    if (peakMemoryMb != nullptr) *peakMemoryMb = double(usage.ru_maxrss) / 1024;
    if (!WIFEXITED(status)) fail(command, "ended by a signal");
    return WEXITSTATUS(status);
}

}  // namespace quarrow::bench
