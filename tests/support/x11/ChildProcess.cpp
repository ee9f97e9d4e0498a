// Child process with a piped standard output; see ChildProcess.h. Waits use poll() on the pipe
// and on a pidfd of the child, so they end as soon as the awaited thing happens.
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace x11test {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds, so 0.4 ms left gives 0 and poll() returns at once. A passed
// deadline also gives 0, because a negative timeout would make poll() wait without limit.
int millisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

Clock::time_point deadlineAfter(Seconds timeout) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
}

// Expects what waitpid() stored when called without WUNTRACED: the child has then ended, by exit
// or by signal, and one of the two branches applies.
ExitStatus statusFromWait(int waitStatus) {
    ExitStatus result;
    if (WIFEXITED(waitStatus)) {
        result.exited = true;
        result.code = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        result.signaled = true;
        result.signal = WTERMSIG(waitStatus);
    }
    return result;
}

} // namespace

// A child killed by waitForExit() reads "signal 9 (Killed), killed after the wait timed out".
std::string describe(const ExitStatus& status) {
    std::string text;
    if (status.exited) {
        text = "exit " + std::to_string(status.code);
    } else if (status.signaled) {
        text = "signal " + std::to_string(status.signal) + " (" + strsignal(status.signal) + ")";
    } else {
        text = "not ended";
    }
    if (status.timedOut) {
        text += ", killed after the wait timed out";
    }
    return text;
}

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           StandardOutput output) {
    int pipeFds[2];
    // Close-on-exec keeps both original descriptors out of the started program. The copies that
    // dup2() makes below do not inherit the flag and stay open there.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    std::vector<std::string> argvStrings{path};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into argvStrings, so that vector must be complete before this loop: a
    // later insertion could move the strings.
    for (std::string& argument : argvStrings) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    childPid = fork();
    if (childPid < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (childPid == 0) {
        switch (output) {
        case StandardOutput::piped:
            dup2(pipeFds[1], STDOUT_FILENO);
            break;
        case StandardOutput::closed:
            dup2(pipeFds[1], STDERR_FILENO);
            close(STDOUT_FILENO);
            break;
        case StandardOutput::fullDevice:
            dup2(pipeFds[1], STDERR_FILENO);
            dup2(open("/dev/full", O_WRONLY | O_CLOEXEC), STDOUT_FILENO);
            break;
        }
        // Runs after fork(), so this process's own environment stays as it was. The last argument
        // lets a given value replace an inherited one.
        for (const auto& [name, value] : environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        execv(path.c_str(), argv.data());
        // Reached only when execv() fails. _exit() skips the exit handlers and stdio buffers
        // copied from the parent, and the caller sees exit code 127.
        _exit(127);
    }
    // As long as the parent held this write end, read() would not report the end of the output,
    // even after the child had ended.
    close(pipeFds[1]);
    outputFd = pipeFds[0];
}

ChildProcess::~ChildProcess() {
    // An unreaped child keeps its pid, even as a zombie, so the signal cannot reach another
    // process. Once it is reaped the pid may be reused, hence the check.
    if (!hasExited()) {
        kill(childPid, SIGKILL);
        waitpid(childPid, nullptr, 0);
    }
    if (outputFd >= 0) {
        close(outputFd);
    }
}

// Does at most one read() of up to 4096 bytes, so callers loop. True means "not at the end yet",
// which includes a timeout or an interrupted poll(), not that something arrived.
bool ChildProcess::readSome(Seconds timeout) {
    if (outputFd < 0) {
        return false;
    }
    pollfd request{outputFd, POLLIN, 0};
    const int ready = poll(&request, 1, millisecondsLeft(deadlineAfter(timeout)));
    if (ready <= 0) {
        return true;
    }
    char buffer[4096];
    const ssize_t count = read(outputFd, buffer, sizeof buffer);
    if (count <= 0) {
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            return true;
        }
        close(outputFd);
        outputFd = -1;
        return false;
    }
    rawOutput.append(buffer, static_cast<std::size_t>(count));
    partialLine.append(buffer, static_cast<std::size_t>(count));
    std::string::size_type newline;
    // A read may end in mid-line. "ab\ncd" yields the line "ab" and keeps "cd"; a following "e\n"
    // completes "cde". Output that ends without a newline stays out of outputLines and shows up
    // only in rawOutput.
    while ((newline = partialLine.find('\n')) != std::string::npos) {
        outputLines.push_back(partialLine.substr(0, newline));
        partialLine.erase(0, newline + 1);
    }
    return true;
}

std::optional<std::string>
ChildProcess::waitForLine(const std::function<bool(const std::string&)>& matches, Seconds timeout) {
    const auto deadline = deadlineAfter(timeout);
    for (;;) {
        // Lines already received are tried before the deadline is checked, so even a zero timeout
        // finds a line that is there. The index moves past each line tried, matching or not, so no
        // line is offered to two waits.
        while (nextUnmatchedLine < outputLines.size()) {
            const std::string& line = outputLines[nextUnmatchedLine++];
            if (matches(line)) {
                return line;
            }
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        if (!readSome(deadline - Clock::now())) {
            if (nextUnmatchedLine == outputLines.size()) {
                return std::nullopt;
            }
        }
    }
}

std::optional<std::string> ChildProcess::waitForLineStartingWith(const std::string& prefix,
                                                                 Seconds timeout) {
    return waitForLine([&](const std::string& line) { return line.rfind(prefix, 0) == 0; },
                       timeout);
}

bool ChildProcess::waitForLineCount(std::size_t count, Seconds timeout) {
    const auto deadline = deadlineAfter(timeout);
    while (outputLines.size() < count) {
        if (Clock::now() >= deadline || !readSome(deadline - Clock::now())) {
            return outputLines.size() >= count;
        }
    }
    return true;
}

bool ChildProcess::tryReap() {
    // waitpid() hands out a child's status once, so the stored result answers every later call.
    if (status) {
        return true;
    }
    int waitStatus = 0;
    if (waitpid(childPid, &waitStatus, WNOHANG) == childPid) {
        status = statusFromWait(waitStatus);
        return true;
    }
    return false;
}

ExitStatus ChildProcess::waitForExit(Seconds timeout) {
    const auto deadline = deadlineAfter(timeout);
    // The end of the output normally comes with the end of the process; read it all first.
    while (Clock::now() < deadline && readSome(deadline - Clock::now())) {
    }
    // Then wait on a pidfd, which becomes readable when the child ends.
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, childPid, 0));
    while (!tryReap() && Clock::now() < deadline) {
        if (pidFd >= 0) {
            pollfd request{pidFd, POLLIN, 0};
            poll(&request, 1, millisecondsLeft(deadline));
        } else {
            // Without a pidfd, poll() on descriptor -1, which it ignores, serves as a 10 ms sleep
            // between attempts to reap.
            pollfd none{-1, 0, 0};
            poll(&none, 1, 10);
        }
    }
    if (pidFd >= 0) {
        close(pidFd);
    }
    // One more attempt catches a child that ended right at the deadline, which then keeps its real
    // status instead of being reported as timed out.
    if (!tryReap()) {
        kill(childPid, SIGKILL);
        int waitStatus = 0;
        waitpid(childPid, &waitStatus, 0);
        status = statusFromWait(waitStatus);
        // Set after the assignment above, which replaces the whole status.
        status->timedOut = true;
    }
    return *status;
}

} // namespace x11test
