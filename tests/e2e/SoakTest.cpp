// The quorlith binary pressed hard: a thousand presses of space, a hundred rounds of the ten
// layouts, with the viewer's resident memory read from /proc before and after. After a warm-up
// round (Mesa's shader caches, the first build of each layout) it must stay flat: a rebuild
// that leaks its textures' storage would add megabytes per round at 1024 x 768.
#include "ViewerFixture.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace e2e {
namespace {

constexpr int warmUpPresses = 50;
constexpr int totalPresses = 1000;
// A leaked set of attachments is 3 MB to 50 MB; llvmpipe's own growth after warm-up (its
// allocator's fragmentation) is far below this.
constexpr long growthBoundKilobytes = 32 * 1024;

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

using SoakTest = ViewerTest;

TEST_F(SoakTest, ResidentMemoryStaysFlatOverAThousandPressesOfSpace) {
    long warm = -1;
    long highest = 0;
    for (int press = 1; press <= totalPresses; ++press) {
        ASSERT_TRUE(pressSpace()) << "press " << press;
        const long now = residentKilobytes(viewer->pid());
        ASSERT_GT(now, 0);
        if (press == warmUpPresses) {
            warm = now;
        }
        highest = std::max(highest, now);
    }
    // The last press's rebuild has been announced; the frame after it shows it was done.
    waitForPicture(showsSingleTargetCaptions, "after-presses");
    const long end = residentKilobytes(viewer->pid());
    std::cout << "resident memory: " << end << " kB at the end, " << warm << " kB after "
              << warmUpPresses << " presses, " << highest << " kB at most over " << totalPresses
              << " presses\n";
    RecordProperty("resident_kB_after_warm_up", static_cast<int>(warm));
    RecordProperty("resident_kB_at_end", static_cast<int>(end));
    RecordProperty("resident_kB_highest", static_cast<int>(highest));
    EXPECT_LT(end - warm, growthBoundKilobytes);
    EXPECT_LT(highest - warm, growthBoundKilobytes);
}

} // namespace
} // namespace e2e
