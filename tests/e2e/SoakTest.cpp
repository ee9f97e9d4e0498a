// The quorlith binary pressed hard: a thousand presses of space, a hundred rounds of the ten
// layouts, with the viewer's resident memory read from /proc. Resident memory after a rebuild
// depends on which layout is current and on how the allocator reuses what the last layout freed,
// so like is compared with like: the first layout, at the end of each whole round, the median of
// ten rounds after a warm-up (Mesa's shader caches, the first build of each layout) against the
// median of the last ten. The growth per round between them must stay far below one attachment's
// storage (3 MB at 1024 x 768 in RGBA8), so a rebuild that leaks a single attachment fails it.
#include "ViewerFixture.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

constexpr int layouts = 10; // the viewer's mode list: each round ends on its first layout
constexpr int rounds = 100;
constexpr int warmUpRounds = 5;
constexpr int roundsPerSample = 10;
// Rounds between the middles of the two samples.
constexpr int roundsBetweenSamples = rounds - warmUpRounds - roundsPerSample;
constexpr double growthPerRoundBoundKilobytes = 256;

// VmRSS of the process, in kB; -1 if it cannot be read.
long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            long kilobytes = -1;
            fields >> kilobytes;
            return kilobytes;
        }
    }
    return -1;
}

long median(std::vector<long> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

using SoakTest = ViewerTest;

TEST_F(SoakTest, ResidentMemoryStaysFlatOverAThousandPressesOfSpace) {
    std::vector<long> resident; // at the end of each round
    std::string firstLayout;
    for (int round = 1; round <= rounds; ++round) {
        std::optional<std::string> announced;
        for (int press = 1; press <= layouts; ++press) {
            announced = pressSpace();
            ASSERT_TRUE(announced) << "round " << round << ", press " << press;
        }
        if (round == 1) {
            firstLayout = *announced;
        }
        ASSERT_EQ(*announced, firstLayout) << "round " << round << " ended on another layout";
        // The line comes before the rebuild; a frame of the first layout (single-target, after
        // a multiple-target one) comes after it.
        waitForPicture(showsSingleTargetCaptions, "round-end");
        resident.push_back(residentKilobytes(viewer->pid()));
        ASSERT_GT(resident.back(), 0);
    }
    const long early = median(
        {resident.begin() + warmUpRounds, resident.begin() + warmUpRounds + roundsPerSample});
    const long late = median({resident.end() - roundsPerSample, resident.end()});
    const double growthPerRound = static_cast<double>(late - early) / roundsBetweenSamples;
    std::cout << "resident memory at the first layout: median " << early << " kB after round "
              << warmUpRounds << ", " << late << " kB at the end; " << growthPerRound
              << " kB per round\n";
    RecordProperty("resident_kB_early", static_cast<int>(early));
    RecordProperty("resident_kB_late", static_cast<int>(late));
    EXPECT_LT(growthPerRound, growthPerRoundBoundKilobytes);
}

} // namespace
} // namespace e2e
