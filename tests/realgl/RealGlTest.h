// Fixture shared by the real-GL suites: each test starts in the tests' GL window from the state
// testgl::resetState() sets, and leaves the context that way for the next test in the process.
#pragma once

#include "GlContext.h"

#include <gtest/gtest.h>

namespace realgl {

/// Attachment size the viewer builds with.
constexpr int attachmentWidth = 1024;
constexpr int attachmentHeight = 768;

class RealGlTest : public testing::Test {
  protected:
    void SetUp() override { testgl::resetState(); }
    void TearDown() override { testgl::resetState(); }
};

} // namespace realgl
