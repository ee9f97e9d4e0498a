// Esc ends the viewer at once with status 0. Run without a GL context, so that the exit
// handlers of the forked child (the framebuffer's destructor among them) make no GL call.
#include "Viewer.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned char escapeKey = 27;

TEST(EscapeKeyDeathTest, ExitsWithStatusZero) {
    EXPECT_EXIT(onKeyboard(escapeKey, 0, 0), testing::ExitedWithCode(0), "");
}

} // namespace
