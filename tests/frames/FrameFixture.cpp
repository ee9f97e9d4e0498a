// Set-up and tear-down of the frame tests (see FrameFixture.h).
#include "FrameFixture.h"

#include "ViewerState.h"

#include "Viewer.h"

#include <GL/freeglut.h>

#include <cctype>

namespace framestest {

// A failed ASSERT returns from this function only, so the calling test runs on with the failure
// recorded.
void FrameFixture::prepare(const char* modeString, bool multipleTarget) {
    testgl::openWindow();
    ASSERT_TRUE(resizeWindow(testgl::windowWidth, testgl::windowHeight));
    testgl::resetState();
    viewertest::restoreInitialInputState();
    viewertest::restoreInitialFramebuffer(modeString);
    framebuffer.initialize(framebufferWidth, framebufferHeight);
    framebufferReady = true;
    multipleTargetMode = multipleTarget;
    // Called directly because a window that already has this size gets no reshape event to set the
    // viewport and projection.
    onReshape(testgl::windowWidth, testgl::windowHeight);
    ASSERT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR))
        << "initializing " << modeString;
}

void FrameFixture::restore() {
    resizeWindow(testgl::windowWidth, testgl::windowHeight);
    testgl::resetState();
}

std::string screenshotPath(const char* name) {
    return std::string(FRAMES_SCREENSHOT_DIR) + "/" + name;
}

std::string modeTestName(const char* mode) {
    std::string name;
    for (const char* c = mode; *c != '\0'; ++c) {
        // The cast keeps isalnum defined for negative chars. "rgba=8t depth=24t" becomes
        // "rgba_8t_depth_24t"; strings differing only in punctuation would collide.
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

} // namespace framestest
