/*
 * Forks, runs the callback in the child and carries its report back through a pipe; the child's
 * wait status then tells success, failure, timeout and other signals apart.
 */
#include "support/ChildProcess.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace zeph {

std::string runInChild(unsigned seconds, const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return "no pipe to the child";
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return "no child process";
    }
    // The child leaves through _exit, so exit handlers and stdio buffers inherited from the parent
    // do not run or flush twice.
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(seconds);
        const std::string report = body();
        ssize_t unused = ::write(channel[1], report.data(), report.size());
        (void)unused;
        ::_exit(report.empty() ? 0 : 1);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[512];
    ssize_t count = 0;
    // Draining the pipe before waitpid matters: a report larger than the pipe holds would
    // otherwise leave child and parent waiting on each other.
    while ((count = ::read(channel[0], buffer, sizeof buffer)) > 0) {
        report.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        return WTERMSIG(status) == SIGALRM ? "timed out"
                                           : "ended by signal " + std::to_string(WTERMSIG(status));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return "";
    }
    return report.empty() ? "failed" : report;
}

} // namespace zeph
