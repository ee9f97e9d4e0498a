// gtest main for real-GL suites: the GL window exists before the first test runs. Listing the
// tests (as CMake's test discovery does at build time, maybe without a display) opens nothing.
#include "GlContext.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!testing::GTEST_FLAG(list_tests)) {
        testgl::openWindow();
    }
    return RUN_ALL_TESTS();
}
