// The viewer's console under a hostile start: standard descriptors closed by whoever started
// it, and standard output that cannot be written. Each case runs in a forked child, since it
// takes the process's own descriptors apart.
#include "Console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool isOpen(int descriptor) {
    return fcntl(descriptor, F_GETFD) != -1;
}

std::string target(int descriptor) {
    char path[4096] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "";
}

// Exit codes of the child, so that a failure says which check failed.
enum Failure { notReopened = 10, wrongTarget = 11, tookAStandardNumber = 12, openOneMoved = 13 };

// Closes `closed`, reopens, then checks every standard descriptor and what the next open gets.
[[noreturn]] void closeReopenAndCheck(const std::vector<int>& closed) {
    const std::string untouched = target(STDERR_FILENO);
    for (int descriptor : closed) {
        close(descriptor);
    }
    reopenClosedStandardDescriptors();
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        bool wasClosed = false;
        for (int c : closed) {
            wasClosed = wasClosed || c == descriptor;
        }
        if (!isOpen(descriptor)) {
            _exit(notReopened);
        }
        if (wasClosed && target(descriptor) != "/dev/null") {
            _exit(wrongTarget);
        }
        if (!wasClosed && descriptor == STDERR_FILENO && target(descriptor) != untouched) {
            _exit(openOneMoved);
        }
    }
    // What the X connection or any file opened later gets must not be a standard number.
    const int later = open("/dev/zero", O_RDONLY);
    _exit(later > STDERR_FILENO ? 0 : tookAStandardNumber);
}

class ClosedDescriptorsDeathTest : public testing::TestWithParam<std::vector<int>> {};

TEST_P(ClosedDescriptorsDeathTest, AreReopenedOntoDevNull) {
    EXPECT_EXIT(closeReopenAndCheck(GetParam()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Standard, ClosedDescriptorsDeathTest,
                         testing::Values(std::vector<int>{}, std::vector<int>{0},
                                         std::vector<int>{1}, std::vector<int>{2},
                                         std::vector<int>{0, 2}, std::vector<int>{0, 1, 2}));

// Standard output on a full device: every line is lost, and the first loss is said once on
// standard error, however many lines follow.
[[noreturn]] void printOntoFullDevice(int lines) {
    const int full = open("/dev/full", O_WRONLY);
    dup2(full, STDOUT_FILENO);
    for (int line = 0; line < lines; ++line) {
        printLine("line %d\n", line);
    }
    std::exit(0);
}

TEST(FailedWriteDeathTest, IsReportedOnceOnStandardError) {
    const char* once = "^ERROR: could not write to standard output: No space left on device\n$";
    EXPECT_EXIT(printOntoFullDevice(1), testing::ExitedWithCode(0), once);
    EXPECT_EXIT(printOntoFullDevice(20), testing::ExitedWithCode(0), once);
}

TEST(FailedWriteDeathTest, WrittenLinesReportNothing) {
    EXPECT_EXIT(
        {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            printLine("line\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^$");
}

TEST(PrintableTest, EscapesEveryControlCharacterAndNothingElse) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"rgba=8t depth=24t", "rgba=8t depth=24t"},
        {"rgba=8t\tdepth=24t", "rgba=8t\\tdepth=24t"},
        {"\x1b]0;owned\a", "\\x1B]0;owned\\x07"},
        {"a\nb\rc", "a\\x0Ab\\x0Dc"},
        {std::string("x\0y", 3), "x\\x00y"},
        {"\x7f\x01\x1f", "\\x7F\\x01\\x1F"},
        {"back\\slash \"quoted\" ~", "back\\slash \"quoted\" ~"},
        {"d\xc3\xa9j\xc3\xa0", "d\xc3\xa9j\xc3\xa0"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(c.text), c.shown);
    }
}

} // namespace
