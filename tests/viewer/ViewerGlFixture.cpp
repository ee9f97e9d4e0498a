// GL-side set-up shared by the viewer's real-GL tests (see ViewerGlFixture.h).
#include "ViewerGlFixture.h"

#include "GlContext.h"
#include "Viewer.h"
#include "ViewerState.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

namespace viewertest {

void ViewerGlTest::SetUp() {
    testgl::openWindow();
    resetGlState();
    restoreInitialInputState();
    restoreInitialFramebuffer();
    windowWidth = testgl::windowWidth;
    windowHeight = testgl::windowHeight;
}

void ViewerGlTest::TearDown() {
    resetGlState();
}

void resetGlState() {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glUseProgram(0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    for (GLenum capability : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_LIGHTING, GL_LIGHT0,
                              GL_TEXTURE_2D, GL_TEXTURE_RECTANGLE_ARB, GL_FRAGMENT_PROGRAM_ARB}) {
        glDisable(capability);
    }
    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
    glViewport(0, 0, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    testgl::takeGlError();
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
