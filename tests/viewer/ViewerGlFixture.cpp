// GL-side set-up shared by the viewer's real-GL tests (see ViewerGlFixture.h).
#include "ViewerGlFixture.h"

#include "GlContext.h"
#include "Viewer.h"
#include "ViewerState.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

namespace viewertest {

// Brings the viewer and the GL to a known start before each test and resets the GL state after it.
// The window opens first, because replacing the framebuffer may delete GL names and so needs a
// current context. The window size is set here because the input reset leaves it alone.
void ViewerGlTest::SetUp() {
    testgl::openWindow();
    testgl::resetState();
    restoreInitialInputState();
    restoreInitialFramebuffer();
    windowWidth = testgl::windowWidth;
    windowHeight = testgl::windowHeight;
}

void ViewerGlTest::TearDown() {
    testgl::resetState();
}

void leaveInvalidEnumPending() {
    glEnable(GL_CLAMP_TO_EDGE);
}

void leaveInvalidOperationPending() {
    glEnd();
}

const char* errorText(unsigned int error) {
    return reinterpret_cast<const char*>(gluErrorString(static_cast<GLenum>(error)));
}

} // namespace viewertest
