// A program started as a child process with its standard output piped back, read line by line
// with bounded waits, and ended with a bounded wait too: a child that hangs makes the caller's
// wait fail instead of hanging the test run.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace x11test {

using Seconds = std::chrono::duration<double>;

/// How a child ended.
struct ExitStatus {
    bool exited = false;   ///< it returned from main or called exit
    int code = -1;         ///< its exit status, when exited
    bool signaled = false; ///< a signal ended it
    int signal = 0;        ///< that signal, when signaled
    bool timedOut = false; ///< it did not end within the wait and was killed
};

/// Where a child's standard output goes. Unless it is piped, the pipe carries the child's standard
/// error instead, so that what the child reports about the lost output can still be read.
enum class StandardOutput {
    piped,      ///< into the pipe this object reads
    closed,     ///< descriptor 1 closed, as by a shell's >&-
    fullDevice, ///< /dev/full: every write fails with ENOSPC
};

/// Describes an exit status for failure messages, e.g. "exit 0" or "signal 11".
std::string describe(const ExitStatus& status);

class ChildProcess {
  public:
    /// Starts `path` with `arguments` (argv[1..]) and this process's environment plus
    /// `environment` (name, value pairs). Its standard error is inherited; its standard output
    /// is a pipe read by this object, or goes where `output` says.
    ChildProcess(const std::string& path, const std::vector<std::string>& arguments,
                 const std::vector<std::pair<std::string, std::string>>& environment = {},
                 StandardOutput output = StandardOutput::piped);
    /// Kills the child if it is still running and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return childPid; }

    /// Waits until a line not yet matched by an earlier wait satisfies `matches`, reading what
    /// the child prints in the meantime. Returns that line, or nothing when the timeout passes
    /// or the output ends first. Lines before it are skipped by later waits.
    std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& matches,
                                           Seconds timeout);
    /// waitForLine for a line that begins with `prefix`.
    std::optional<std::string> waitForLineStartingWith(const std::string& prefix, Seconds timeout);

    /// Reads until at least `count` complete lines have arrived in total; false on timeout or
    /// end of output.
    bool waitForLineCount(std::size_t count, Seconds timeout);

    /// Every complete line read so far, without its newline.
    const std::vector<std::string>& lines() const { return outputLines; }
    /// Everything read so far, exactly as printed (complete and partial lines).
    const std::string& output() const { return rawOutput; }

    /// Waits for the child to end, reading the rest of its output. On timeout kills it with
    /// SIGKILL and reports timedOut.
    ExitStatus waitForExit(Seconds timeout);
    /// True once the child has been reaped.
    bool hasExited() const { return status.has_value(); }

  private:
    /// Reads what is available, waiting at most `timeout` for something to arrive. False once
    /// the pipe is at its end.
    bool readSome(Seconds timeout);
    bool tryReap();

    pid_t childPid = -1;
    int outputFd = -1;
    std::string rawOutput;
    std::string partialLine;
    std::vector<std::string> outputLines;
    std::size_t nextUnmatchedLine = 0;
    std::optional<ExitStatus> status;
};

} // namespace x11test
