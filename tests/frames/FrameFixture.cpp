// Set-up and tear-down of the frame tests (see FrameFixture.h).
#include "FrameFixture.h"

#include "ViewerState.h"

#include "Viewer.h"

#include <GL/freeglut.h>

namespace framestest {

namespace {

// Puts back what the frames and the tests themselves change: the window as framebuffer and
// buffers, no program, the capabilities off, identity matrices with GL_MODELVIEW selected, the
// viewport over the whole window, GL's default clear values, no pending error.
void resetGlState() {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glUseProgram(0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    for (GLenum capability : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_LIGHTING, GL_LIGHT0, GL_TEXTURE_2D,
                              GL_TEXTURE_RECTANGLE_ARB, GL_FRAGMENT_PROGRAM_ARB}) {
        glDisable(capability);
    }
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
    glViewport(0, 0, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearStencil(0);
    testgl::takeGlError();
}

} // namespace

void FrameFixture::prepare(const char* modeString, bool multipleTarget) {
    testgl::openWindow();
    ASSERT_TRUE(resizeWindow(testgl::windowWidth, testgl::windowHeight));
    resetGlState();
    viewertest::restoreInitialInputState();
    viewertest::restoreInitialFramebuffer(modeString);
    framebuffer.initialize(framebufferWidth, framebufferHeight);
    framebufferReady = true;
    multipleTargetMode = multipleTarget;
    onReshape(testgl::windowWidth, testgl::windowHeight);
    ASSERT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR))
        << "initializing " << modeString;
}

void FrameFixture::restore() {
    resizeWindow(testgl::windowWidth, testgl::windowHeight);
    resetGlState();
}

std::string screenshotPath(const char* name) {
    return std::string(FRAMES_SCREENSHOT_DIR) + "/" + name;
}

} // namespace framestest
