// gtest main for real-GL suites: the GL window exists before the first test runs.
#include "GlContext.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testgl::openWindow();
    return RUN_ALL_TESTS();
}
