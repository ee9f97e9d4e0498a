// Fixture for viewer tests on the real GL: the viewer's globals as at start-up, a framebuffer
// that was never initialized, and the test window's GL state at its defaults, so that the
// state a previous test (or frame) left behind cannot leak into the next.
#pragma once

#include <gtest/gtest.h>

namespace viewertest {

class ViewerGlTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

/// Leaves GL_INVALID_ENUM pending: GL_CLAMP_TO_EDGE is a wrap mode, never a capability.
void leaveInvalidEnumPending();
/// Leaves GL_INVALID_OPERATION pending: glEnd without glBegin.
void leaveInvalidOperationPending();

/// The GLU text of an error code, as the viewer prints it.
const char* errorText(unsigned int error);

} // namespace viewertest
