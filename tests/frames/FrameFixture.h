// Fixture of the frame tests: the viewer's globals as at start-up, the global framebuffer
// initialized afresh in the mode under test at the viewer's attachment size, and the test
// window at 640 x 480 with the viewport and projection that the viewer's reshape callback sets.
#pragma once

#include "FrameProbe.h"

#include <gtest/gtest.h>

namespace framestest {

class FrameFixture {
  protected:
    /// Builds a new framebuffer from `modeString`, initializes it and selects the frame.
    static void prepare(const char* modeString, bool multipleTarget);
    /// Puts the GL state and the window size back for the next test.
    static void restore();
};

class FrameTest : public testing::Test, protected FrameFixture {
  protected:
    void TearDown() override { restore(); }
};

template <typename Param>
class FrameTestWithParam : public testing::TestWithParam<Param>, protected FrameFixture {
  protected:
    void TearDown() override { restore(); }
};

/// Where the tests leave screenshots for people to look at.
std::string screenshotPath(const char* name);

/// A mode string as a test name: every character but letters and digits becomes '_'.
std::string modeTestName(const char* mode);
/// Names the tests of a suite instantiated over mode strings.
inline std::string modeParamName(const testing::TestParamInfo<const char*>& info) {
    return modeTestName(info.param);
}

} // namespace framestest
